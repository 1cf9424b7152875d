// The user guide ships with the program: its page and every picture and page it names lie in the
// source tree's docs/guide and in the copy the build lays beside the program.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The files a page names by a relative address (src= and href=), without their fragment.
QSet<QString> NamedFiles(const QString& page)
{
    QFile f(page);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString html = QString::fromUtf8(f.readAll());
    QSet<QString> named;
    static const QRegularExpression attr(QStringLiteral("(?:src|href)\\s*=\\s*\"([^\"]*)\""),
                                         QRegularExpression::CaseInsensitiveOption);
    for (auto it = attr.globalMatch(html); it.hasNext();) {
        const QUrl url(it.next().captured(1));
        if (!url.isRelative() || url.path().isEmpty())
            continue;  // web addresses and links within the page
        named.insert(url.path());
    }
    return named;
}

TEST(UserGuide, ItsPageAndEveryPictureItNamesShipBesideTheProgram)
{
    for (const QString folder : {QStringLiteral(QV_SOURCE_DIR "/docs/guide"), QStringLiteral(QV_BINARY_DIR "/bin/guide")}) {
        SCOPED_TRACE(folder.toStdString());
        const QDir dir(folder);
        ASSERT_TRUE(dir.exists(QStringLiteral("index.html")));
        const QSet<QString> named = NamedFiles(dir.filePath(QStringLiteral("index.html")));
        int pictures = 0;
        for (const QString& file : named) {
            EXPECT_TRUE(QFileInfo(dir.filePath(file)).isFile()) << "index.html names a missing " << file.toStdString();
            if (file.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
                ++pictures;
        }
        // The main road is shown in pictures of its windows.
        EXPECT_GE(pictures, 8);
    }
}

} // namespace
