/*
 * Converts text between UTF-8 and code page 437, one character at a time through the shared
 * tables. Characters the code page lacks become question marks, so converting there and back can
 * lose text.
 */
#include "platform/pc/cp437.hpp"

namespace platform {

std::string utf8ToCp437(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        // Only decodeUtf8 moves i on, so the loop's end depends on it.
        const int c = unicodeToCp437(decodeUtf8(utf8, i));
        out.push_back(c < 0 ? '?' : static_cast<char>(c));
    }
    return out;
}

std::string cp437CharToUtf8(uint8_t c) {
    const char32_t u = kCp437ToUnicode[c];
    std::string out;
    if (u < 0x80) {
        out.push_back(static_cast<char>(u == 0 ? ' ' : u));
    } else if (u < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (u >> 6)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
        // Three bytes reach U+FFFF: U+2500 becomes E2 94 80.
        out.push_back(static_cast<char>(0xE0 | (u >> 12)));
        out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
    return out;
}

std::string cp437ToUtf8(std::string_view cp437) {
    std::string out;
    out.reserve(cp437.size());
    for (char ch : cp437) out += cp437CharToUtf8(static_cast<uint8_t>(ch));
    return out;
}

}  // namespace platform
