#pragma once

#include <span>
#include <string>

#include "platform/gui/draw_list.h"
#include "platform/gui/screen_layout.h"

namespace fintide {

class Gui;
class Network;
class RoomMultiplayerMenu;

constexpr float kLoadFadePerSecond = 15.0f;  // the fade's opacity gained per second

// The room session's screens, drawn from its fields; a press acts through the session.
// The heads-up display: scoreboard, round clock, team scores or the leader, pause button,
// the round's result, the fade before a load, and the pause window while paused.
void draw_room_hud(RoomMultiplayerMenu& room, Gui& gui, const Network& net, float frame_seconds);
// The pause window: the team or join buttons, resume, leave, and the player list.
void draw_pause_window(RoomMultiplayerMenu& room, Gui& gui, const Network& net);
// The pause window's place on a screen of `screen` pixels: centred, 600 × 500 where there is
// room, ending above each touch control of `controls` (screen pixels) it would reach, and
// never shorter than its buttons over a short list, nor reaching up into the HUD's top row.
Rect pause_window_rect(Vec2 screen, std::span<const ScreenRect> controls);
// The same, clear of the touch controls on the room's screen now (the stick, ATTACK, the
// pet's riding buttons and food bar).
Rect pause_window_rect(const RoomMultiplayerMenu& room, Vec2 screen);
// While the pause window is open, every HUD panel it would lie over is hidden: the window is
// translucent, and a board, feed or crosshair seen through its buttons reads as part of it.
// True for a `panel` (screen pixels) that is to be hidden now.
bool under_pause_window(const RoomMultiplayerMenu& room, Vec2 screen, const Rect& panel);

}  // namespace fintide
