/*
 * Converts character by character through base::cp1252, so the length in UTF-16 units stays the
 * same both ways.
 */
#include "ui/Text.h"
#include "base/Text1252.h"

namespace ui {

QString toQ(std::string_view s) {
    QString out;
    out.reserve(static_cast<qsizetype>(s.size()));
    for (unsigned char c : s) {
        // A result of 0 counts as no character and becomes U+FFFD.
        char32_t cp = base::cp1252::toUnicode(c);
        out += QChar(static_cast<char16_t>(cp ? cp : 0xFFFD));
    }
    return out;
}

std::string fromQ(const QString& s, bool* lossless) {
    std::string out;
    out.reserve(static_cast<std::size_t>(s.size()));
    bool ok = true;
    // A character stored as a surrogate pair yields two '?'.
    for (QChar ch : s) {
        int b = base::cp1252::fromUnicode(ch.unicode());
        if (b < 0) { out += '?'; ok = false; } else out += static_cast<char>(b);
    }
    if (lossless) *lossless = ok;
    return out;
}

} // namespace ui
