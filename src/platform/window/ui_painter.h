#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include <epoxy/gl.h>
#include <glm/vec4.hpp>

#include "platform/window/font_atlas.h"
#include "platform/window/gl_program.h"

namespace fintide {

// Batches the screen's 2D shapes and text into one buffer and draws them in order, on top of
// the scene. Coordinates are pixels, y down. Call begin(), the shapes, then end() each frame.
// Shapes are drawn in the order given; a change of clip rect or glyph texture starts a new
// draw call, so keep such changes few.
class UiPainter {
public:
    UiPainter() = default;
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    bool init();  // after the GL context exists; false (logged) without its shader
    FontAtlas& font() { return m_font; }

    void begin(int width, int height);
    void rect(float x, float y, float w, float h, float radius, glm::vec4 color);
    void ring(float cx, float cy, float radius, float thickness, glm::vec4 color);
    void circle(float cx, float cy, float radius, glm::vec4 color) {
        rect(cx - radius, cy - radius, radius * 2, radius * 2, radius, color);
    }
    void vignette(int width, int height, glm::vec4 color);
    // One line from the pen at (x, baseline); `size` pixels per em. Returns the advance.
    float text(std::string_view utf8, float x, float baseline, float size, glm::vec4 color);
    // A glyph from a coverage atlas (8-bit coverage in the red channel): the quad x0..x1,
    // y0..y1 in pixels sampling u0..u1, v0..v1 of `texture`.
    void coverage_glyph(GLuint texture, float x0, float y0, float x1, float y1, float u0, float v0,
                        float u1, float v1, glm::vec4 color);
    // What follows draws only inside this pixel rectangle (y down), until clear_clip().
    void set_clip(float x, float y, float w, float h);
    void clear_clip();
    void end();

private:
    struct Vertex {
        float x, y, lx, ly;
        float hw, hh, radius, mode;
        float u, v;
        float r, g, b, a;
    };
    void quad(float x, float y, float w, float h, float hw, float hh, float radius, float mode,
              float u0, float v0, float u1, float v1, glm::vec4 color, float lx0, float ly0);

    struct Clip {
        bool on = false;
        int x = 0, y = 0, w = 0, h = 0;  // GL scissor: from the bottom left
        bool operator==(const Clip&) const = default;
    };
    // A run of vertices drawn with one texture and one clip.
    struct Batch {
        std::size_t first = 0;
        GLuint texture = 0;
        Clip clip;
    };
    void use(GLuint texture);

    GlProgram m_program;
    FontAtlas m_font;
    GLuint m_vao = 0, m_vbo = 0;
    std::vector<Vertex> m_vertices;
    std::vector<Batch> m_batches;
    Clip m_clip;
    int m_width = 1, m_height = 1;
};

}  // namespace fintide
