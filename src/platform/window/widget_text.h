#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/gui/font.h"
#include "platform/gui/screen_layout.h"

namespace fintide {

// How a widget's text sits in its box. Kept free of GL, like screen_layout.h, so headless
// tests check the rules the window draws by.

enum class HAlign : std::uint8_t { left, center, right };

// One line of a widget's text and where its pen starts: whole pixels, so glyphs baked at the
// text's size land on the pixel grid instead of smearing over two.
struct PlacedLine {
    std::string_view text;  // a view into the text given to place_lines()
    float x = 0.0f, baseline = 0.0f;
};

// The lines of `text` ('\n' breaks them) at `size` pixels per em in `r`: the block centred
// vertically, each line aligned across by `align`. A line may overhang `r` when it is too long.
inline std::vector<PlacedLine> place_lines(FontLibrary& fonts, Font font, std::string_view text,
                                           const ScreenRect& r, float size, HAlign align) {
    std::vector<PlacedLine> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        lines.push_back({text.substr(start, end == text.npos ? text.npos : end - start)});
        if (end == text.npos) {
            break;
        }
        start = end + 1;
    }
    const float line_height = fonts.line_height(font, size);
    float top = r.y + (r.h - line_height * float(lines.size())) * 0.5f;
    for (PlacedLine& line : lines) {
        const float w = fonts.measure(font, size, line.text);
        float x = r.x;
        if (align == HAlign::center) {
            x = r.x + (r.w - w) * 0.5f;
        } else if (align == HAlign::right) {
            x = r.x + r.w - w;
        }
        line.x = std::round(x);
        line.baseline = std::round(top + fonts.ascent(font, size));
        top += line_height;
    }
    return lines;
}

// A caption's size in pixels per em: half the height of `r` (at most 30 reference pixels at
// the screen's scale `k`), shrunk until the widest line fits 88% of the width.
inline float fitted_size(FontLibrary& fonts, Font font, std::string_view text, const ScreenRect& r,
                         float k) {
    float size = std::min(r.h * 0.48f, 30.0f * k);
    const float w = fonts.measure(font, size, text);
    if (w > r.w * 0.88f && w > 0) {
        size *= r.w * 0.88f / w;
    }
    return size;
}

}  // namespace fintide
