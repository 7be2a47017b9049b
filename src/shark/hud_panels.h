#pragma once

#include <array>
#include <cstddef>

#include "platform/core/ref.h"

namespace fintide {

// The shark's screens, as zralok holds them: pauseObj [0] pause panel, [1] and [3] the in-game
// overlays, [2] game-over panel; ovladani the two on-screen control groups.
constexpr std::size_t kPausePanel = 0;
constexpr std::size_t kGameOverPanel = 2;

// Shows or hides `object` when it is set.
void set_shown(const ObjectRef& object, bool shown);
// Puts panel `panel` of `panels` up in place of overlay [3], or takes it down again.
void show_panel(const std::array<ObjectRef, 4>& panels, std::size_t panel, bool shown);
// Shows or hides what a player plays with: overlay [1] and the controls.
void show_play_controls(const std::array<ObjectRef, 4>& panels,
                        const std::array<ObjectRef, 2>& controls, bool shown);

}  // namespace fintide
