#pragma once

#include <string_view>

namespace fintide {

// Decodes the next code point of `text` at `pos` and moves `pos` past it. Malformed or
// truncated sequences give U+FFFD and skip one byte, so bad text draws as boxes, never
// reads past the end.
inline char32_t next_code_point(std::string_view text, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char c = byte(pos);
    int extra = 0;
    char32_t cp = 0;
    if (c < 0x80) {
        ++pos;
        return c;
    } else if ((c & 0xe0) == 0xc0) {
        extra = 1;
        cp = c & 0x1f;
    } else if ((c & 0xf0) == 0xe0) {
        extra = 2;
        cp = c & 0x0f;
    } else if ((c & 0xf8) == 0xf0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        ++pos;
        return 0xfffd;
    }
    if (pos + std::size_t(extra) >= text.size()) {
        ++pos;
        return 0xfffd;
    }
    for (int i = 1; i <= extra; ++i) {
        const unsigned char k = byte(pos + std::size_t(i));
        if ((k & 0xc0) != 0x80) {
            ++pos;
            return 0xfffd;
        }
        cp = (cp << 6) | (k & 0x3f);
    }
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) {
        ++pos;
        return 0xfffd;  // overlong forms and surrogates are not text
    }
    pos += std::size_t(extra) + 1;
    return cp;
}

}  // namespace fintide
