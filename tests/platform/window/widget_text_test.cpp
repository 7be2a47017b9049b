/*
 * Checks how widget captions are sized and placed, using real font outlines. place_lines splits a
 * text into lines and positions them, the font library turns a line into glyph quads, and
 * fitted_size picks a size that suits a button. Many expected values come from the same library's
 * measurements instead of fixed pixel numbers.
 */
#include "platform/window/widget_text.h"

#include <gtest/gtest.h>

namespace fintide {
namespace {

struct WidgetTextTest : ::testing::Test {
    FontLibrary fonts;
    const Font sans{};
    void SetUp() override {
        // Placement and size are compared with real glyph metrics, so without outlines the tests
        // are skipped, not failed.
        if (!fonts.has_outlines(sans)) {
            GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
        }
    }
};

TEST_F(WidgetTextTest, LinesAlignAcrossAndCentreAsABlock) {
    const ScreenRect r{100.0f, 50.0f, 400.0f, 80.0f};
    const float size = 24.0f;
    const float line_height = fonts.line_height(sans, size);
    const float ascent = fonts.ascent(sans, size);
    struct Case {
        HAlign align;
        float anchor;  // 0: left edge, 0.5: centre, 1: right edge of each line at that of r
    };
    for (const Case c :
         {Case{HAlign::left, 0.0f}, Case{HAlign::center, 0.5f}, Case{HAlign::right, 1.0f}}) {
        SCOPED_TRACE(int(c.align));
        const auto lines = place_lines(fonts, sans, "FINTIDE\nThe sea", r, size, c.align);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].text, "FINTIDE");
        EXPECT_EQ(lines[1].text, "The sea");
        for (const PlacedLine& line : lines) {
            const float w = fonts.measure(sans, size, line.text);
            // With r running from 100 to 500, the anchor point is 100, 300 or 500. Positions are
            // rounded to whole pixels, which can shift it by up to 0.5.
            EXPECT_NEAR(line.x + w * c.anchor, r.x + r.w * c.anchor, 0.5f);
            EXPECT_EQ(line.x, std::round(line.x));
            EXPECT_EQ(line.baseline, std::round(line.baseline));
        }
        EXPECT_NEAR(lines[1].baseline - lines[0].baseline, line_height, 1.0f);
        // The block's middle is the box's middle.
        const float top = lines[0].baseline - ascent;
        // Two lines are two line heights tall, so the middle is one line height below the top: 50
        // + 40 = 90.
        EXPECT_NEAR(top + line_height, r.y + r.h * 0.5f, 0.5f);
    }
}

// The shark maps' and the pet's texts: every letter a glyph of its own, not one per byte.
TEST_F(WidgetTextTest, AccentsAndCyrillicLayOutOneGlyphPerLetter) {
    for (const std::string_view text :
         {"Ваш котенок голоден", "O seu gatinho está com fome", "питание", "✕"}) {
        SCOPED_TRACE(text);
        std::size_t letters = 0;
        for (std::size_t pos = 0; pos < text.size();) {
            // utf8_next moves pos past the letter it reads, which is what ends the loop. Spaces
            // are not counted because they produce no quad.
            letters += utf8_next(text, pos) != U' ';
        }
        const auto lines = place_lines(fonts, sans, text, {0, 0, 600, 40}, 22.0f, HAlign::center);
        ASSERT_EQ(lines.size(), 1u);
        std::vector<GlyphQuad> quads;
        const float advance =
            fonts.layout_line(sans, 22.0f, lines[0].text, lines[0].x, lines[0].baseline, quads);
        EXPECT_EQ(quads.size(), letters);
        EXPECT_FLOAT_EQ(advance, fonts.measure(sans, 22.0f, text));
        for (const GlyphQuad& q : quads) {
            EXPECT_GT(q.x1, q.x0);
            EXPECT_GT(q.u1, q.u0);
        }
    }
}

TEST_F(WidgetTextTest, CaptionsShrinkToFitTheirButton) {
    const float k = 1.0f;
    const ScreenRect wide{0, 0, 320, 72};
    // Short: half the height, up to 30 reference pixels.
    EXPECT_FLOAT_EQ(fitted_size(fonts, sans, "RATE", wide, k), 30.0f);
    EXPECT_FLOAT_EQ(fitted_size(fonts, sans, "RATE", {0, 0, 320, 40}, k), 40 * 0.48f);
    // Long: its widest line fills 88% of the width.
    const ScreenRect narrow{0, 0, 130, 44};
    for (const std::string_view text : {"MORE GAMES", "ИМЯ ИГРОКА", "MORE\nGAMES AND MORE"}) {
        SCOPED_TRACE(text);
        const float size = fitted_size(fonts, sans, text, narrow, k);
        EXPECT_LT(size, 30.0f * k);
        // 88% of 130 is 114.4. For the text with a line break, the widest line is what has to
        // reach it.
        EXPECT_NEAR(fonts.measure(sans, size, text), narrow.w * 0.88f, 0.01f);
    }
}

}  // namespace
}  // namespace fintide
