#pragma once

#include <filesystem>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <epoxy/gl.h>

namespace fintide {

// One TrueType face baked lazily into a signed-distance atlas (one GL texture), so a single
// bake serves every text size: glyphs are baked the first time they are drawn.
class FontAtlas {
public:
    static constexpr float kBakeSize = 40.0f;  // pixels per em the distances are baked at
    static constexpr int kAtlasSize = 1024;

    struct Glyph {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quad from the pen, at kBakeSize, y down
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        float advance = 0;      // at kBakeSize
        bool has_quad = false;  // spaces have only an advance
    };

    FontAtlas();
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // False (logged) when the file is missing or not a font; text then draws nothing.
    bool load(const std::filesystem::path& path);
    bool loaded() const { return m_loaded; }
    const Glyph& glyph(char32_t code_point);
    float kerning(char32_t a, char32_t b);     // at kBakeSize
    float ascent() const { return m_ascent; }  // at kBakeSize
    float line_height() const { return m_line_height; }
    // Width in pixels of one line of UTF-8 text at `size` pixels per em.
    float measure(std::string_view utf8, float size);
    GLuint texture() const { return m_texture; }

private:
    struct Face;
    std::unique_ptr<Face> m_face;
    std::vector<unsigned char> m_file;
    std::unordered_map<char32_t, Glyph> m_glyphs;
    GLuint m_texture = 0;
    int m_pen_x = 1, m_pen_y = 1, m_row_height = 0;  // shelf packing in the atlas
    float m_scale = 0, m_ascent = 0, m_line_height = 0;
    bool m_loaded = false;
    bool m_full_logged = false;
};

}  // namespace fintide
