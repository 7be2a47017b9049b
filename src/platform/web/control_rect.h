#pragma once

#include <optional>
#include <string>

#include "platform/gui/screen_layout.h"

namespace fintide {

class CanvasWindow;
class Engine;

// Where a control the player can press is on the page, in the canvas's CSS pixels (what a
// tap's coordinates are in): a widget that takes the pointer (button, slider, toggle) by its
// object's name, else a control of the immediate-mode GUI's last pass by its caption. Nothing while
// it is hidden, disabled or out of view. The page's tests tap by it, so they hold at any size and
// pixel ratio.
std::optional<ScreenRect> control_rect(Engine& engine, const CanvasWindow& window,
                                       const std::string& name);

}  // namespace fintide
