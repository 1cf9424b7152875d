#include "xbase/Layout.h"

#include "xbase/detail/CodePageMap.h"

namespace xbase {
namespace {

std::string upperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

} // namespace

RecordLayout::RecordLayout() : map_(&detail::codePageMap(CodePage::Oem437)) {}

RecordLayout::RecordLayout(std::vector<FieldDef> fields, CodePage codePage, std::string fileName,
                           std::uint32_t recordLength)
    : fields_(std::move(fields)), codePage_(codePage == CodePage::None ? CodePage::Oem437 : codePage),
      fileName_(std::move(fileName)), map_(&detail::codePageMap(codePage_)) {
    std::uint32_t at = 1;
    offsets_.reserve(fields_.size());
    for (const auto& f : fields_) {
        offsets_.push_back(at);
        at += static_cast<std::uint32_t>(f.width);
    }
    recordLength_ = recordLength > at ? recordLength : at;

    // Every field under its own name first (the first of a repeated name wins), then the
    // repeats as NAME_1, NAME_2, ... unless a field of the table already carries that name.
    accessNames_.resize(fields_.size());
    std::unordered_map<std::string, int> repeats;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        std::string up = upperAscii(fields_[i].name);
        if (byName_.emplace(up, static_cast<int>(i)).second) accessNames_[i] = up;
    }
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (!accessNames_[i].empty()) continue;
        std::string up = upperAscii(fields_[i].name);
        int& n = repeats[up];
        std::string alias;
        do alias = up + "_" + std::to_string(++n);
        while (byName_.count(alias));
        byName_.emplace(alias, static_cast<int>(i));
        accessNames_[i] = alias;
    }
}

int RecordLayout::fieldIndex(std::string_view name) const {
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    char buf[32];
    if (name.size() < sizeof buf) {
        for (std::size_t i = 0; i < name.size(); ++i) {
            char c = name[i];
            buf[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
        }
        auto it = byName_.find(std::string(buf, name.size()));
        return it == byName_.end() ? -1 : it->second;
    }
    auto it = byName_.find(upperAscii(name));
    return it == byName_.end() ? -1 : it->second;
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
        if (b < 0) {
            if (badChar) *badChar = static_cast<char>(c);
            return false;
        }
        out[i] = static_cast<char>(b);
    }
    return true;
}

} // namespace xbase
