#include "platform/CsvReader.h"

#include "base/Text1252.h"

#include <csv.h>

#include <fstream>
#include <iterator>
#include <memory>

namespace platform {

namespace {

// What the parser's callbacks build: the raw bytes of each field, row by row.
struct Collector {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> current;
    bool inRecord = false;
};

void OnField(void* data, std::size_t len, void* out)
{
    auto* c = static_cast<Collector*>(out);
    c->current.emplace_back(data ? static_cast<const char*>(data) : "", data ? len : 0);
    c->inRecord = true;
}

void OnRecord(int, void* out)
{
    auto* c = static_cast<Collector*>(out);
    c->records.push_back(std::move(c->current));
    c->current.clear();
    c->inRecord = false;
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

// One value as program text, refused when a character has no place in the program's or the
// tables' code page.
std::string ToProgram(const std::string& raw, bool utf8, const xbase::RecordLayout* table, int row)
{
    std::string text;
    if (utf8) {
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
                                       " cannot be kept: the program's text has no place for it.",
                                   row);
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
                               " cannot be kept: the tables have no place for it.",
                           row);
    }
    return text;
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
    Collector c;
    const std::size_t done = csv_parse(&parser, bytes.data(), bytes.size(), OnField, OnRecord, &c);
    int error = done == bytes.size() ? CSV_SUCCESS : csv_error(&parser);
    if (error == CSV_SUCCESS && csv_fini(&parser, OnField, OnRecord, &c) != 0)
        error = csv_error(&parser);
    if (error != CSV_SUCCESS) {
        const int row = static_cast<int>(c.records.size()) + 1;
        if (error == CSV_EPARSE)
            throw CsvError("The file cannot be read: a quote in " + RowText(row) +
                               " is not closed, or stands inside a value that does not begin with one.",
                           row);
        throw CsvError(std::string("The file cannot be read: ") + csv_strerror(error), row);
    }

    std::unique_ptr<xbase::RecordLayout> table;
    if (options.tableCodePage != xbase::CodePage::None)
        table = std::make_unique<xbase::RecordLayout>(std::vector<xbase::FieldDef>{}, options.tableCodePage);
    CsvTable out;
    for (std::size_t r = 0; r < c.records.size(); ++r) {
        const int row = static_cast<int>(r) + 1;
        std::vector<std::string> values;
        values.reserve(c.records[r].size());
        for (const std::string& raw : c.records[r])
            values.push_back(ToProgram(raw, utf8, table.get(), row));
        if (r == 0)
            out.header = std::move(values);
        else
            out.rows.push_back(std::move(values));
    }
    return out;
}

CsvTable ReadCsvFile(const std::string& path, const CsvOptions& options)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw CsvError("The file " + path + " cannot be opened.", 0);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw CsvError("The file " + path + " cannot be read.", 0);
    return ReadCsv(bytes, options);
}

} // namespace platform
