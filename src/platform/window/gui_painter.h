#pragma once

namespace fintide {

class DrawList;
class FontLibrary;
class UiPainter;

// Draws the immediate-mode GUI's draw list through the UI painter: rects and textures as
// quads, text from `fonts` (the library the list was laid out with). Each command keeps to its
// clip rect. Call between ui.begin() and ui.upload_glyphs(); the commands draw after what ui
// already holds.
void paint_gui(const DrawList& list, FontLibrary& fonts, UiPainter& ui);

}  // namespace fintide
