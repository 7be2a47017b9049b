#include <algorithm>
#include <cmath>
#include <vector>

#include "match/RoomMultiplayerMenu.h"
#include "match/leader_board.h"
#include "match/player_board.h"
#include "match/room_properties.h"
#include "match/room_screens.h"
#include "match/round_clock.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_presets.h"
#include "platform/gui/widget_input.h"

namespace fintide {

namespace {
const Color kHalfWhite{1, 1, 1, 0.7f};
constexpr float kBoardLeft = 10, kBoardWidth = 270;       // the scoreboard's column
constexpr float kScoreBoxTop = 41, kScoreBoxHeight = 48;  // the team scores' row
}  // namespace

Rect pause_window_rect(Vec2 screen, std::span<const ScreenRect> controls) {
    constexpr float kWidth = 600, kHeight = 500;
    constexpr float kGap = 8;  // between the window and a control under it
    // JOIN or the teams, RESUME, LEAVE, the player list's button and a few rows of the list.
    constexpr float kShortest = 300;
    constexpr float kTopmost = kScoreBoxTop + kScoreBoxHeight + 1;  // below the clock's row
    Rect r{std::floor(std::floor(screen.x) / 2) - kWidth / 2,
           std::floor(std::floor(screen.y) / 2) - 210, kWidth, kHeight};
    float bottom = r.bottom();
    for (const ScreenRect& c : controls) {
        if (!r.intersect({c.x, c.y, c.w, c.h}).empty()) {
            bottom = std::min(bottom, std::floor(c.y - kGap));
        }
    }
    r.y = std::min(r.y, std::max(kTopmost, bottom - kShortest));
    r.height = std::max(bottom - r.y, kShortest);
    return r;
}

Rect pause_window_rect(const RoomMultiplayerMenu& room, Vec2 screen) {
    const std::vector<ScreenRect> controls =
        touch_control_rects(room.engine(), int(screen.x), int(screen.y));
    return pause_window_rect(screen, controls);
}

bool under_pause_window(const RoomMultiplayerMenu& room, Vec2 screen, const Rect& panel) {
    return room.isPaused && !pause_window_rect(room, screen).intersect(panel).empty();
}

void draw_room_hud(RoomMultiplayerMenu& room, Gui& gui, const Network& net, float frame_seconds) {
    const Vec2 screen = gui.screen_size();
    const float width = std::floor(screen.x);
    const float height = std::floor(screen.y);
    const auto lang = std::size_t(room.language());
    const bool team_match = room.gameMode == kTeamMatch;

    // The scoreboard at the left, wider than its usual width when its texts need it; on a
    // screen too narrow for it beside TEAM A's score box, or beside the leader line, it starts
    // below that.
    std::vector<const NetworkPlayer*> listed;
    for (const NetworkPlayer& p : room.allPlayers) {
        if (team_of(p).value_or("") != kSpectators) {
            listed.push_back(&p);
        }
    }
    const BoardColumns columns = measure_board(gui, listed, {});
    const float board_width = std::max(kBoardWidth, fintide::board_width(gui, columns));
    const Rect leader{std::floor(width / 2) - 150, 80, 300, 30};
    const float beside_left = team_match ? std::floor(width / 3) - 100 : leader.x;
    const float beside_bottom = team_match ? kScoreBoxTop + kScoreBoxHeight : leader.bottom();
    const bool beside = beside_left - 4 >= kBoardLeft + board_width;
    const float board_top = beside ? 0.0f : beside_bottom + 4;
    const Rect board{kBoardLeft, board_top, board_width, 500};
    if (!under_pause_window(room, screen, board)) {
        gui.begin_area(board);
        for (const NetworkPlayer* p : listed) {
            draw_player_row(gui, net, *p, columns);
        }
        gui.end_area();
    }
    gui.set_color(kHalfWhite);

    if (room.isPaused) {
        gui.set_color(kHalfWhite);
        gui.window(0, pause_window_rect(room, screen),
                   [&](int) { draw_pause_window(room, gui, net); });
    }

    gui.set_color(kWhite);
    gui.box({std::floor(width / 2) - 50, 45, 100, 30}, clock_text(room.currentRoundTime));
    gui.set_color(kHalfWhite);

    if (team_match) {
        const AllTeams* teams[] = {&room.team_1, &room.team_2};
        const Color4 colours[] = {room.team_1_Color, room.team_2_Color};
        const int scores[] = {room.team1Score, room.team2Score};
        const float xs[] = {std::floor(width / 3) - 100, width - std::floor(width / 3) - 100};
        // On a narrow screen the boxes would reach under the clock: they stop short of it.
        const float clock_left = std::floor(width / 2) - 50, clock_right = clock_left + 100;
        for (int i = 0; i < 2; ++i) {
            float left = xs[i], right = xs[i] + 200;
            if (i == 0) {
                right = std::min(right, clock_left - 6);
            } else {
                left = std::max(left, clock_right + 6);
            }
            // As tall as its text needs and its margins around it, so nothing is cut.
            gui.begin_area({left - 4, kScoreBoxTop, right - left + 8, kScoreBoxHeight});
            gui.begin_horizontal("box", fixed_width(right - left));
            gui.set_color(colours[i]);
            gui.label(teams[i]->teamName + ":");
            gui.space(5);
            gui.set_color(kWhite);
            gui.label(std::to_string(scores[i]));
            gui.end_horizontal();
            gui.end_area();
        }
    } else if (!under_pause_window(room, screen, leader)) {
        gui.set_color(kWhite);
        gui.box(leader, room.polePrekladu2[lang] + room.leadingPlayer);
    }

    gui.begin_area({width - 170, 20, 200, 43});  // the button and its margins
    const std::string button_style = room.guiSKin1.empty() ? "button" : room.guiSKin1;
    if (gui.button(room.polePrekladu1[lang], button_style, fixed_size(150, 35))) {
        room.isPaused = !room.isPaused;
    }
    gui.end_area();

    gui.set_color(kWhite);
    if (room.roundEnded) {
        gui.box({std::floor(width / 2) - 200, std::floor(height / 2) - 100, 400, 30},
                room.finalText);
    }
    if (room.fadeDir == 1) {
        room.fadeValue =
            std::clamp(room.fadeValue + frame_seconds * kLoadFadePerSecond, 0.0f, 1.0f);
        gui.set_depth(-100);  // over the pause window and everything else of the pass
        gui.set_color({1, 1, 1, room.fadeValue});
        gui.texture({0, 0, width, height}, room.blackScreen);
        gui.set_color(kWhite);
        gui.label({std::floor(width / 2) - 75, std::floor(height / 2) - 15, 150, 30}, "Loading...");
        gui.set_depth(0);
    }
}

}  // namespace fintide
