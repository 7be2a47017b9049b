/*
 * Rasterizes font glyphs on demand as signed distance fields, packs them into one texture and
 * measures text with them. load has to succeed first, with a GL context current, since it creates
 * the texture and sets the scale from font units to pixels at kBakeSize. After that glyph fills
 * the cache and the atlas together, and measure goes through glyph and kerning, so measuring text
 * can also upload to the texture.
 */
#include "platform/window/font_atlas.h"

#include <fstream>
#include <iterator>

#include "platform/core/log.h"
#include "platform/core/utf8.h"

// The font rasterizer's implementation lives in this one file; it is not written to our
// warnings.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace fintide {

namespace {
constexpr int kPadding = 5;
constexpr unsigned char kOnEdge = 128;
// The outline sits at 128 and each pixel changes the value by 25.6, so it reaches 0 exactly 5
// pixels outside, where the padding ends.
constexpr float kDistanceScale = 128.0f / kPadding;  // atlas units per pixel of distance
}  // namespace

struct FontAtlas::Face {
    stbtt_fontinfo info;
};

FontAtlas::FontAtlas() : m_face(std::make_unique<Face>()) {}

FontAtlas::~FontAtlas() {
    // Needs the GL context still current; a zero name means load never got as far as creating the
    // texture.
    if (m_texture) {
        glDeleteTextures(1, &m_texture);
    }
}

bool FontAtlas::load(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The rasterizer keeps a pointer into these bytes rather than a copy, so m_file must stay
    // unchanged as long as m_face is used.
    m_file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A missing file reads as empty and gets -1 here, so the font parser is not handed an empty
    // buffer.
    const int offset = m_file.empty() ? -1 : stbtt_GetFontOffsetForIndex(m_file.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&m_face->info, m_file.data(), offset)) {
        log::error("font: cannot read \"{}\"; install the DejaVu fonts (fonts-dejavu-core)",
                   path.string());
        return false;
    }
    m_scale = stbtt_ScaleForMappingEmToPixels(&m_face->info, kBakeSize);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&m_face->info, &ascent, &descent, &gap);
    m_ascent = float(ascent) * m_scale;
    // Descent is negative below the baseline, so subtracting it adds: 1900, -480 and 0 make 2380
    // font units.
    m_line_height = float(ascent - descent + gap) * m_scale;

    glGenTextures(1, &m_texture);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    std::vector<unsigned char> clear(std::size_t(kAtlasSize) * kAtlasSize, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 clear.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A solid texel at (0, 0) for anything that samples without a glyph.
    const unsigned char solid = 255;
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RED, GL_UNSIGNED_BYTE, &solid);
    m_loaded = true;
    return true;
}

const FontAtlas::Glyph& FontAtlas::glyph(char32_t code_point) {
    if (auto it = m_glyphs.find(code_point); it != m_glyphs.end()) {
        return it->second;
    }
    Glyph g;
    if (!m_loaded) {
        return m_glyphs[code_point] = g;
    }
    int index = stbtt_FindGlyphIndex(&m_face->info, int(code_point));
    // The recursion goes one level at most, as '?' itself skips this branch even when the face
    // lacks it. The copied glyph shares the texture area of '?'.
    if (index == 0 && code_point != '?') {
        return m_glyphs[code_point] = glyph(U'?');  // a face without it: show that it is missing
    }
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&m_face->info, index, &advance, &bearing);
    g.advance = float(advance) * m_scale;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* sdf = stbtt_GetGlyphSDF(&m_face->info, m_scale, index, kPadding, kOnEdge,
                                           kDistanceScale, &w, &h, &xoff, &yoff);
    // Null for a glyph without an outline, such as a space; it keeps its advance and gets no quad.
    if (sdf) {
        // Glyphs fill rows from left to right, and the next row starts below the tallest one. The
        // one-texel gap keeps linear filtering from blending neighbours.
        if (m_pen_x + w + 1 > kAtlasSize) {
            m_pen_x = 1;
            m_pen_y += m_row_height + 1;
            m_row_height = 0;
        }
        // A glyph that does not fit still has its advance, so the text around it keeps its
        // spacing.
        if (m_pen_y + h + 1 > kAtlasSize) {
            if (!m_full_logged) {
                log::warn("font: glyph atlas full; further new characters draw blank");
                m_full_logged = true;
            }
        } else {
            glBindTexture(GL_TEXTURE_2D, m_texture);
            // Rows are packed w bytes apart; the default alignment of 4 would skew a glyph 13
            // wide.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, m_pen_x, m_pen_y, w, h, GL_RED, GL_UNSIGNED_BYTE,
                            sdf);
            // Corners are pixels at the bake size, relative to the pen on the baseline with y
            // downward, so y0 is usually negative.
            g.x0 = float(xoff);
            g.y0 = float(yoff);
            g.x1 = float(xoff + w);
            g.y1 = float(yoff + h);
            g.u0 = float(m_pen_x) / kAtlasSize;
            g.v0 = float(m_pen_y) / kAtlasSize;
            g.u1 = float(m_pen_x + w) / kAtlasSize;
            g.v1 = float(m_pen_y + h) / kAtlasSize;
            g.has_quad = true;
            m_pen_x += w + 1;
            m_row_height = std::max(m_row_height, h);
        }
        // The bitmap is the rasterizer's allocation and is freed whether or not it was uploaded.
        stbtt_FreeSDF(sdf, nullptr);
    }
    // Blank results are cached too, so a code point is rasterized at most once.
    return m_glyphs[code_point] = g;
}

float FontAtlas::kerning(char32_t a, char32_t b) {
    if (!m_loaded) {
        return 0.0f;
    }
    return float(stbtt_GetCodepointKernAdvance(&m_face->info, int(a), int(b))) * m_scale;
}

float FontAtlas::measure(std::string_view text, float size) {
    float width = 0.0f;
    char32_t previous = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        // The loop has no step of its own; this call has to move pos forward.
        const char32_t cp = next_code_point(text, pos);
        // Zero means no character came before, so the first one gets no kerning.
        if (previous) {
            width += kerning(previous, cp);
        }
        width += glyph(cp).advance;
        previous = cp;
    }
    // Sums are in bake-size pixels and scale linearly: 100 at half of kBakeSize gives 50.
    return width * size / kBakeSize;
}

}  // namespace fintide
