#include "records/WebLinks.h"

#include "platform/Shell.h"
#include "ui/Text.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace records {

namespace {

// Typed text as a part of an address: every character outside the unreserved set encoded, so
// a typed "&", "#", "/" or "?" stays text and cannot change what the address says.
std::string Encoded(const std::string& text)
{
    return QUrl::toPercentEncoding(ui::toQ(text)).toStdString();
}

} // namespace

bool IsWebAddress(const std::string& base)
{
    const QUrl url(QString::fromStdString(base), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

std::string MapSearchLink(const std::string& base, const LinkAddress& a)
{
    if (!IsWebAddress(base))
        return {};
    std::string link = base + Encoded(a.street) + ",%20" + Encoded(a.city);
    if (!a.state.empty())
        link += ",%20" + Encoded(a.state);
    if (!a.zip.empty())
        link += ",%20" + Encoded(a.zip);
    return link;
}

std::string ListingLink(const std::string& base, const LinkAddress& a)
{
    if (!IsWebAddress(base))
        return {};
    std::string link = base + Encoded(a.street) + ",-" + Encoded(a.city);
    if (!a.state.empty())
        link += ",%20" + Encoded(a.state);
    if (!a.zip.empty())
        link += "-" + Encoded(a.zip);
    return link + "_rb/";
}

int OpenLink(const std::string& link)
{
    if (link.empty())
        return platform::ShellNotConfigured;
    return platform::openWithDesktop(link);
}

std::string LinkErrorMessage(int error)
{
    return " Error Opening Link - Error # " + std::to_string(error);
}

} // namespace records
