#include "platform/window/ui_painter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "platform/window/gl_shaders.h"

namespace fintide {

namespace {
// The fragment shader's cases, carried in each vertex.
constexpr float kRect = 0, kGlyph = 1, kLayered = 2, kVignette = 3, kShadowedGlyph = 4;
constexpr float kSolid = -1.0e6f;  // a layer's inner bound that fills to the middle
}  // namespace

UiPainter::~UiPainter() {
    if (m_glyphs) {
        glDeleteTextures(1, &m_glyphs);
    }
    if (m_vbo) {
        glDeleteBuffers(1, &m_vbo);
    }
    if (m_vao) {
        glDeleteVertexArrays(1, &m_vao);
    }
}

void UiPainter::start() {
    for (int kind = 0; kind < kKinds; ++kind) {
        m_programs[kind].start("ui", shaders::ui_vertex, shaders::ui_fragment,
                               "#define KIND " + std::to_string(kind) + "\n");
    }
    glGenTextures(1, &m_glyphs);
    glBindTexture(GL_TEXTURE_2D, m_glyphs);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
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
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, top_lo));
    glEnableVertexAttribArray(6);
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, ur));
    glBindVertexArray(0);
}

bool UiPainter::finish() {
    bool ok = true;
    for (GlProgram& program : m_programs) {
        ok = program.finish() && ok;
    }
    return ok;
}

void UiPainter::begin(int width, int height) {
    m_width = std::max(width, 1);
    m_height = std::max(height, 1);
    m_vertices.clear();
    m_batches.clear();
    m_clip = {};
}

// Needs the height from begin(), because glScissor counts y from the bottom. Edges round outwards
// so that partly covered pixels survive. At height 600, a clip at (10.4, 20.6) of 30 by 40 becomes
// x 10, y 539, 31 wide and 41 high.
void UiPainter::set_clip(float x, float y, float w, float h) {
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const int x1 = int(std::ceil(x + std::max(w, 0.0f))),
              y1 = int(std::ceil(y + std::max(h, 0.0f)));
    m_clip = {true, x0, m_height - y1, x1 - x0, y1 - y0};
}

void UiPainter::clear_clip() {
    m_clip = {};
}

void UiPainter::quad(float x, float y, float w, float h, float hw, float hh, float radius,
                     float mode, float u0, float v0, float u1, float v1, glm::vec4 c, float lx0,
                     float ly0, const UiLayers& layers) {
    const glm::vec4 u = layers.under;
    auto vertex = [&](float fx, float fy) {
        return Vertex{
            x + fx * w,    y + fy * h,          lx0 + fx * w,        ly0 + fy * h, hw,  hh,  radius,
            mode,          u0 + fx * (u1 - u0), v0 + fy * (v1 - v0), c.r,          c.g, c.b, c.a,
            layers.top_lo, layers.top_hi,       layers.under_grow,   u.r,          u.g, u.b, u.a};
    };
    const int kind = int(mode);
    if (m_batches.empty() || !(m_batches.back().clip == m_clip) || m_batches.back().kind != kind) {
        if (!m_batches.empty() && m_batches.back().first == m_vertices.size()) {
            m_batches.back().clip = m_clip;  // nothing drawn with the last one
            m_batches.back().kind = kind;
        } else {
            m_batches.push_back({m_vertices.size(), m_clip, kind});
        }
    }
    const Vertex a = vertex(0, 0), b = vertex(1, 0), d = vertex(1, 1), e = vertex(0, 1);
    m_vertices.insert(m_vertices.end(), {a, b, d, a, d, e});
}

void UiPainter::rect(float x, float y, float w, float h, float radius, glm::vec4 color) {
    if (w <= 0 || h <= 0 || color.a <= 0.0f) {
        return;
    }
    // A radius beyond half the shorter side would make corners overlap: 50 on a 100 by 20 box
    // becomes 10.
    radius = std::min({radius, w * 0.5f, h * 0.5f});
    // One pixel of margin so the edge's smoothing is not cut off.
    quad(x - 1, y - 1, w + 2, h + 2, w * 0.5f, h * 0.5f, radius, kRect, 0, 0, 0, 0, color,
         -w * 0.5f - 1, -h * 0.5f - 1);
}

void UiPainter::outlined_rect(float x, float y, float w, float h, float radius, glm::vec4 color,
                              float edge_width, glm::vec4 edge) {
    if (w <= 0 || h <= 0 || (color.a <= 0.0f && edge.a <= 0.0f)) {
        return;
    }
    radius = std::min({radius, w * 0.5f, h * 0.5f});
    edge_width = std::max(edge_width, 0.0f);
    const float m = edge_width + 1;  // and a pixel for the edge's smoothing
    quad(x - m, y - m, w + 2 * m, h + 2 * m, w * 0.5f, h * 0.5f, radius, kLayered, 0, 0, 0, 0,
         color, -w * 0.5f - m, -h * 0.5f - m, {kSolid, 0.0f, edge_width, edge});
}

