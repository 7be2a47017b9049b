#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/gui/font.h"

namespace fintide {

using Vec2 = glm::vec2;
using Color = glm::vec4;  // straight (not premultiplied) RGBA; GUI tints may exceed 1

// A screen rectangle in pixels, origin at the top left, y down.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    float right() const { return x + width; }
    float bottom() const { return y + height; }
    bool empty() const { return width <= 0 || height <= 0; }
    bool contains(Vec2 p) const { return p.x >= x && p.x < right() && p.y >= y && p.y < bottom(); }
    Rect intersect(const Rect& o) const;
    bool operator==(const Rect&) const = default;
};

// One thing to draw. Every command draws only inside its `clip` rectangle (a scissor).
struct DrawCommand {
    enum class Kind : std::uint8_t {
        rect,     // `rect` filled with `color`, corners rounded by `radius` pixels
        text,     // one line of `text` from the pen at `origin` (x, baseline), font and size
        texture,  // the procedural image `texture` stretched over `rect`, multiplied by `color`
    };
    Kind kind = Kind::rect;
    Rect rect;  // text: the line's box (left, top, advance, line height), for culling
    Rect clip;
    Color color{1.0f};  // clamp to [0, 1] when drawing
    float radius = 0.0f;
    std::string text;     // UTF-8, no line breaks
    Font font;            // a face of Gui::fonts()
    float size = 0.0f;    // pixels per em
    Vec2 origin{0.0f};    // whole pixels
    std::string texture;  // a procedural image's name
    // What it belongs to: the GUI depth and the layer (0 plain controls, windows above).
    int depth = 0;
    int layer = 0;
};

// The GUI's output for one pass, in drawing order (back to front): sorted by GUI depth (larger
// depth first, so a smaller depth is on top), then windows above plain controls (a window
// brought to the front last), then call order.
//
// Drawing it (a window back end, after Engine::step returns):
//   1. For each text command, call Gui::fonts().layout_line(cmd.font, cmd.size, cmd.text,
//      cmd.origin.x, cmd.origin.y, quads) to get its glyph quads.
//   2. If Gui::fonts().atlas().version changed since the last upload, upload the atlas as a
//      one-channel texture (coverage in the red channel, linear filtering).
//   3. Draw the commands in order with alpha blending over the scene, pixels y down from the top
//      left, each with its clip rect as a scissor: rects as (rounded) quads, text quads sampling
//      the atlas coverage times the command's colour, textures by name times the colour.
// Headless, nobody draws it; tests read it.
class DrawList {
public:
    void clear() { m_commands.clear(); }
    void push(DrawCommand command) { m_commands.push_back(std::move(command)); }
    const std::vector<DrawCommand>& commands() const { return m_commands; }
    std::vector<DrawCommand>& commands() { return m_commands; }

private:
    std::vector<DrawCommand> m_commands;
};

}  // namespace fintide
