/*
 * Computes where each field lies in a record image, resolves field names to indexes and converts
 * text through a code page map. The main constructor does the layout work once, filling the
 * offsets and a hash table of upper-cased names. Lookups then probe that table, and the
 * constructor itself uses the same probe to detect names already taken. Both text conversions go
 * byte by byte through the map picked at construction.
 */
#include "xbase/Layout.h"
#include "xbase/detail/Ascii.h"

#include "xbase/detail/CodePageMap.h"

namespace xbase {
namespace {

inline unsigned char upperByte(char c) {
    auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - 32) : u;
}

// FNV-1a over upper-cased bytes, so "name" and "NAME" start probing at the same slot.
std::uint32_t hashName(std::string_view s) {
    std::uint32_t h = 2166136261u;
    for (char c : s) h = (h ^ upperByte(c)) * 16777619u;
    return h;
}

using detail::upperAscii;

} // namespace

RecordLayout::RecordLayout() : map_(&detail::codePageMap(CodePage::Oem437)) {}

// map_ is chosen from codePage_ after None has become Oem437; this relies on codePage_ being
// declared before map_ in the class.
RecordLayout::RecordLayout(std::vector<FieldDef> fields, CodePage codePage, std::string fileName,
                           std::uint32_t recordLength)
    : fields_(std::move(fields)), codePage_(codePage == CodePage::None ? CodePage::Oem437 : codePage),
      fileName_(std::move(fileName)), map_(&detail::codePageMap(codePage_)) {
    // Offset 0 is the deletion flag. Widths 10 and 5 give offsets 1 and 11 and a length of 16.
    std::uint32_t at = 1;
    offsets_.reserve(fields_.size());
    for (const auto& f : fields_) {
        offsets_.push_back(at);
        at += static_cast<std::uint32_t>(f.width);
    }
    // A larger length passed in is kept, leaving unused bytes after the last field; a smaller one
    // is raised to fit the fields.
    recordLength_ = recordLength > at ? recordLength : at;

    // Every field under its own name first (the first of a repeated name wins), then the
    // repeats as NAME_1, NAME_2, ... unless a field of the table already carries that name.
    std::size_t cap = 16;
    while (cap < fields_.size() * 4) cap *= 2;
    // The size is a power of two so that a mask can replace modulo, and at least four times the
    // field count, so an empty slot always remains to end a probe.
    slots_.assign(cap, 0);
    accessNames_.resize(fields_.size());
    auto add = [&](const std::string& name, std::size_t i) {
        std::size_t mask = slots_.size() - 1;
        for (std::size_t k = hashName(name) & mask;; k = (k + 1) & mask) {
            if (slots_[k] == 0) {
                slots_[k] = static_cast<int>(i) + 1;
                accessNames_[i] = name;
                return;
            }
        }
    };
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        std::string up = upperAscii(fields_[i].name);
        if (find(up) < 0) add(up, i);
    }
    // Last number used for each repeated name, so the next repeat continues from there. With
    // fields A, A_1, A, the third finds A_1 taken and becomes A_2.
    std::vector<std::pair<std::string, int>> repeats;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (!accessNames_[i].empty()) continue;
        std::string up = upperAscii(fields_[i].name);
        int n = 0;
        for (auto& r : repeats)
            if (r.first == up) n = r.second;
        std::string alias;
        do alias = up + "_" + std::to_string(++n);
        while (find(alias) >= 0);
        bool known = false;
        for (auto& r : repeats)
            if (r.first == up) { r.second = n; known = true; }
        if (!known) repeats.emplace_back(up, n);
        add(alias, i);
    }
}

int RecordLayout::find(std::string_view name) const {
    // A default-constructed layout has no slots, and the mask below would wrap around.
    if (slots_.empty()) return -1;
    std::size_t mask = slots_.size() - 1;
    for (std::size_t k = hashName(name) & mask;; k = (k + 1) & mask) {
        int v = slots_[k];
        // Entries are never removed, so an empty slot proves the name is absent.
        if (v == 0) return -1;
        const std::string& cand = accessNames_[static_cast<std::size_t>(v - 1)];
        if (cand.size() == name.size()) {
            std::size_t j = 0;
            while (j < name.size() && static_cast<unsigned char>(cand[j]) == upperByte(name[j])) ++j;
            if (j == name.size()) return v - 1;
        }
    }
}

int RecordLayout::fieldIndex(std::string_view name) const {
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return find(name);
}

bool RecordLayout::hasMemo() const {
    for (const auto& f : fields_)
        if (f.type == FieldType::Memo) return true;
    return false;
}

std::string RecordLayout::toProgram(std::string_view native) const {
    std::string out;
    toProgram(native, out);
    return out;
}

void RecordLayout::toProgram(std::string_view native, std::string& out) const {
    out.resize(native.size());
    if (map_->identity) {
        out.assign(native);
        return;
    }
    for (std::size_t i = 0; i < native.size(); ++i)
        out[i] = static_cast<char>(map_->toProgram[static_cast<unsigned char>(native[i])]);
}

bool RecordLayout::fromProgram(std::string_view text, std::string& out, char* badChar) const {
    out.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        std::int16_t b = map_->fromProgram[c];
        // The table is signed 16-bit, so a negative mark stays distinct from bytes 128 to 255.
        if (b < 0) {
            if (badChar) *badChar = static_cast<char>(c);
            return false;
        }
        out[i] = static_cast<char>(b);
    }
    return true;
}

} // namespace xbase
