#include "platform/gui/font.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/core/log.h"
#include "platform/core/utf8.h"

// The rasterizer's implementation lives in this one file, with internal linkage so that it
// cannot clash with another copy elsewhere in the program; it is not written to our warnings.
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
constexpr int kMinBakeSize = 4;
constexpr int kMaxBakeSize = 200;
// Fixed metrics of a face without outlines, in ems.
constexpr float kFixedAdvance = 0.6f;
constexpr float kFixedAscent = 0.8f;
constexpr float kFixedLineHeight = 1.2f;
}  // namespace

struct FontLibrary::Face {
    std::string name;
    std::vector<unsigned char> file;
    stbtt_fontinfo info{};
    bool outlines = false;
    int ascent = 0, descent = 0, line_gap = 0;  // font units
    float units_per_em_px = 0;                  // scale for a size of one pixel per em
    std::uint16_t bold = 0;
    struct Metric {
        int glyph = 0;
        int advance = 0;  // font units
    };
    std::unordered_map<char32_t, Metric> metrics;
    // Font units between two glyphs, by (left << 32 | right): the font's kerning tables are
    // searched, not indexed, and the HUD lays out the same lines every frame. Text from other
    // players could pair any glyphs: the cache starts over rather than grow without end.
    std::unordered_map<std::uint64_t, int> kerning;
    static constexpr std::size_t kMaxKerningPairs = 1 << 16;

    int kern(int left, int right) {
        const std::uint64_t key = std::uint64_t(std::uint32_t(left)) << 32 | std::uint32_t(right);
        auto it = kerning.find(key);
        if (it == kerning.end()) {
            if (kerning.size() >= kMaxKerningPairs) {
                kerning.clear();
            }
            it = kerning.emplace(key, stbtt_GetGlyphKernAdvance(&info, left, right)).first;
        }
        return it->second;
    }

    // Looks the glyph up in the font file once per code point and then answers from the map. Only
    // for faces with outlines, since `info` is not initialized otherwise.
    const Metric& metric(char32_t cp) {
        auto it = metrics.find(cp);
        if (it == metrics.end()) {
            Metric m;
            m.glyph = stbtt_FindGlyphIndex(&info, int(cp));
            int lsb = 0;
            stbtt_GetGlyphHMetrics(&info, m.glyph, &m.advance, &lsb);
            it = metrics.emplace(cp, m).first;
        }
        return it->second;
    }
};

FontLibrary::FontLibrary(const std::filesystem::path& dir)
    : m_pixels(std::size_t(kAtlasSize) * kAtlasSize) {
    const Font regular = load("DejaVuSans", dir / "DejaVuSans.ttf");
    const Font bold_face = load("DejaVuSans-Bold", dir / "DejaVuSans-Bold.ttf");
    set_bold(regular, bold_face);
}

FontLibrary::~FontLibrary() = default;

Font FontLibrary::load(const std::string& name, const std::filesystem::path& file) {
    for (std::size_t i = 0; i < m_faces.size(); ++i) {
        if (m_faces[i]->name == name) {
            return Font{std::uint16_t(i)};
        }
    }
    auto f = std::make_unique<Face>();
    f->name = name;
    f->bold = std::uint16_t(m_faces.size());
    // Read at once: byte by byte, the two faces took the browser's start some 50 ms. A folder
    // opens as a stream too, with a size that is no file's.
    std::error_code ec;
    std::ifstream in;
    if (std::filesystem::is_regular_file(file, ec)) {
        in.open(file, std::ios::binary | std::ios::ate);
    }
    const std::streamoff size = in ? std::streamoff(in.tellg()) : -1;
    if (size > 0) {
        f->file.resize(std::size_t(size));
        in.seekg(0);
        if (!in.read(reinterpret_cast<char*>(f->file.data()), size)) {
            f->file.clear();  // told as a face that cannot be read, below
        }
    }
    const int offset = f->file.empty() ? -1 : stbtt_GetFontOffsetForIndex(f->file.data(), 0);
    if (offset >= 0 && stbtt_InitFont(&f->info, f->file.data(), offset) != 0) {
        f->outlines = true;
        stbtt_GetFontVMetrics(&f->info, &f->ascent, &f->descent, &f->line_gap);
        f->units_per_em_px = stbtt_ScaleForMappingEmToPixels(&f->info, 1.0f);
    } else {
        log::warn(
            "gui: font \"{}\" cannot be read from {}; its text uses fixed metrics and is "
            "not drawn (install fonts-dejavu-core)",
            name, file.string());
        f->file.clear();
    }
    m_faces.push_back(std::move(f));
    return Font{std::uint16_t(m_faces.size() - 1)};
}

