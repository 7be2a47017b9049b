#include "platform/window/ui_painter.h"

#include <algorithm>
#include <cstddef>

#include "platform/window/gl_shaders.h"
#include "platform/window/utf8.h"

namespace fintide {

namespace {
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

UiPainter::~UiPainter() {
    if (m_vbo) {
        glDeleteBuffers(1, &m_vbo);
    }
    if (m_vao) {
        glDeleteVertexArrays(1, &m_vao);
    }
}

bool UiPainter::init() {
    if (!m_program.build("ui", shaders::ui_vertex, shaders::ui_fragment)) {
        return false;
    }
    m_font.load(kFontPath);  // without it, shapes still draw
    glGenVertexArrays(1, &m_vao);
    glGenBuffers(1, &m_vbo);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    const auto stride = GLsizei(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, x));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, lx));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, hw));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, u));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, r));
    glBindVertexArray(0);
    return true;
}

void UiPainter::begin(int width, int height) {
    m_width = std::max(width, 1);
    m_height = std::max(height, 1);
    m_vertices.clear();
}

void UiPainter::quad(float x, float y, float w, float h, float hw, float hh, float radius,
                     float mode, float u0, float v0, float u1, float v1, glm::vec4 c, float lx0,
                     float ly0) {
    auto vertex = [&](float fx, float fy) {
        return Vertex{x + fx * w, y + fy * h, lx0 + fx * w,        ly0 + fy * h,        hw,  hh,
                      radius,     mode,       u0 + fx * (u1 - u0), v0 + fy * (v1 - v0), c.r, c.g,
                      c.b,        c.a};
    };
    const Vertex a = vertex(0, 0), b = vertex(1, 0), d = vertex(1, 1), e = vertex(0, 1);
    m_vertices.insert(m_vertices.end(), {a, b, d, a, d, e});
}

void UiPainter::rect(float x, float y, float w, float h, float radius, glm::vec4 color) {
    if (w <= 0 || h <= 0 || color.a <= 0.0f) {
        return;
    }
    radius = std::min({radius, w * 0.5f, h * 0.5f});
    // One pixel of margin so the edge's smoothing is not cut off.
    quad(x - 1, y - 1, w + 2, h + 2, w * 0.5f, h * 0.5f, radius, 0, 0, 0, 0, 0, color,
         -w * 0.5f - 1, -h * 0.5f - 1);
}

void UiPainter::ring(float cx, float cy, float radius, float thickness, glm::vec4 color) {
    const float outer = radius + thickness + 1;
    quad(cx - outer, cy - outer, outer * 2, outer * 2, thickness * 0.5f, 0, radius, 2, 0, 0, 0, 0,
         color, -outer, -outer);
}

void UiPainter::vignette(int width, int height, glm::vec4 color) {
    const float w = float(width), h = float(height);
    quad(0, 0, w, h, w * 0.5f, h * 0.5f, 0, 3, 0, 0, 0, 0, color, -w * 0.5f, -h * 0.5f);
}

float UiPainter::text(std::string_view utf8, float x, float baseline, float size, glm::vec4 color) {
    const float k = size / FontAtlas::kBakeSize;
    float pen = x;
    char32_t previous = 0;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const char32_t cp = next_code_point(utf8, pos);
        if (previous) {
            pen += m_font.kerning(previous, cp) * k;
        }
        const FontAtlas::Glyph& g = m_font.glyph(cp);
        if (g.has_quad) {
            quad(pen + g.x0 * k, baseline + g.y0 * k, (g.x1 - g.x0) * k, (g.y1 - g.y0) * k, 0, 0, 0,
                 1, g.u0, g.v0, g.u1, g.v1, color, 0, 0);
        }
        pen += g.advance * k;
        previous = cp;
    }
    return pen - x;
}

void UiPainter::end() {
    if (m_vertices.empty()) {
        return;
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    m_program.use();
    glUniform2f(m_program.uniform("u_screen"), float(m_width), float(m_height));
    glUniform1i(m_program.uniform("u_atlas"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_font.texture());
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_vertices.size() * sizeof(Vertex)), m_vertices.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(m_vertices.size()));
    glBindVertexArray(0);
    m_vertices.clear();
}

}  // namespace fintide
