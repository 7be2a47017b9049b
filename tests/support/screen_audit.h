#pragma once

#include <string>
#include <vector>

namespace fintide {
class Engine;
}

namespace fintide::test {

// What is wrong with the picture of the last frame, from the layout of the immediate-mode GUI
// (its controls and the draw list) and of the widget kit at the renderer's screen size: a
// control, widget or text outside the screen, a text or control cut by the area, window or
// scroll view it sits in, two texts drawn over each other, two panels (boxes, buttons,
// windows) of one layer covering part of each other, a text or panel of a lower layer under a
// window (windows are translucent), a text under a panel of a depth in front of it, a
// widget's text under a GUI panel, and a touch control (stick, button) off the screen or under
// a window. One line per fault, naming the texts; empty when the screen is clean.
std::vector<std::string> audit_screen(Engine& engine);

}  // namespace fintide::test
