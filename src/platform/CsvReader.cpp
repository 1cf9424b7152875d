#include "platform/CsvReader.h"

#include "base/Text1252.h"

#include <csv.h>

#include <algorithm>
#include <exception>

#include <fstream>
#include <iterator>
#include <memory>

namespace platform {

namespace {

// What the parser's callbacks build: the table, each record converted to program text as it
// ends (a large file is held once, not as raw bytes and again as text).
struct Collector {
    const CsvOptions* options = nullptr;
    bool utf8 = false;
    const xbase::RecordLayout* table = nullptr;  // the tables' code page, when it limits the text
    CsvTable out;
    std::vector<std::string> current;
    int records = 0;         // the records ended so far, the header among them
    int line = 1;            // the line being parsed
    int recordLine = 0;      // the line the open record began on, 0 when none is open
    bool ended = false;      // a record ended within the line being parsed
    // The first record refused (a character the text cannot hold, a row wider than the header):
    // told once the whole file has parsed, as a fault of the file's form is told first.
    std::exception_ptr refused;

    void take(std::vector<std::string>& record, int row, int line);
};

void OnField(void* data, std::size_t len, void* out)
{
    auto* c = static_cast<Collector*>(out);
    c->current.emplace_back(data ? static_cast<const char*>(data) : "", data ? len : 0);
}

void OnRecord(int, void* out)
{
    auto* c = static_cast<Collector*>(out);
    const int line = c->recordLine ? c->recordLine : c->line;
    ++c->records;
    // Nothing may be thrown through the parser: a fault waits in refused.
    if (!c->refused) {
        try {
            c->take(c->current, c->records, line);
        } catch (...) {
            c->refused = std::current_exception();
        }
    }
    c->current.clear();
    c->recordLine = 0;
    c->ended = true;
}

bool BlankLine(std::string_view s)
{
    return s.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

int IsBlank(unsigned char c)
{
    return c == CSV_SPACE || c == CSV_TAB;
}

int IsLineEnd(unsigned char c)
{
    return c == CSV_CR || c == CSV_LF;
}

std::string RowText(int row)
{
    return "row " + std::to_string(row);
}

std::string Where(int line, int column)
{
    return "\nLine " + std::to_string(line) + ", column " + std::to_string(column);
}

// One value as program text, refused when a character has no place in the program's or the
// tables' code page.
std::string ToProgram(std::string raw, bool utf8, const xbase::RecordLayout* table, int row, int line,
                      int column)
{
    std::string text;
    // Plain ASCII is the same text in UTF-8, Windows-1252 and the tables' code pages: most values
    // of a large file need no conversion.
    bool ascii = true;
    for (const char ch : raw)
        if (static_cast<unsigned char>(ch) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        return raw;
    } else if (utf8) {
        bool lossless = true;
        text = base::cp1252::fromUtf8(raw, &lossless);
        if (!lossless) {
            // Name the first character that does not convert.
            std::size_t i = 0;
            while (i < raw.size()) {
                std::size_t n = 1;
                const auto b = static_cast<unsigned char>(raw[i]);
                if (b >= 0xF0)
                    n = 4;
                else if (b >= 0xE0)
                    n = 3;
                else if (b >= 0xC0)
                    n = 2;
                const std::string ch = raw.substr(i, n);
                bool ok = true;
                base::cp1252::fromUtf8(ch, &ok);
                if (!ok)
                    throw CsvError("The character '" + ch + "' in " + RowText(row) +
                                       " cannot be kept: the program's text has no place for it." +
                                       Where(line, column),
                                   row, line, column);
                i += n;
            }
        }
    } else {
        text = raw;
    }
    if (table) {
        std::string native;
        char bad = 0;
        if (!table->fromProgram(text, native, &bad))
            throw CsvError("The character '" + base::cp1252::toUtf8(std::string(1, bad)) + "' in " + RowText(row) +
                               " cannot be kept: the tables have no place for it." + Where(line, column),
                           row, line, column);
    }
    return text;
}

void Collector::take(std::vector<std::string>& record, int row, int line)
{
    // A row takes the room of its values only (the record being parsed grows by doubling).
    std::vector<std::string> values;
    values.reserve(options->headerWidth && row > 1 ? std::max(record.size(), out.header.size()) : record.size());
    for (std::size_t k = 0; k < record.size(); ++k)
        values.push_back(ToProgram(std::move(record[k]), utf8, table, row, line, static_cast<int>(k) + 1));
    if (row == 1) {
        out.header = std::move(values);
        if (options->headerWidth)
            for (std::size_t a = 0; a < out.header.size(); ++a)
                for (std::size_t b = a + 1; b < out.header.size(); ++b)
                    if (!out.header[a].empty() && base::cp1252::upper(out.header[a]) == base::cp1252::upper(out.header[b]))
                        throw CsvError("The columns " + std::to_string(a + 1) + " and " + std::to_string(b + 1) +
                                           " are both named " + out.header[a] + "." +
                                           Where(line, static_cast<int>(b) + 1),
                                       row, line, static_cast<int>(b) + 1);
        return;
    }
    if (options->headerWidth) {
        if (values.size() > out.header.size()) {
            const int column = static_cast<int>(out.header.size()) + 1;
            throw CsvError(RowText(row) + " holds " + std::to_string(values.size()) + " values; the header names " +
                               std::to_string(out.header.size()) + " columns." + Where(line, column),
                           row, line, column);
        }
        values.resize(out.header.size());
    }
    out.rows.push_back(std::move(values));
    out.lines.push_back(line);
}

} // namespace

int CsvTable::columnOf(std::string_view name) const
{
    const std::string wanted = base::cp1252::upper(name);
    for (std::size_t i = 0; i < header.size(); ++i)
        if (base::cp1252::upper(header[i]) == wanted)
            return static_cast<int>(i);
    return -1;
}

const std::string& CsvTable::value(std::size_t row, std::size_t column) const
{
    static const std::string empty;
    if (row >= rows.size() || column >= rows[row].size())
        return empty;
    return rows[row][column];
}

bool IsValidUtf8(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t n;
        char32_t cp;
        if (b >= 0xC2 && b <= 0xDF) {
            n = 2;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            n = 3;
            cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            n = 4;
            cp = b & 0x07;
        } else {
            return false;
        }
        if (i + n > s.size())
            return false;
        for (std::size_t k = 1; k < n; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n;
    }
    return true;
}

CsvTable ReadCsv(std::string_view bytes, const CsvOptions& options)
{
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    const bool utf8 = IsValidUtf8(bytes);

    csv_parser parser;
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0)
        throw CsvError("The file cannot be read: out of memory.", 0);
    std::unique_ptr<csv_parser, void (*)(csv_parser*)> guard(&parser, csv_free);
    csv_set_space_func(&parser, IsBlank);
    csv_set_term_func(&parser, IsLineEnd);
    std::unique_ptr<xbase::RecordLayout> table;
    if (options.tableCodePage != xbase::CodePage::None)
        table = std::make_unique<xbase::RecordLayout>(std::vector<xbase::FieldDef>{}, options.tableCodePage);
    // Fed a line at a time so that every record and every fault knows its file line.
    Collector c;
    c.options = &options;
    c.utf8 = utf8;
    c.table = table.get();
    int error = CSV_SUCCESS;
    std::size_t pos = 0;
    while (pos < bytes.size() && error == CSV_SUCCESS) {
        // A line ends in LF, CR LF or a CR alone.
        std::size_t lf = pos;
        while (lf < bytes.size() && bytes[lf] != '\n' && bytes[lf] != '\r')
            ++lf;
        if (lf == bytes.size())
            lf = std::string_view::npos;
        if (lf != std::string_view::npos && bytes[lf] == '\r' && lf + 1 < bytes.size() && bytes[lf + 1] == '\n')
            ++lf;
        const std::size_t end = lf == std::string_view::npos ? bytes.size() : lf + 1;
        const std::string_view chunk = bytes.substr(pos, end - pos);
        const bool wasOpen = c.recordLine != 0;
        c.ended = false;
        if (!wasOpen && !BlankLine(chunk))
            c.recordLine = c.line;
        if (csv_parse(&parser, chunk.data(), chunk.size(), OnField, OnRecord, &c) != chunk.size())
            error = csv_error(&parser);
        pos = end;
        if (error == CSV_SUCCESS && lf != std::string_view::npos)
            ++c.line;
    }
    if (error == CSV_SUCCESS && csv_fini(&parser, OnField, OnRecord, &c) != 0) {
        error = csv_error(&parser);
        if (c.recordLine)
            c.line = c.recordLine;
    }
    if (error != CSV_SUCCESS) {
        const int row = c.records + 1;
        const int column = static_cast<int>(c.current.size()) + 1;
        if (error == CSV_EPARSE)
            throw CsvError("The file cannot be read: a quote in " + RowText(row) +
                               " is not closed, or stands inside a value that does not begin with one, or after"
                               " the quote that closes it." +
                               Where(c.line, column),
                           row, c.line, column);
        throw CsvError(std::string("The file cannot be read: ") + csv_strerror(error), row, c.line, column);
    }
    if (c.refused)
        std::rethrow_exception(c.refused);
    return std::move(c.out);
}

CsvTable ReadCsvFile(const std::string& path, const CsvOptions& options)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw CsvError("The file " + path + " cannot be opened.", 0);
    // In one read, not a character at a time: a file of 50,000 rows is some 40 MB.
    std::string bytes;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0) {
        bytes.resize(static_cast<std::size_t>(size));
        in.read(bytes.data(), size);
        bytes.resize(static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad())
        throw CsvError("The file " + path + " cannot be read.", 0);
    return ReadCsv(bytes, options);
}

} // namespace platform
