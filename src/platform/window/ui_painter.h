#pragma once

#include <string_view>
#include <vector>

#include <epoxy/gl.h>
#include <glm/vec4.hpp>

#include "platform/window/font_atlas.h"
#include "platform/window/gl_program.h"

namespace fintide {

// Batches the screen's 2D shapes and text into one buffer and draws them in order, on top of
// the scene. Coordinates are pixels, y down. Call begin(), the shapes, then end() each frame.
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

    GlProgram m_program;
    FontAtlas m_font;
    GLuint m_vao = 0, m_vbo = 0;
    std::vector<Vertex> m_vertices;
    int m_width = 1, m_height = 1;
};

}  // namespace fintide
