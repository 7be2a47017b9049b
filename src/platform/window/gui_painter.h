#pragma once

#include <cstdint>
#include <vector>

#include <epoxy/gl.h>

#include "platform/gui/font.h"

namespace fintide {

class DrawList;
class UiPainter;

// Draws the immediate-mode GUI's draw list through the UI painter: rects and textures as
// quads, text from the GUI's own glyph atlas, which is uploaded again only when it changed.
// Each command keeps to its clip rect. Needs the GL context; main thread only.
class GuiPainter {
public:
    GuiPainter() = default;
    ~GuiPainter();
    GuiPainter(const GuiPainter&) = delete;
    GuiPainter& operator=(const GuiPainter&) = delete;

    // Call between ui.begin() and ui.end(); the commands draw after what ui already holds.
    void paint(const DrawList& list, FontLibrary& fonts, UiPainter& ui);

private:
    // Glyph quads of the list's text commands, laid out before anything is drawn: laying
    // out may bake glyphs, and the atlas must be uploaded after the last bake.
    struct Run {
        std::size_t first = 0, count = 0;
    };
    void layout(const DrawList& list, FontLibrary& fonts);
    void upload(const FontAtlasImage& atlas);

    GLuint m_texture = 0;
    std::uint64_t m_version = 0;  // of the atlas in m_texture; 0: none yet
    std::vector<GlyphQuad> m_quads;
    std::vector<Run> m_runs;  // one per command
};

}  // namespace fintide
