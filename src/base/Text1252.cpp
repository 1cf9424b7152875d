#include "base/Text1252.h"

namespace base::cp1252 {
namespace {

const char32_t High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) out += static_cast<char>(cp);
    else if (cp < 0x800) { out += char(0xC0 | (cp >> 6)); out += char(0x80 | (cp & 0x3F)); }
    else if (cp < 0x10000) { out += char(0xE0 | (cp >> 12)); out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F)); }
    else { out += char(0xF0 | (cp >> 18)); out += char(0x80 | ((cp >> 12) & 0x3F)); out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F)); }
}

} // namespace

char32_t toUnicode(unsigned char c) {
    if (c >= 0x80 && c < 0xA0) return High[c - 0x80];
    return c;
}

int fromUnicode(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i) if (High[i] == cp && cp != 0) return 0x80 + i;
    return -1;
}

std::string toUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        char32_t cp = toUnicode(c);
        appendUtf8(out, cp ? cp : 0xFFFD);
    }
    return out;
}

std::string fromUtf8(std::string_view s, bool* lossless) {
    std::string out;
    out.reserve(s.size());
    bool ok = true;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        char32_t cp;
        int len;
        if (c < 0x80) { cp = c; len = 1; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
        else { out += '?'; ok = false; ++i; continue; }
        if (i + len > s.size()) { out += '?'; ok = false; break; }
        bool bad = false;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = s[i + k];
            if ((cc & 0xC0) != 0x80) { bad = true; break; }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (bad) { out += '?'; ok = false; ++i; continue; }
        int b = fromUnicode(cp);
        if (b < 0) { out += '?'; ok = false; } else out += static_cast<char>(b);
        i += len;
    }
    if (lossless) *lossless = ok;
    return out;
}

char upper(char ch) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 'a' && c <= 'z') return char(c - 32);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return char(c - 32);
    if (c == 0x9A) return char(0x8A);
    if (c == 0x9C) return char(0x8C);
    if (c == 0x9E) return char(0x8E);
    if (c == 0xFF) return char(0x9F);
    return ch;
}

char lower(char ch) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 'A' && c <= 'Z') return char(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return char(c + 32);
    if (c == 0x8A) return char(0x9A);
    if (c == 0x8C) return char(0x9C);
    if (c == 0x8E) return char(0x9E);
    if (c == 0x9F) return char(0xFF);
    return ch;
}

std::string upper(std::string_view t) { std::string s(t); for (char& c : s) c = upper(c); return s; }
std::string lower(std::string_view t) { std::string s(t); for (char& c : s) c = lower(c); return s; }

bool isLetter(char ch) {
    unsigned char c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    if (c >= 0xC0 && c != 0xD7 && c != 0xF7) return true;
    return c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9A || c == 0x9C || c == 0x9E || c == 0x9F || c == 0x83;
}

} // namespace base::cp1252
