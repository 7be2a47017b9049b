#include "platform/gui/font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fintide {
namespace {

// Sum of the atlas coverage under a glyph's quad: 0 means nothing was rasterised.
long coverage(const FontAtlasImage& atlas, const GlyphQuad& q) {
    long sum = 0;
    // Texture coordinates are fractions of the atlas size: u0 = 0.25 in an atlas 512 wide is
    // column 128. The end column and row are exclusive.
    const int x0 = int(q.u0 * float(atlas.width)), x1 = int(q.u1 * float(atlas.width));
    const int y0 = int(q.v0 * float(atlas.height)), y1 = int(q.v1 * float(atlas.height));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            // One value per pixel, rows stored one after another, hence y * width + x.
            sum += atlas.pixels[std::size_t(y) * std::size_t(atlas.width) + std::size_t(x)];
        }
    }
    return sum;
}

// A painter reads a glyph's drop shadow from up to glyph_margin() - 1 texels outside its box
// (and bilinear filtering half a texel more): that ring must be blank, whatever size the glyphs
// packed beside and below it have.
TEST(FontLibrary, EveryGlyphKeepsABlankMarginInTheAtlas) {
    FontLibrary fonts;
    ASSERT_TRUE(fonts.has_outlines(Font{})) << "DejaVu fonts are not installed";
    struct Placed {
        GlyphQuad quad;
        int margin;
    };
    std::vector<Placed> placed;
    // Big glyphs between small ones, enough to fill several shelves.
    for (float size : {12.0f, 60.0f, 17.0f, 33.0f, 120.0f, 25.0f, 9.0f}) {
        std::vector<GlyphQuad> quads;
        fonts.layout_line(Font{}, size, "WMgjQ@#%&", 0, 100, quads);
        for (const GlyphQuad& q : quads) {
            placed.push_back({q, FontLibrary::glyph_margin(size)});
        }
    }
    EXPECT_GE(FontLibrary::glyph_margin(25.0f), 3);  // round(25 × 0.06) = 2, and one more
    const FontAtlasImage atlas = fonts.atlas();
    for (const Placed& p : placed) {
        const int x0 = int(std::lround(p.quad.u0 * float(atlas.width)));
        const int x1 = int(std::lround(p.quad.u1 * float(atlas.width)));
        const int y0 = int(std::lround(p.quad.v0 * float(atlas.height)));
        const int y1 = int(std::lround(p.quad.v1 * float(atlas.height)));
        ASSERT_GE(x0 - p.margin, 0);
        ASSERT_GE(y0 - p.margin, 0);
        long ring = 0;
        for (int y = y0 - p.margin; y < y1 + p.margin && y < atlas.height; ++y) {
            for (int x = x0 - p.margin; x < x1 + p.margin && x < atlas.width; ++x) {
                if (x < x0 || x >= x1 || y < y0 || y >= y1) {
                    ring +=
                        atlas.pixels[std::size_t(y) * std::size_t(atlas.width) + std::size_t(x)];
                }
            }
        }
        EXPECT_EQ(ring, 0) << "a neighbour's coverage within the margin of the glyph at " << x0
                           << ", " << y0;
    }
}

TEST(FontLibrary, LatinAccentsAndCyrillicMeasureAndRasterise) {
    FontLibrary fonts;
    // Fatal, because the glyph counts and shapes below need real outlines.
    ASSERT_TRUE(fonts.has_outlines(Font{})) << "DejaVu fonts are not installed";
    struct Case {
        std::string text;
        std::size_t glyphs;  // with a picture (blanks have none)
    };
    // Spaces are left out of the counts: the first text has 3 + 6 = 9 letters, the last 5 + 2 = 7.
    const Case cases[] = {
        {"ИМЯ ИГРОКА", 9}, {"Ведущий игрок:", 13}, {"CURRÍCULUM", 10}, {"Ñandú ça", 7}};
    for (const Case& c : cases) {
        std::vector<GlyphQuad> quads;
        const float advance = fonts.layout_line(Font{}, 20, c.text, 10, 30, quads);
        EXPECT_GT(advance, 0) << c.text;
        // Both paths must agree, or text placed by its measured width would not line up with what
        // is drawn.
        EXPECT_FLOAT_EQ(advance, fonts.measure(Font{}, 20, c.text)) << c.text;
        ASSERT_EQ(quads.size(), c.glyphs) << c.text;
        // Taken after the layout, so that glyphs the line has just added are in the image.
        const FontAtlasImage atlas = fonts.atlas();
        for (const GlyphQuad& q : quads) {
            EXPECT_GT(coverage(atlas, q), 0) << c.text;
            // The pen starts at x = 10 on a baseline at y = 30, and y grows downwards.
            EXPECT_GE(q.x0, 10);
            EXPECT_LT(q.y0, 30);  // above the baseline
        }
    }
    // Real shapes, not one missing-glyph box: Cyrillic differs from Latin look-alikes.
    EXPECT_NE(fonts.measure(Font{}, 20, "ИМЯ ИГРОКА"), fonts.measure(Font{}, 20, "PLAYER NAME"));
    std::vector<GlyphQuad> zhe, sha;
    fonts.layout_line(Font{}, 20, "Ж", 0, 20, zhe);
    fonts.layout_line(Font{}, 20, "Ш", 0, 20, sha);
    // If both letters fell back to the same box, their sums would be equal.
    EXPECT_NE(coverage(fonts.atlas(), zhe[0]), coverage(fonts.atlas(), sha[0]));
    // Bold is its own, wider face.
    const Font bold = fonts.bold(Font{});
    EXPECT_NE(bold, Font{});
    EXPECT_GT(fonts.measure(bold, 20, "JOIN RANDOM"), fonts.measure(Font{}, 20, "JOIN RANDOM"));
    // Lines: the widest counts.
    EXPECT_FLOAT_EQ(fonts.measure(Font{}, 20, "ab\nabcd"), fonts.measure(Font{}, 20, "abcd"));
}

