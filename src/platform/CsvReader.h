#pragma once
// A comma-separated file read as a table: the header line's column names, every value as text,
// the rows in file order. Quoted values may hold commas, doubled quotes and line breaks; lines
// end in CR LF or LF; blanks around an unquoted value are dropped and empty lines skipped.
// The file's text is UTF-8 (with or without a byte-order mark) or, when it is not valid UTF-8,
// Windows-1252; either way it arrives as the program's text (Windows-1252), and a character
// that the program or the tables it is meant for cannot hold is refused with its row.
#include "xbase/Layout.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct CsvTable {
    std::vector<std::string> header;
    // Rows as the file gives them: a row may hold fewer or more values than the header.
    std::vector<std::vector<std::string>> rows;

    // Position of the column named name, without regard to case; -1 when there is none.
    int columnOf(std::string_view name) const;
    // The value of a row in a column, empty when the row is short of it.
    const std::string& value(std::size_t row, std::size_t column) const;
};

// The file's rows are numbered as a spreadsheet shows them: the header line is row 1.
class CsvError : public std::runtime_error {
public:
    CsvError(const std::string& message, int row) : std::runtime_error(message), row_(row) {}
    int row() const { return row_; }  // 0 when the fault is not in a row (the file cannot be read)

private:
    int row_;
};

struct CsvOptions {
    // The code page of the tables the values are meant for: a character it has no place for is
    // refused. None: only the program's own text limits what a value holds.
    xbase::CodePage tableCodePage = xbase::CodePage::Oem437;
};

// Raise CsvError.
CsvTable ReadCsv(std::string_view bytes, const CsvOptions& options = {});
CsvTable ReadCsvFile(const std::string& path, const CsvOptions& options = {});

// Whether bytes are valid UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

} // namespace platform
