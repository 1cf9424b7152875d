/*
 * Translates the mask notation into a Qt input mask and converts between the text a masked control
 * shows and the text that is stored. parse() builds slots_ and literal_ in step, one entry for
 * each position, and the other methods walk slots_ so that shown[i] belongs to slots_[i].
 */
#include "ui/EditMask.h"

#include <cstring>

namespace ui {
namespace {

// Characters with a meaning in Qt's input masks, which a literal must escape.
bool qtSpecial(char c) { return c != '\0' && std::strchr("AaNnXx90DdHhBb#><![]{}\\;", c) != nullptr; }

// Returns one to three parts, so parts[0] exists even for an empty mask. Escapes in the first part
// are copied with their backslash for parse() to resolve, which keeps an escaped semicolon from
// splitting. Semicolons after the second belong to the third part: "00;0;;" gives "00", "0" and
// ";".
std::vector<std::string> sections(std::string_view mask) {
    std::vector<std::string> out(1);
    for (std::size_t i = 0; i < mask.size(); ++i) {
        char c = mask[i];
        if (c == '\\' && i + 1 < mask.size() && out.size() == 1) {
            out.back() += c;
            out.back() += mask[++i];
        } else if (c == ';' && out.size() < 3) {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

} // namespace

EditMask EditMask::parse(std::string_view text) {
    EditMask m;
    auto parts = sections(text);
    // Anything but '0' keeps the literals, and so does a missing or empty part.
    if (parts.size() > 1 && !parts[1].empty()) m.saveLiterals_ = parts[1][0] != '0';
    if (parts.size() > 2 && !parts[2].empty()) m.blank_ = parts[2][0];
    const std::string& mask = parts[0];
    for (std::size_t i = 0; i < mask.size(); ++i) {
        char c = mask[i];
        // Adds one position. The case switches and '!' bypass it because they take up no place in
        // the shown text.
        auto add = [&](Slot s, const char* qt, char lit = 0) {
            m.slots_.push_back(s);
            m.literal_.push_back(lit);
            m.qtMask_ += qt;
        };
        switch (c) {
        case '!': m.leadingBlanks_ = true; break;
        case '>': m.qtMask_ += '>'; break;
        case '<':
            // "<>" becomes Qt's '!', which ends case conversion; skipping the '>' keeps it from
            // switching to upper case.
            if (i + 1 < mask.size() && mask[i + 1] == '>') { m.qtMask_ += '!'; ++i; }
            else m.qtMask_ += '<';
            break;
        case '0': add(Slot::Required, "0"); break;
        case '9': add(Slot::Optional, "9"); break;
        case '#': add(Slot::Optional, "#"); break;
        case 'L': add(Slot::Required, "A"); break;
        case 'l': add(Slot::Optional, "a"); break;
        case 'A': add(Slot::Required, "N"); break;
        case 'a': add(Slot::Optional, "n"); break;
        case 'C': add(Slot::Required, "X"); break;
        case 'c': add(Slot::Optional, "x"); break;
        case '\\':
            // The escaped character goes on as a literal, so "\0" is a fixed 0 and not a digit
            // position. A backslash at the very end stands for itself.
            if (i + 1 < mask.size()) c = mask[++i];
            [[fallthrough]];
        default: {
            std::string qt;
            // Unescaped, a literal such as 'd' would be read by Qt as a digit position.
            if (qtSpecial(c)) qt += '\\';
            qt += c;
            add(Slot::Literal, qt.c_str(), c);
            break;
        }
        }
    }
    if (!m.slots_.empty()) {
        m.qtMask_ += ';';
        m.qtMask_ += m.blank_;
    } else {
        // With no positions, as for ">", the Qt mask is left empty, which means no masking.
        m.qtMask_.clear();
    }
    return m;
}

// Text shorter than the mask counts as empty in the positions it lacks.
bool EditMask::isBlank(std::string_view shown) const {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i] == Slot::Literal) continue;
        if (i < shown.size() && shown[i] != blank_ && shown[i] != ' ') return false;
    }
    return true;
}

// Optional positions do not matter: for "99/99/0000" the text "__/__/2024" is complete.
bool EditMask::isComplete(std::string_view shown) const {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i] != Slot::Required) continue;
        if (i >= shown.size() || shown[i] == blank_ || shown[i] == ' ') return false;
    }
    return true;
}

// With '_' as blank, "12/__/2024" becomes "12/  /2024" with literals kept and "12  2024" without.
std::string EditMask::value(std::string_view shown) const {
    std::string out;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i] == Slot::Literal) {
            if (saveLiterals_) out += literal_[i];
            continue;
        }
        char c = i < shown.size() ? shown[i] : blank_;
        out += c == blank_ ? ' ' : c;
    }
    return out;
}

// j runs separately from i because a value stored without literals is shorter than the mask. A
// value that ends early is filled up with the blank character.
std::string EditMask::shownText(std::string_view stored) const {
    std::string out;
    std::size_t j = 0;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i] == Slot::Literal) {
            out += literal_[i];
            // Steps over the stored literal unread; the mask's own is shown.
            if (saveLiterals_ && j < stored.size()) ++j;
            continue;
        }
        char c = j < stored.size() ? stored[j++] : ' ';
        out += c == ' ' ? blank_ : c;
    }
    return out;
}

} // namespace ui
