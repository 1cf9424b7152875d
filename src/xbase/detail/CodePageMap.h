#pragma once
#include "xbase/Layout.h"

#include <cstdint>
#include <optional>

namespace xbase::detail {

// Byte tables of one table code page against the program's Windows-1252 text.
struct CodePageMap {
    CodePage codePage;
    unsigned char toProgram[256];     // table byte -> program byte ('?' when the program has none)
    std::int16_t fromProgram[256];    // program byte -> table byte, -1 when the table has none
    unsigned char upper[256];         // case mapping of the table's own letters
    unsigned char lower[256];
    bool identity;                    // the table holds Windows-1252 itself
};

const CodePageMap& codePageMap(CodePage cp);

// The code page a header mark stands for; nullopt for a mark this program cannot read.
// Mark 0 (none) is read as OEM.
std::optional<CodePage> codePageOfMark(unsigned char mark);

} // namespace xbase::detail