Font FontLibrary::find(std::string_view name) const {
    for (std::size_t i = 0; i < m_faces.size(); ++i) {
        if (m_faces[i]->name == name) {
            return Font{std::uint16_t(i)};
        }
    }
    if (!m_unknown_logged) {
        m_unknown_logged = true;
        log::warn("gui: no font named \"{}\"; using {} (load it first)", name, m_faces[0]->name);
    }
    return Font{};
}

FontLibrary::Face& FontLibrary::face(Font font) {
    // An id out of range falls back to face 0, which exists because the constructor loads one
    // before anything else can ask.
    return *m_faces[font.id < m_faces.size() ? font.id : 0];
}

const FontLibrary::Face& FontLibrary::face(Font font) const {
    return *m_faces[font.id < m_faces.size() ? font.id : 0];
}

const std::string& FontLibrary::name(Font font) const {
    return face(font).name;
}

Font FontLibrary::bold(Font font) const {
    return Font{face(font).bold};
}

void FontLibrary::set_bold(Font regular, Font bold_face) {
    if (regular.id < m_faces.size() && bold_face.id < m_faces.size()) {
        m_faces[regular.id]->bold = bold_face.id;
    }
}

bool FontLibrary::has_outlines(Font font) const {
    return face(font).outlines;
}

float FontLibrary::advance(Face& f, char32_t cp, char32_t prev, float scale) {
    if (!f.outlines) {
        return kFixedAdvance * scale;  // scale is the size in pixels here
    }
    const Face::Metric& m = f.metric(cp);
    float a = float(m.advance);
    if (prev != 0) {
        a += float(f.kern(f.metric(prev).glyph, m.glyph));
    }
    return a * scale;
}

// The width of the widest line. With fixed metrics at size 10, "ab\nc" has lines of 12 and 6
// pixels, so the result is 12.
float FontLibrary::measure(Font font, float size, std::string_view text) {
    Face& f = face(font);
    const float scale = f.outlines ? f.units_per_em_px * size : size;
    float widest = 0.0f, line = 0.0f;
    char32_t prev = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t cp = utf8_next(text, pos);
        if (cp == U'\n') {
            widest = std::max(widest, line);
            line = 0.0f;
            prev = 0;
            continue;
        }
        line += advance(f, cp, prev, scale);
        prev = cp;
    }
    return std::max(widest, line);
}

float FontLibrary::line_height(Font font, float size) const {
    const Face& f = face(font);
    if (!f.outlines) {
        return kFixedLineHeight * size;
    }
    // Descent is negative below the baseline, so subtracting it adds: ascent 1900, descent -500
    // and gap 0 make 2400 font units.
    return float(f.ascent - f.descent + f.line_gap) * f.units_per_em_px * size;
}

float FontLibrary::ascent(Font font, float size) const {
    const Face& f = face(font);
    if (!f.outlines) {
        return kFixedAscent * size;
    }
    // Half the line gap above the ascent keeps the text centred in its line.
    return (float(f.ascent) + float(f.line_gap) * 0.5f) * f.units_per_em_px * size;
}

void FontLibrary::reset_atlas() {
    m_baked.clear();
    std::fill(m_pixels.begin(), m_pixels.end(), std::uint8_t(0));
    m_pen_x = m_pen_y = 0;
    m_row = 0;
    ++m_version;
}

