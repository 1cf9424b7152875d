#include "support/IifFile.h"

#include <fstream>
#include <sstream>

namespace qvtest {

std::vector<std::string> SplitIifLine(const std::string& line, char separator)
{
    std::vector<std::string> cols(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (separator == ',' && c == '"') {
            if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                cols.back() += '"';
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == separator && !quoted) {
            cols.emplace_back();
        } else {
            cols.back() += c;
        }
    }
    return cols;
}

IifFile ReadIifFile(const std::string& path, char separator)
{
    IifFile file;
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    std::size_t at = 0;
    while (at < all.size()) {
        std::size_t end = all.find("\r\n", at);
        if (end == std::string::npos)
            end = all.size();
        file.lines.push_back(all.substr(at, end - at));
        at = end + 2;
    }
    std::vector<std::vector<std::string>> open;
    for (const std::string& line : file.lines) {
        const auto cols = SplitIifLine(line, separator);
        if (cols[0] == "TRNS" || cols[0] == "SPL") {
            open.push_back(cols);
        } else if (cols[0] == "ENDTRNS") {
            file.transactions.push_back(open);
            open.clear();
        }
    }
    return file;
}

} // namespace qvtest
