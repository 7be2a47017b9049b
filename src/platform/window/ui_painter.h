#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>
#include "platform/window/gl_api.h"

#include "platform/gui/font.h"
#include "platform/window/gl_program.h"

namespace fintide {

// A layered shape's two coats, by the distance d from its rounded rectangle's edge: the top
// coat covers lo < d < hi and lies over the under coat, which covers d < grow.
struct UiLayers {
    float top_lo = 0, top_hi = 0, under_grow = 0;
    glm::vec4 under{0.0f};
};

// Batches the screen's 2D shapes and text into one buffer and draws them in order, on top of
// the scene. Coordinates are pixels, y down. Call begin(), the shapes, upload_glyphs(), then
// end() each frame. Text comes from a FontLibrary's glyph atlas, held in one texture. Each kind
// of shape has its own program (a software rasterizer would run every kind's code for every
// pixel of one), so a change of kind or of clip rect starts a new draw call, in order.
class UiPainter {
public:
    UiPainter() = default;
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    // After the GL context exists: starts the shaders (GlProgram::start) and makes the
    // buffers. finish() waits for the shaders; false (logged) when one failed. Paint only
    // after a true finish().
    void start();
    bool finish();

    void begin(int width, int height);
    void rect(float x, float y, float w, float h, float radius, glm::vec4 color);
    // A round-cornered box with an edge `edge_width` wide round it, as the box drawn over a
    // box grown by that much: one shape, so each pixel is blended once.
    void outlined_rect(float x, float y, float w, float h, float radius, glm::vec4 color,
                       float edge_width, glm::vec4 edge);
    // A ring, over a disc of `fill` out to its middle line (none by default).
    void ring(float cx, float cy, float radius, float thickness, glm::vec4 color,
              glm::vec4 fill = glm::vec4(0.0f));
    void circle(float cx, float cy, float radius, glm::vec4 color) {
        rect(cx - radius, cy - radius, radius * 2, radius * 2, radius, color);
    }
    void vignette(int width, int height, glm::vec4 color);
    // One line of UTF-8 text from the pen at (x, baseline) in `font` at `size` pixels per em,
    // laid out (and its glyphs baked) by `fonts`. Returns the advance. Every text of a frame
    // must come from the one library whose atlas is then given to upload_glyphs().
    float text(FontLibrary& fonts, Font font, float size, std::string_view utf8, float x,
               float baseline, glm::vec4 color);
    // ... over its drop shadow in `shadow`, `offset` pixels down and right: in the glyphs'
    // own pass, each pixel blended once.
    float shadowed_text(FontLibrary& fonts, Font font, float size, std::string_view utf8, float x,
                        float baseline, glm::vec4 color, glm::vec4 shadow, float offset);
    // What follows draws only inside this pixel rectangle (y down), until clear_clip().
    void set_clip(float x, float y, float w, float h);
    void clear_clip();
    // Copies the atlas into the glyph texture when it changed since the last upload. Call after
    // the frame's last text and before end(): glyphs baked later would draw blank.
    void upload_glyphs(const FontAtlasImage& atlas);
    void end();

private:
    struct Vertex {
        float x, y, lx, ly;
        float hw, hh, radius, mode;
        float u, v;
        float r, g, b, a;
        float top_lo, top_hi, under_grow;  // layers of an outlined shape
        float ur, ug, ub, ua;              // the colour under
    };
    void quad(float x, float y, float w, float h, float hw, float hh, float radius, float mode,
              float u0, float v0, float u1, float v1, glm::vec4 color, float lx0, float ly0,
              const UiLayers& layers = {});

    struct Clip {
        bool on = false;
        int x = 0, y = 0, w = 0, h = 0;  // GL scissor: from the bottom left
        bool operator==(const Clip&) const = default;
    };
    // A run of vertices of one kind drawn with one clip.
    struct Batch {
        std::size_t first = 0;
        Clip clip;
        int kind = 0;
    };
    // Rounded rectangle, glyph, layered shape, vignette, glyph over its shadow.
    static constexpr int kKinds = 5;

    GlProgram m_programs[kKinds];
    GLuint m_vao = 0, m_vbo = 0;
    GLuint m_glyphs = 0;  // 8-bit coverage, FontLibrary::kAtlasSize² once uploaded
    // What the texture holds: a library's pixels at a version (two libraries count alike).
    const std::uint8_t* m_glyph_pixels = nullptr;
    std::uint64_t m_glyph_version = 0;
    int m_glyph_width = 0, m_glyph_height = 0;  // of the texture's storage; 0: none yet
    std::vector<Vertex> m_vertices;
    std::vector<Batch> m_batches;
    std::vector<GlyphQuad> m_quads;  // scratch of text()
    Clip m_clip;
    int m_width = 1, m_height = 1;
};

}  // namespace fintide
