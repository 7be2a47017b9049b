#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace fintide {

// A font by handle: an index into the GUI's FontLibrary. The default handle is DejaVu Sans.
struct Font {
    std::uint16_t id = 0;
    bool operator==(const Font&) const = default;
};

// One glyph of a laid-out run: a screen-space quad (pixels, y down) and its place in the
// atlas (texture coordinates in [0, 1]).
struct GlyphQuad {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

// The glyph atlas on the CPU: 8-bit coverage, row-major, `width` bytes a row. `version` changes
// whenever pixels change (new glyphs, or a reset when full), so a back end re-uploads only then.
struct FontAtlasImage {
    int width = 0;
    int height = 0;
    const std::uint8_t* pixels = nullptr;
    std::uint64_t version = 0;
};

// TrueType faces with text metrics and a lazily baked glyph atlas; sizes are pixels per em.
// A face whose file is missing or unreadable keeps fixed metrics (logged once) so layout still
// works; it simply has no glyph pictures. Main thread only.
class FontLibrary {
public:
    static constexpr int kAtlasSize = 1024;  // the atlas is square, this many pixels a side

    // Loads "DejaVuSans" (handle 0) and "DejaVuSans-Bold" (its bold face) from `dir`.
    explicit FontLibrary(const std::filesystem::path& dir = default_dir());
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    static std::filesystem::path default_dir() { return "/usr/share/fonts/truetype/dejavu"; }

    // Adds a face under `name` (or returns the one already there). Never fails: a bad file
    // gives a face with fixed metrics.
    Font load(const std::string& name, const std::filesystem::path& file);
    // The face named `name`; the default face (logged once) when there is none.
    Font find(std::string_view name) const;
    const std::string& name(Font font) const;
    // The bold face of `font` (itself when it has none).
    Font bold(Font font) const;
    void set_bold(Font regular, Font bold);
    // False when the face runs on fixed metrics.
    bool has_outlines(Font font) const;

    // Width in pixels of the widest line of UTF-8 `text` ('\n' breaks lines).
    float measure(Font font, float size, std::string_view text);
    float line_height(Font font, float size) const;
    float ascent(Font font, float size) const;  // baseline below the line's top

    // Appends the quads of one line of `text` with its pen starting at (x, baseline), baking
    // missing glyphs into the atlas. Fixed-metric faces and blanks add no quads. Returns the
    // advance in pixels (equal to measure() of the same line).
    float layout_line(Font font, float size, std::string_view text, float x, float baseline,
                      std::vector<GlyphQuad>& out);

    FontAtlasImage atlas() const;
    // Blank texels kept round every glyph baked for text of `size` pixels per em: a painter
    // may sample that far outside a glyph's box (a drop shadow drawn in the glyph's own pass)
    // and find nothing of its neighbours. At least one more than round(size × 0.06).
    static int glyph_margin(float size);

private:
    struct Face;
    struct Baked {
        int x = 0, y = 0, w = 0, h = 0;  // in the atlas
        int xoff = 0, yoff = 0;          // from the pen at the baseline
    };
    Face& face(Font font);
    const Face& face(Font font) const;
    float advance(Face& f, char32_t cp, char32_t prev, float scale);
    const Baked* bake(Font font, int size_px, char32_t cp);
    void reset_atlas();

    std::vector<std::unique_ptr<Face>> m_faces;
    std::unordered_map<std::uint64_t, Baked> m_baked;  // (face, size, code point)
    std::vector<std::uint8_t> m_pixels;                // kAtlasSize²
    int m_pen_x = 0, m_pen_y = 0, m_row = 0;           // shelf packing, margins included
    std::uint64_t m_version = 1;
    mutable bool m_unknown_logged = false;
};

// Decodes the code point of UTF-8 `text` at `pos` and moves past it. Malformed bytes give
// U+FFFD and skip one byte, so hostile text never reads past its end.
char32_t utf8_next(std::string_view text, std::size_t& pos);
// Number of code points in `text`.
std::size_t utf8_length(std::string_view text);
// Byte length of the first `count` code points of `text`.
std::size_t utf8_prefix(std::string_view text, std::size_t count);

}  // namespace fintide