const FontLibrary::Baked* FontLibrary::bake(Font font, int size_px, char32_t cp) {
    const std::uint64_t id = (std::uint64_t(font.id) << 48) | (std::uint64_t(size_px) << 32) | cp;
    if (auto it = m_baked.find(id); it != m_baked.end()) {
        return &it->second;
    }
    Face& f = face(font);
    const float scale = f.units_per_em_px * float(size_px);
    const int glyph = f.metric(cp).glyph;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&f.info, glyph, scale, scale, &x0, &y0, &x1, &y1);
    Baked b;
    b.w = x1 - x0;
    b.h = y1 - y0;
    b.xoff = x0;
    b.yoff = y0;
    if (b.w <= 0 || b.h <= 0 || b.w >= kAtlasSize / 4 || b.h >= kAtlasSize / 4) {
        b.w = b.h = 0;  // a blank (or absurd) glyph: advance only
        return &m_baked.emplace(id, b).first->second;
    }
    // Each glyph keeps its own margin on every side, so neighbours of any size stay clear.
    const int margin = glyph_margin(float(size_px));
    const int w = b.w + 2 * margin, h = b.h + 2 * margin;
    if (m_pen_x + w > kAtlasSize) {
        m_pen_x = 0;
        m_pen_y += m_row;
        m_row = 0;
    }
    if (m_pen_y + h > kAtlasSize) {
        // Full: start over. Quads handed out before this point are stale, which is why a back
        // end lays out a frame's text before it uploads the atlas.
        log::debug("gui: glyph atlas full; rebaking");
        reset_atlas();
        return bake(font, size_px, cp);
    }
    b.x = m_pen_x + margin;
    b.y = m_pen_y + margin;
    stbtt_MakeGlyphBitmap(&f.info, m_pixels.data() + std::size_t(b.y) * kAtlasSize + b.x, b.w, b.h,
                          kAtlasSize, scale, scale, glyph);
    m_pen_x += w;
    m_row = std::max(m_row, h);
    ++m_version;
    return &m_baked.emplace(id, b).first->second;
}

// Appends quads for the first line of `text` to `out` without clearing it, and returns the line's
// advance in pixels. Blank glyphs move the pen but add no quad.
float FontLibrary::layout_line(Font font, float size, std::string_view text, float x,
                               float baseline, std::vector<GlyphQuad>& out) {
    Face& f = face(font);
    const float scale = f.outlines ? f.units_per_em_px * size : size;
    const int size_px = std::clamp(int(std::lround(size)), kMinBakeSize, kMaxBakeSize);
    // Glyphs are baked at whole pixel sizes; a fractional size stretches them a little.
    const float stretch = size / float(size_px);
    constexpr float kTexel = 1.0f / float(kAtlasSize);
    float pen = 0.0f;
    char32_t prev = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t cp = utf8_next(text, pos);
        if (cp == U'\n') {
            break;
        }
        // The same sum as measure(), so the two agree to the last bit.
        const float step = advance(f, cp, prev, scale);
        if (f.outlines) {
            // `step` already contains the kerning, but the glyph itself must shift too, so recover
            // it: a step of 9 against 10 unkerned moves the quad 1 pixel left.
            const float kerning = prev != 0 ? step - advance(f, cp, 0, scale) : 0.0f;
            // Use `b` only within this pass of the loop, since a later bake() may clear the
            // entries.
            if (const Baked* b = bake(font, size_px, cp); b->w > 0) {
                GlyphQuad q;
                q.x0 = x + pen + kerning + float(b->xoff) * stretch;
                q.y0 = baseline + float(b->yoff) * stretch;
                q.x1 = q.x0 + float(b->w) * stretch;
                q.y1 = q.y0 + float(b->h) * stretch;
                q.u0 = float(b->x) * kTexel;
                q.u1 = float(b->x + b->w) * kTexel;
                q.v0 = float(b->y) * kTexel;
                q.v1 = float(b->y + b->h) * kTexel;
                out.push_back(q);
            }
        }
        pen += step;
        prev = cp;
    }
    return pen;
}

int FontLibrary::glyph_margin(float size) {
    const int size_px = std::clamp(int(std::lround(size)), kMinBakeSize, kMaxBakeSize);
    return 2 + size_px / 16;
}

FontAtlasImage FontLibrary::atlas() const {
    return {kAtlasSize, kAtlasSize, m_pixels.data(), m_version};
}

char32_t utf8_next(std::string_view text, std::size_t& pos) {
    return next_code_point(text, pos);
}

// Counts code points, not bytes; each byte skipped as malformed counts as one.
std::size_t utf8_length(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t pos = 0; pos < text.size(); ++n) {
        utf8_next(text, pos);
    }
    return n;
}

// The byte offset just past the first `count` code points, so a cut there does not split a
// character. A two-byte letter followed by "1" gives 2 for a count of 1; a count beyond the end
// gives text.size().
std::size_t utf8_prefix(std::string_view text, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t n = 0; n < count && pos < text.size(); ++n) {
        utf8_next(text, pos);
    }
    return pos;
}

}  // namespace fintide
