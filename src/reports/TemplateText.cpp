#include "reports/TemplateText.h"

#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace reports {

std::vector<std::string> ReadTemplateLines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("Cannot open file \"" + path + "\". " + std::strerror(errno));
    std::ostringstream all;
    all << in.rdbuf();
    if (in.bad())
        throw std::runtime_error("Cannot read file \"" + path + "\".");
    const std::string text = all.str();
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

void SaveTemplateText(const std::string& path, const std::string& text)
{
    QSaveFile file(QString::fromStdString(path));
    // Unbuffered, so that a short write (a full disk) shows here: flushed at commit() it would go
    // unnoticed and the part written would take the template's place.
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    const qint64 size = static_cast<qint64>(text.size());
    for (qint64 done = 0; written && done < size;) {
        const qint64 n = file.write(text.data() + done, size - done);
        written = n > 0;
        done += written ? n : 0;
    }
    // Uncommitted, the temporary file goes with the QSaveFile and the template stays untouched.
    if (!written || !file.commit())
        throw std::runtime_error("Cannot save file \"" + path + "\". " + file.errorString().toStdString() +
                                 ". The file was left as it was.");
}

} // namespace reports
