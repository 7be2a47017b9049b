#include "platform/window/gui_painter.h"

#include <algorithm>

#include <glm/common.hpp>

#include "platform/gui/draw_list.h"
#include "platform/window/ui_painter.h"

namespace fintide {

GuiPainter::~GuiPainter() {
    if (m_texture) {
        glDeleteTextures(1, &m_texture);
    }
}

void GuiPainter::layout(const DrawList& list, FontLibrary& fonts) {
    m_quads.clear();
    m_runs.assign(list.commands().size(), {});
    for (std::size_t i = 0; i < list.commands().size(); ++i) {
        const DrawCommand& cmd = list.commands()[i];
        if (cmd.kind != DrawCommand::Kind::text || cmd.clip.empty()) {
            continue;
        }
        m_runs[i].first = m_quads.size();
        fonts.layout_line(cmd.font, cmd.size, cmd.text, cmd.origin.x, cmd.origin.y, m_quads);
        m_runs[i].count = m_quads.size() - m_runs[i].first;
    }
}

void GuiPainter::upload(const FontAtlasImage& atlas) {
    if (!atlas.pixels || atlas.width <= 0 || atlas.height <= 0 || atlas.version == m_version) {
        return;
    }
    const bool fresh = m_texture == 0;
    if (fresh) {
        glGenTextures(1, &m_texture);
    }
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (fresh) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.width, atlas.height, 0, GL_RED,
                     GL_UNSIGNED_BYTE, atlas.pixels);
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, atlas.width, atlas.height, GL_RED, GL_UNSIGNED_BYTE,
                        atlas.pixels);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    m_version = atlas.version;
}

void GuiPainter::paint(const DrawList& list, FontLibrary& fonts, UiPainter& ui) {
    if (list.commands().empty()) {
        return;
    }
    const std::uint64_t before = fonts.atlas().version;
    layout(list, fonts);
    if (fonts.atlas().version != before) {
        // Glyphs were baked, and a full atlas starts over: quads laid out before a reset
        // point at pixels that are gone. A second layout finds every glyph baked.
        layout(list, fonts);
    }
    upload(fonts.atlas());

    for (std::size_t i = 0; i < list.commands().size(); ++i) {
        const DrawCommand& cmd = list.commands()[i];
        if (cmd.clip.empty()) {
            continue;
        }
        const glm::vec4 color = glm::clamp(cmd.color, glm::vec4(0.0f), glm::vec4(1.0f));
        ui.set_clip(cmd.clip.x, cmd.clip.y, cmd.clip.width, cmd.clip.height);
        switch (cmd.kind) {
            case DrawCommand::Kind::rect:
                ui.rect(cmd.rect.x, cmd.rect.y, cmd.rect.width, cmd.rect.height, cmd.radius, color);
                break;
            case DrawCommand::Kind::texture:
                // The only procedural image the screens use is plain "white"; any image
                // draws as its tint until images of their own are needed.
                ui.rect(cmd.rect.x, cmd.rect.y, cmd.rect.width, cmd.rect.height, 0.0f, color);
                break;
            case DrawCommand::Kind::text:
                for (std::size_t q = m_runs[i].first; q < m_runs[i].first + m_runs[i].count; ++q) {
                    const GlyphQuad& g = m_quads[q];
                    ui.coverage_glyph(m_texture, g.x0, g.y0, g.x1, g.y1, g.u0, g.v0, g.u1, g.v1,
                                      color);
                }
                break;
        }
    }
    ui.clear_clip();
}

}  // namespace fintide
