#pragma once
// Stands in for the desktop's browser: records each address it was asked to open.
#include <QObject>
#include <QString>
#include <QUrl>

#include <vector>

namespace qvtest {

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    std::vector<QString> opened;
public slots:
    void open(const QUrl& url) { opened.push_back(url.toString()); }
};

} // namespace qvtest
