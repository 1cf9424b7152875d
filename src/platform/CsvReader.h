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
    // The file line each row begins on (the header is line 1; a quoted line break moves it on).
    std::vector<int> lines;

    // Position of the column named name, without regard to case; -1 when there is none.
    int columnOf(std::string_view name) const;
    // The value of a row in a column, empty when the row is short of it.
    const std::string& value(std::size_t row, std::size_t column) const;
};

// The file's rows are numbered as a spreadsheet shows them: the header line is row 1.
class CsvError : public std::runtime_error {
public:
    CsvError(const std::string& message, int row, int line = 0, int column = 0)
        : std::runtime_error(message), row_(row), line_(line), column_(column) {}
    int row() const { return row_; }  // 0 when the fault is not in a row (the file cannot be read)
    int line() const { return line_; }      // the file line of the fault, 0 when none
    int column() const { return column_; }  // the file column (from 1) of the fault, 0 when none

private:
    int row_;
    int line_;
    int column_;
};

struct CsvOptions {
    // The code page of the tables the values are meant for: a character it has no place for is
    // refused. None: only the program's own text limits what a value holds.
    xbase::CodePage tableCodePage = xbase::CodePage::Oem437;
    // Every row as wide as the header: a row with more values is refused, one with fewer gets the
    // rest empty, and two header columns of one name (without regard to case) are refused.
    bool headerWidth = false;
};

// Raise CsvError.
CsvTable ReadCsv(std::string_view bytes, const CsvOptions& options = {});
CsvTable ReadCsvFile(const std::string& path, const CsvOptions& options = {});

// Whether bytes are valid UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

} // namespace platform
