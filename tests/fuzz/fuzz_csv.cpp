// The CSV reader on arbitrary bytes: it reads them or refuses them with a CsvError naming a row,
// a line and a column of the file, and what it reads is program text the tables can hold.
#include "platform/CsvReader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const platform::CsvTable t = platform::ReadCsv(bytes);
        for (const auto& row : t.rows)
            for (const auto& v : row)
                if (v.size() > size) __builtin_trap();
        // Reading the same bytes again gives the same table.
        const platform::CsvTable again = platform::ReadCsv(bytes);
        if (again.header != t.header || again.rows != t.rows) __builtin_trap();
    } catch (const platform::CsvError& e) {
        if (e.row() < 1 || e.line() < 1 || e.column() < 1) __builtin_trap();
    }
    // Read as the imports read: rows as wide as the header, every fault with its line and column.
    try {
        platform::CsvOptions wide;
        wide.headerWidth = true;
        const platform::CsvTable t = platform::ReadCsv(bytes, wide);
        if (t.lines.size() != t.rows.size()) __builtin_trap();
        for (std::size_t r = 0; r < t.rows.size(); ++r)
            if (t.rows[r].size() != t.header.size() || t.lines[r] < 2 || (r && t.lines[r] <= t.lines[r - 1]))
                __builtin_trap();
    } catch (const platform::CsvError& e) {
        if (e.line() < 1 || e.column() < 1) __builtin_trap();
    }
    return 0;
}
