#include "core/Sound.h"

#include "core/DataFolder.h"
#include "core/Main.h"
#include "core/MainCommands.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

namespace core {

bool PlayWaveFileAt(const std::string& path)
{
    const QFileInfo file(QString::fromStdString(path));
    if (!file.isFile() || !QCoreApplication::instance())
        return false;
    // A machine without sound plays nothing: no player is made.
    if (QMediaDevices::audioOutputs().isEmpty())
        return false;
    auto* player = new QSoundEffect(QCoreApplication::instance());
    // Done or failed (no audio device, a file it cannot read): the player goes, nothing is said.
    QObject::connect(player, &QSoundEffect::statusChanged, player, [player] {
        if (player->status() == QSoundEffect::Error)
            player->deleteLater();
    });
    QObject::connect(player, &QSoundEffect::playingChanged, player, [player] {
        if (!player->isPlaying() && player->status() != QSoundEffect::Loading)
            player->deleteLater();
    });
    // A device that takes the sound and never reports its end does not keep the player.
    QTimer::singleShot(10000, player, &QObject::deleteLater);
    player->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    player->play();
    return true;
}

int PlayersAlive()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app ? static_cast<int>(app->findChildren<QSoundEffect*>(Qt::FindDirectChildrenOnly).size()) : 0;
}

void PlayWaveFile(const std::string& fileName)
{
    PlayWaveFileAt(FileInFolder(TfrmMain::DataPath(), fileName));
}

} // namespace core
