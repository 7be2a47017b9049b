#include <optional>
#include <utility>
#include <vector>

#include "match/RoomMultiplayerMenu.h"
#include "match/leader_board.h"
#include "match/player_board.h"
#include "match/room_properties.h"
#include "match/room_screens.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_presets.h"

namespace fintide {

namespace {
constexpr const char* kFreeForAllJoin = "battle";  // what a JOIN announces in the kill feed

// Over the pause window's buttons while the player only watches: what JOIN or a team does.
std::string join_hint(bool teams, int language) {
    static const char* const kJoin[4] = {"YOU ARE WATCHING: PRESS JOIN TO PLAY",
                                         "ВЫ ЗРИТЕЛЬ: НАЖМИТЕ ПРИСОЕДИНИТЬСЯ, ЧТОБЫ ИГРАТЬ",
                                         "ESTÁS MIRANDO: PULSA UNIRSE PARA JUGAR",
                                         "VOCÊ ESTÁ ASSISTINDO: TOQUE JUNTE-SE PARA JOGAR"};
    static const char* const kTeam[4] = {
        "YOU ARE WATCHING: PICK A TEAM TO PLAY", "ВЫ ЗРИТЕЛЬ: ВЫБЕРИТЕ КОМАНДУ, ЧТОБЫ ИГРАТЬ",
        "ESTÁS MIRANDO: ELIGE UN EQUIPO PARA JUGAR", "VOCÊ ESTÁ ASSISTINDO: ESCOLHA UM TIME"};
    const int i = language >= 0 && language < 4 ? language : 0;
    return teams ? kTeam[i] : kJoin[i];
}

// A caption centred over a part of the player list.
void draw_list_heading(Gui& gui, const Color4& color, const std::string& caption) {
    gui.begin_horizontal();
    gui.flexible_space();
    gui.set_color(color);
    gui.label(caption);
    gui.flexible_space();
    gui.end_horizontal();
}

// What the window's buttons asked for. It is acted on after the layout: joining changes what
// the rest of the window reads.
struct PauseChoice {
    std::optional<std::pair<std::string, std::string>> join;  // the team, and the feed's word
    bool leave = false;
};

// The spectator's hint over the column of buttons: the teams or JOIN, then RESUME, LEAVE ROOM
// and PLAYER LIST.
PauseChoice draw_pause_buttons(RoomMultiplayerMenu& room, Gui& gui) {
    const auto lang = std::size_t(room.language());
    const std::string style = room.guiSKin1.empty() ? "button" : room.guiSKin1;
    const std::string own_team = room.local_team();
    const bool has_avatar = static_cast<bool>(room.Player);
    const bool team_match = room.gameMode == kTeamMatch;

    // A spectator is told how to get into the game.
    if (!has_avatar && own_team == kSpectators && !room.roundEnded) {
        gui.set_color(kYellow);
        gui.label(join_hint(team_match, int(lang)));
        gui.set_color(kWhite);
    } else {
        gui.space(10);
    }
    gui.begin_horizontal();
    gui.set_color(kWhite);
    gui.space(205);
    gui.begin_vertical();
    PauseChoice choice;
    if (team_match) {
        for (const AllTeams* team : {&room.team_1, &room.team_2}) {
            gui.set_enabled(own_team != team->teamName && (has_avatar || own_team == kSpectators) &&
                            !room.roundEnded);
            if (gui.button(team->teamName, style, fixed_size(250, 25))) {
                choice.join = {team->teamName, team->teamName};
            }
        }
    } else {
        gui.set_enabled(!has_avatar && own_team == kSpectators);
        if (gui.button(room.polePrekladu7[lang], style, fixed_size(200, 35))) {
            choice.join = {room.team_1.teamName, kFreeForAllJoin};
        }
    }
    gui.set_enabled(true);
    if (has_avatar && gui.button(room.polePrekladu6[lang], style, fixed_size(200, 35))) {
        room.isPaused = false;
    }
    if (gui.button(room.polePrekladu3[lang], style, fixed_size(200, 35))) {
        choice.leave = true;
    }
    // The green tint on the button, its caption white: green on green could not be read.
    gui.set_background_color({0, 20, 0, 0.6f});
    if (gui.button(room.polePrekladu4[lang], style, fixed_size(200, 35))) {
        room.playerList = true;
    }
    gui.set_background_color(kWhite);
    gui.end_vertical();
    gui.end_horizontal();
    return choice;
}

// The players under their team's heading (or all of them in a free-for-all), the spectators
// below.
void draw_player_list(const RoomMultiplayerMenu& room, Gui& gui, const Network& net) {
    const std::vector<NetworkPlayer>& players = room.allPlayers;
    const bool team_match = room.gameMode == kTeamMatch;
    // The window's usual columns, wider where a long match's texts need it.
    std::vector<const NetworkPlayer*> listed;
    for (const NetworkPlayer& p : players) {
        if (team_of(p).value_or("") != kSpectators) {
            listed.push_back(&p);
        }
    }
    const BoardColumns columns = team_match
                                     ? measure_board(gui, listed, {"KILLS: ", true, 150, 115, 115})
                                     : measure_board(gui, listed, {"SCORE: ", false, 150, 115});
    gui.set_color({1, 1, 1, 0.8f});
    if (team_match) {
        for (const auto& [team, color] : {std::pair{&room.team_1, room.team_1_Color},
                                          std::pair{&room.team_2, room.team_2_Color}}) {
            draw_list_heading(gui, color, team->teamName);
            for (const NetworkPlayer& p : players) {
                if (team_of(p) == team->teamName) {
                    draw_player_row(gui, net, p, columns);
                }
            }
        }
    } else {
        draw_list_heading(gui, kGreen, "ALL PLAYERS");
        for (const NetworkPlayer& p : players) {
            if (team_of(p).value_or("") != kSpectators) {
                draw_player_row(gui, net, p, columns);
            }
        }
    }
    draw_list_heading(gui, kGreen, "- SPECTATORS -");
    for (const NetworkPlayer& p : players) {
        if (team_of(p).value_or("") == kSpectators) {
            draw_spectator_row(gui, net, p);
        }
    }
}
}  // namespace

void draw_pause_window(RoomMultiplayerMenu& room, Gui& gui, const Network& net) {
    gui.focus_window(0);
    const PauseChoice choice = draw_pause_buttons(room, gui);
    gui.space(10);
    gui.space(5);
    gui.set_color(kWhite);

    const Vec2 scrolled =
        gui.begin_scroll_view({room.scroll3.x, room.scroll3.y}, shrinking_list(580, 300));
    room.scroll3 = {scrolled.x, scrolled.y, 0.0f};
    if (room.playerList) {
        draw_player_list(room, gui, net);
    }
    gui.end_scroll_view();

    if (choice.join) {
        room.JoinTeam(choice.join->first, choice.join->second);
    }
    if (choice.leave) {
        room.LeaveRoom();
    }
}

}  // namespace fintide