void UiPainter::ring(float cx, float cy, float radius, float thickness, glm::vec4 color,
                     glm::vec4 fill) {
    if (radius <= 0 || (color.a <= 0.0f && fill.a <= 0.0f)) {
        return;
    }
    const float half = std::max(thickness, 0.0f) * 0.5f;
    const float outer = radius + half + 1;
    quad(cx - outer, cy - outer, outer * 2, outer * 2, radius, radius, radius, kLayered, 0, 0, 0, 0,
         color, -outer, -outer, {-half, half, 0.0f, fill});
}

void UiPainter::vignette(int width, int height, glm::vec4 color) {
    const float w = float(width), h = float(height);
    quad(0, 0, w, h, w * 0.5f, h * 0.5f, 0, kVignette, 0, 0, 0, 0, color, -w * 0.5f, -h * 0.5f);
}

// Returns the advance even for a fully transparent colour, so the caller's layout does not depend
// on visibility. m_quads is scratch space, kept as a member to reuse its memory.
float UiPainter::text(FontLibrary& fonts, Font font, float size, std::string_view utf8, float x,
                      float baseline, glm::vec4 color) {
    m_quads.clear();
    const float advance = fonts.layout_line(font, size, utf8, x, baseline, m_quads);
    if (color.a > 0.0f) {
        for (const GlyphQuad& g : m_quads) {
            quad(g.x0, g.y0, g.x1 - g.x0, g.y1 - g.y0, 0, 0, 0, kGlyph, g.u0, g.v0, g.u1, g.v1,
                 color, 0, 0);
        }
    }
    return advance;
}

float UiPainter::shadowed_text(FontLibrary& fonts, Font font, float size, std::string_view utf8,
                               float x, float baseline, glm::vec4 color, glm::vec4 shadow,
                               float offset) {
    // The shadow is read from the atlas that far up and left of each pixel: no further than
    // the blank margin round every glyph.
    offset = std::clamp(offset, 0.0f, float(FontLibrary::glyph_margin(size) - 1));
    if (shadow.a <= 0.0f || offset <= 0.0f) {
        return text(fonts, font, size, utf8, x, baseline, color);
    }
    m_quads.clear();
    const float advance = fonts.layout_line(font, size, utf8, x, baseline, m_quads);
    if (color.a > 0.0f) {
        for (const GlyphQuad& g : m_quads) {
            const float w = g.x1 - g.x0, h = g.y1 - g.y0;
            // Texture coordinates a pixel spans, across and down.
            const float du = (g.u1 - g.u0) / w * offset, dv = (g.v1 - g.v0) / h * offset;
            quad(g.x0, g.y0, w + offset, h + offset, 0, 0, 0, kShadowedGlyph, g.u0, g.v0, g.u1 + du,
                 g.v1 + dv, color, 0, 0, {du, dv, 0.0f, shadow});
        }
    }
    return advance;
}

void UiPainter::upload_glyphs(const FontAtlasImage& atlas) {
    // Both pointer and version must match to skip the upload: a changed version means new glyphs
    // in the same buffer, and a changed pointer means another buffer.
    if (!m_glyphs || !atlas.pixels || atlas.width <= 0 || atlas.height <= 0 ||
        (atlas.pixels == m_glyph_pixels && atlas.version == m_glyph_version)) {
        return;
    }
    glBindTexture(GL_TEXTURE_2D, m_glyphs);
    // Rows are packed single bytes, while GL's default assumes rows padded to four. A width of 510
    // would be read as 512 and slant the image.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (atlas.width != m_glyph_width || atlas.height != m_glyph_height) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.width, atlas.height, 0, GL_RED,
                     GL_UNSIGNED_BYTE, atlas.pixels);
        m_glyph_width = atlas.width;
        m_glyph_height = atlas.height;
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, atlas.width, atlas.height, GL_RED, GL_UNSIGNED_BYTE,
                        atlas.pixels);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    m_glyph_pixels = atlas.pixels;
    m_glyph_version = atlas.version;
}

void UiPainter::end() {
    if (m_vertices.empty()) {
        return;
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (GlProgram& program : m_programs) {
        program.use();
        glUniform2f(program.uniform("u_screen"), float(m_width), float(m_height));
        glUniform1i(program.uniform("u_atlas"), 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_glyphs);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_vertices.size() * sizeof(Vertex)), m_vertices.data(),
                 GL_STREAM_DRAW);
    for (std::size_t i = 0; i < m_batches.size(); ++i) {
        const Batch& batch = m_batches[i];
        const std::size_t end =
            i + 1 < m_batches.size() ? m_batches[i + 1].first : m_vertices.size();
        if (end == batch.first) {
            continue;
        }
        if (batch.clip.on) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(batch.clip.x, batch.clip.y, std::max(batch.clip.w, 0),
                      std::max(batch.clip.h, 0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        m_programs[batch.kind].use();
        glDrawArrays(GL_TRIANGLES, GLint(batch.first), GLsizei(end - batch.first));
    }
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    m_vertices.clear();
    m_batches.clear();
}

}  // namespace fintide
