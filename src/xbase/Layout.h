#pragma once
#include "xbase/Field.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xbase {

// Code page marks of the DBF header (byte 29).
enum class CodePage : unsigned char { None = 0x00, Oem437 = 0x01, Cp850 = 0x02, Win1252 = 0x03 };

namespace detail {
struct CodePageMap;
}

// The record layout of a table: its fields, where each lies in the record image, and the code
// page its text is held in. A record image is recordLength() bytes: the deletion flag (' ' or
// '*') and then the fields in order. Expressions and index keys are computed against it.
class RecordLayout {
public:
    RecordLayout();
    // codePage is the code page the text is read in (never None); fileName is for messages.
    RecordLayout(std::vector<FieldDef> fields, CodePage codePage, std::string fileName = {},
                 std::uint32_t recordLength = 0);

    const std::vector<FieldDef>& fields() const { return fields_; }
    int fieldCount() const { return static_cast<int>(fields_.size()); }
    const FieldDef& field(int i) const { return fields_[static_cast<std::size_t>(i)]; }
    // Byte offset of field i in the record image (the flag byte is at 0).
    std::uint32_t offset(int i) const { return offsets_[static_cast<std::size_t>(i)]; }
    std::uint32_t recordLength() const { return recordLength_; }
    // The name field i is reached by: its own name, or NAME_n for the n-th repeat of a name.
    const std::string& accessName(int i) const { return accessNames_[static_cast<std::size_t>(i)]; }
    // Without regard to case; -1 when there is no such field.
    int fieldIndex(std::string_view name) const;
    bool hasMemo() const;

    CodePage codePage() const { return codePage_; }
    const std::string& fileName() const { return fileName_; }

    // Table text (code page bytes) to program text (Windows-1252). A character the program's
    // code page has no place for reads as '?'.
    std::string toProgram(std::string_view native) const;
    void toProgram(std::string_view native, std::string& out) const;
    // Program text to table text; false (out unspecified) when a character has no place in the
    // table's code page. badChar (when given) receives the offending program character.
    bool fromProgram(std::string_view text, std::string& out, char* badChar = nullptr) const;
    const detail::CodePageMap& codePageMap() const { return *map_; }

private:
    std::vector<FieldDef> fields_;
    std::vector<std::uint32_t> offsets_;
    std::vector<std::string> accessNames_;
    // Open addressing over the upper-cased access names: slot -> field index + 1 (0 = empty).
    std::vector<int> slots_;
    int find(std::string_view name) const;
    std::uint32_t recordLength_ = 1;
    CodePage codePage_ = CodePage::Oem437;
    std::string fileName_;
    const detail::CodePageMap* map_ = nullptr;
};

} // namespace xbase