TEST(FontLibrary, KerningPairsTightenTheirLineOnEveryLayout) {
    FontLibrary fonts;
    ASSERT_TRUE(fonts.has_outlines(Font{})) << "DejaVu fonts are not installed";
    for (const std::string pair : {"AV", "To", "Ya"}) {
        const float apart = fonts.measure(Font{}, 20, pair.substr(0, 1)) +
                            fonts.measure(Font{}, 20, pair.substr(1));
        const float together = fonts.measure(Font{}, 20, pair);
        EXPECT_LT(together, apart) << pair;
        std::vector<GlyphQuad> quads;
        EXPECT_FLOAT_EQ(fonts.layout_line(Font{}, 20, pair, 0, 20, quads), together) << pair;
        EXPECT_FLOAT_EQ(fonts.measure(Font{}, 20, pair), together) << pair;
    }
}

TEST(FontLibrary, MissingFontFallsBackToFixedMetrics) {
    FontLibrary fonts("/nonexistent/fonts");
    EXPECT_FALSE(fonts.has_outlines(Font{}));
    // Three characters at size 10 give 18, so the fallback advance is 0.6 of the size per
    // character.
    EXPECT_FLOAT_EQ(fonts.measure(Font{}, 10, "abc"), 18);
    // These letters take two bytes each; the same 18 shows that characters are counted, not bytes.
    EXPECT_FLOAT_EQ(fonts.measure(Font{}, 10, "абв"), 18);
    EXPECT_GT(fonts.line_height(Font{}, 10), 0);
    std::vector<GlyphQuad> quads;
    EXPECT_FLOAT_EQ(fonts.layout_line(Font{}, 10, "abc", 0, 0, quads), 18);
    // The width is still returned when there is nothing to draw, so a layout keeps its shape
    // without fonts.
    EXPECT_TRUE(quads.empty());
}

// A font path that is not a readable font file: a folder, an empty file, bytes of no font.
TEST(FontLibrary, UnreadableFontFileFallsBackToFixedMetrics) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() /
        ("fintide-font-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    const struct {
        const char* name;
        const char* bytes;  // nullptr: a folder of the font's name
    } cases[] = {{"folder", nullptr}, {"empty", ""}, {"not a font", "plain text, no font"}};
    for (const auto& c : cases) {
        const std::filesystem::path dir = root / c.name;
        std::filesystem::create_directories(dir);
        if (c.bytes) {
            std::ofstream(dir / "DejaVuSans.ttf", std::ios::binary) << c.bytes;
        } else {
            std::filesystem::create_directories(dir / "DejaVuSans.ttf");
        }
        FontLibrary fonts(dir);
        EXPECT_FALSE(fonts.has_outlines(Font{})) << c.name;
        EXPECT_FLOAT_EQ(fonts.measure(Font{}, 10, "abc"), 18) << c.name;
    }
    std::filesystem::remove_all(root);
}

TEST(Utf8, BrokenBytesNeverReadPastTheEnd) {
    const std::string cases[] = {"\xd0", "\xe2\x82", "\xff\xfe", "\xc0\xaf", "a\xed\xa0\x80"};
    for (const std::string& s : cases) {
        std::size_t pos = 0, count = 0;
        while (pos < s.size()) {
            const char32_t cp = utf8_next(s, pos);
            ASSERT_LE(pos, s.size());
            ++count;
            if (cp != U'a') {
                EXPECT_EQ(cp, 0xfffdu);
            }
        }
        // utf8_length has to count a replacement the same way as stepping with utf8_next does.
        EXPECT_EQ(count, utf8_length(s));
    }
    // The count goes in as characters and the result comes out in bytes: two letters of two bytes
    // make 4.
    EXPECT_EQ(utf8_prefix("абв", 2), 4u);
}

}  // namespace
}  // namespace fintide
