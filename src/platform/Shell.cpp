#include "platform/Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace platform {

namespace {
// Paths and addresses are settings typed by the user and stored as UTF-8.
QString fromSetting(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).trimmed();
}
} // namespace

int startProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    const QString name = fromSetting(program);
    if (name.isEmpty())
        return ShellNotConfigured;
    QString path = name;
    const QFileInfo info(name);
    if (!name.contains(QLatin1Char('/'))) {
        // A bare name: the search path first, as a shell would.
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty())
            path = found;
        else if (!info.exists())
            return ShellFileNotFound;
    } else if (!info.exists()) {
        return ShellFileNotFound;
    }
    const QFileInfo target(path);
    if (target.isDir() || !target.isExecutable())
        return ShellNotExecutable;
    QStringList args;
    for (const std::string& a : arguments)
        args << QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()));
    // The program gets its arguments as a list: nothing in them is read by a shell.
    if (!QProcess::startDetached(target.absoluteFilePath(), args))
        return ShellStartFailed;
    return ShellOk;
}

int openWithDesktop(const std::string& fileOrAddress)
{
    const QString text = fromSetting(fileOrAddress);
    if (text.isEmpty())
        return ShellNotConfigured;
    QUrl url;
    if (text.contains(QStringLiteral("://")) || text.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive)) {
        url = QUrl(text, QUrl::StrictMode);
        if (!url.isValid())
            return ShellNoAssociation;
        // A file address is refused here as a path is: the desktop would take it and show
        // nothing, or a browser's own error page.
        if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
            return ShellFileNotFound;
    } else {
        if (!QFileInfo::exists(text))
            return ShellFileNotFound;
        url = QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath());
    }
    return QDesktopServices::openUrl(url) ? ShellOk : ShellNoAssociation;
}

} // namespace platform
