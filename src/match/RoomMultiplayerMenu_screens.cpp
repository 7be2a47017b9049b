// The in-room screens of the room session: heads-up display, pause window, scoreboard, fade.
#include <fmt/format.h>

#include "match/RoomMultiplayerMenu.h"
#include "platform/core/engine.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_presets.h"

namespace fintide {

namespace {
const Color kHalfWhite{1, 1, 1, 0.7f};
constexpr float kBoardLeft = 10, kBoardWidth = 270;       // the scoreboard's column
constexpr float kScoreBoxTop = 41, kScoreBoxHeight = 48;  // the team scores' row

// The value of an int property, or nothing when absent or of another type.
std::optional<int> int_of(const NetworkPlayer& p, const char* key) {
    // The type is tested before the read, so a property that is absent or of another type gives
    // nothing. draw_player_row then leaves that label out instead of showing a 0.
    auto it = p.properties.find(key);
    if (it == p.properties.end() || it->second.type() != ValueType::int32) {
        return std::nullopt;
    }
    return it->second.as_int();
}

// Having no team is kept apart from being a spectator. A caller using value_or("") treats a player
// without the property as playing, while a comparison with a team's name matches neither team.
std::optional<std::string> team_of(const NetworkPlayer& p) {
    auto it = p.properties.find("TeamName");
    if (it == p.properties.end() || it->second.type() != ValueType::string) {
        return std::nullopt;
    }
    return it->second.as_string();
}
// The snapshot with the local player's own row as he is now. In a team match the snapshot is
// taken only while the pause window is open, so it still has him a spectator after he chose
// his team, and his row would be missing from the board.
std::vector<NetworkPlayer> with_own_row(std::vector<NetworkPlayer> players, const Network& net) {
    // Outside a room the list stays as it was, with no row added for the local player.
    if (!net.in_room()) {
        return players;
    }
    const PlayerRef me = net.local_player();
    for (NetworkPlayer& p : players) {
        if (p.is_local || p.ref == me) {
            // Only the properties are refreshed. The row keeps its place in the snapshot's order,
            // so a kill made since the last sort changes the number but not the position.
            p.properties = net.local_player_properties();
            return players;
        }
    }
    // The snapshot has no row for the local player at all, so one is built from the network's own
    // values and goes to the end, whatever its kills.
    NetworkPlayer own;
    own.ref = me;
    own.name = net.nickname();
    own.is_local = true;
    own.properties = net.local_player_properties();
    players.push_back(std::move(own));
    return players;
}
// Over the pause window's buttons while the player only watches: what JOIN or a team does.
std::string join_hint(bool teams, int language) {
    static const char* const kJoin[4] = {
        "YOU ARE WATCHING: PRESS JOIN TO PLAY", "ВЫ ЗРИТЕЛЬ: НАЖМИТЕ ПРИСОЕДИНИТЬСЯ, ЧТОБЫ ИГРАТЬ",
        "ESTÁS MIRANDO: PULSA UNIRSE PARA JUGAR", "VOCÊ ESTÁ ASSISTINDO: TOQUE JUNTE-SE PARA JOGAR"};
    static const char* const kTeam[4] = {
        "YOU ARE WATCHING: PICK A TEAM TO PLAY", "ВЫ ЗРИТЕЛЬ: ВЫБЕРИТЕ КОМАНДУ, ЧТОБЫ ИГРАТЬ",
        "ESTÁS MIRANDO: ELIGE UN EQUIPO PARA JUGAR", "VOCÊ ESTÁ ASSISTINDO: ESCOLHA UM TIME"};
    const int i = language >= 0 && language < 4 ? language : 0;
    return teams ? kTeam[i] : kJoin[i];
}
}  // namespace

// Draws one pass of the screens, and only once set-up has run in online mode. The null test here
// also covers the drawing methods below: they fetch the Gui without testing it, and
// draw_pause_window is reached only through draw_hud.
void RoomMultiplayerMenu::on_gui() {
    Gui* gui = engine().find_service<Gui>();
    if (!m_active || !gui) {
        return;
    }
    if (guiSkin) {
        gui->set_skin(guiSkin);
    }
    draw_hud();
}

// Draws one boxed row with the ping pushed to the right edge by the flexible space. With
// named_width it has a name column and a score column, plus deaths when asked for; without it,
// only name and ping, and the other two options have no effect. The row's colour stays set
// afterwards, so callers set their own before drawing something else.
void RoomMultiplayerMenu::draw_player_row(const NetworkPlayer& p, bool kills_and_deaths,
                                          bool named_width, const char* score_caption) {
    Gui& gui = engine().service<Gui>();
    gui.set_color(p.name == network().nickname() ? kYellow : kWhite);
    gui.begin_horizontal("box");
    if (named_width) {
        // The widths give way in the display's narrow list, so the ping stays inside it.
        LayoutOptions name = fixed_width(150);
        name.min_width = 90.0f;
        LayoutOptions score = fixed_width(115);
        score.min_width = 80.0f;
        gui.label(p.name, name);
        if (auto kills = int_of(p, "Kills")) {
            gui.label(fmt::format("{}{}", score_caption, *kills), score);
        }
        if (kills_and_deaths) {
            if (auto deaths = int_of(p, "Deaths")) {
                gui.label(fmt::format("DEATHS: {}", *deaths), fixed_width(115));
            }
        }
    } else {
        gui.label(p.name);
    }
    gui.flexible_space();
    if (auto ping = int_of(p, "Ping")) {
        gui.label(fmt::format("PING: {}", *ping));
    }
    gui.end_horizontal();
}

void RoomMultiplayerMenu::draw_hud() {
    Gui& gui = engine().service<Gui>();
    const Vec2 screen = gui.screen_size();
    const float width = std::floor(screen.x);
    const float height = std::floor(screen.y);
    const int lang = language();

    // The scoreboard at the left; on a screen too narrow for it beside TEAM A's score box it
    // starts below the box.
    const bool beside_score_box =
        gameMode != "TDM" || std::floor(width / 3) - 100 - 4 >= kBoardLeft + kBoardWidth;
    const float board_top = beside_score_box ? 0.0f : kScoreBoxTop + kScoreBoxHeight + 4;
    const std::vector<NetworkPlayer> players = with_own_row(allPlayers, network());
    gui.begin_area({kBoardLeft, board_top, kBoardWidth, 500});
    for (const NetworkPlayer& p : players) {
        if (team_of(p).value_or("") == kSpectators) {
            continue;
        }
        draw_player_row(p, false, true, "SCORE: ");
    }
    gui.end_area();
    gui.set_color(kHalfWhite);

    if (isPaused) {
        gui.set_color(kHalfWhite);
        gui.window(0, {std::floor(width / 2) - 300, std::floor(height / 2) - 210, 600, 500},
                   [this](int) { draw_pause_window(); });
    }

    gui.set_color(kWhite);
    gui.box({std::floor(width / 2) - 50, 45, 100, 30}, clock_text(currentRoundTime));
    gui.set_color(kHalfWhite);

    if (gameMode == "TDM") {
        const AllTeams* teams[] = {&team_1, &team_2};
        const Color4 colours[] = {team_1_Color, team_2_Color};
        const int scores[] = {team1Score, team2Score};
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
    } else {
        gui.set_color(kWhite);
        gui.box({std::floor(width / 2) - 150, 80, 300, 30},
                polePrekladu2[std::size_t(lang)] + leadingPlayer);
    }

    gui.begin_area({width - 170, 20, 200, 43});  // the button and its margins
    const std::string button_style = guiSKin1.empty() ? "button" : guiSKin1;
    if (gui.button(polePrekladu1[std::size_t(lang)], button_style, fixed_size(150, 35))) {
        isPaused = !isPaused;
    }
    gui.end_area();

    gui.set_color(kWhite);
    if (roundEnded) {
        gui.box({std::floor(width / 2) - 200, std::floor(height / 2) - 100, 400, 30}, finalText);
    }
    if (fadeDir == 1) {
        fadeValue = std::clamp(fadeValue + engine().delta_time() * 15.0f, 0.0f, 1.0f);
        gui.set_depth(-100);  // over the pause window and everything else of the pass
        gui.set_color({1, 1, 1, fadeValue});
        gui.texture({0, 0, width, height}, blackScreen);
        gui.set_color(kWhite);
        gui.label({std::floor(width / 2) - 75, std::floor(height / 2) - 15, 150, 30}, "Loading...");
        gui.set_depth(0);
    }
}

// Lays out the pause window from top to bottom: hint, buttons, then the scrolling player board.
// Presses on a team, JOIN or leave are only noted during the layout and carried out at the very
// end, so that the begin and end calls stay paired and the rows are drawn from one state.
void RoomMultiplayerMenu::draw_pause_window() {
    Gui& gui = engine().service<Gui>();
    const int lang = language();
    const std::string style = guiSKin1.empty() ? "button" : guiSKin1;
    const std::string own_team = local_team();
    const bool has_avatar = static_cast<bool>(Player);

    gui.focus_window(0);
    // A spectator is told how to get into the game.
    if (!has_avatar && own_team == kSpectators && !roundEnded) {
        gui.set_color(kYellow);
        gui.label(join_hint(gameMode == "TDM", lang));
        gui.set_color(kWhite);
    } else {
        gui.space(10);
    }
    gui.begin_horizontal();
    gui.set_color(kWhite);
    gui.space(205);
    gui.begin_vertical();
    // A press acts after the layout: joining changes what the rest of the window reads.
    std::optional<std::pair<std::string, std::string>> join;
    if (gameMode == "TDM") {
        for (const AllTeams* team : {&team_1, &team_2}) {
            // A team can be picked by a spectator or by a player with a live avatar, but not the
            // team he is already in, and not after the round's end. A member of team_1 with an
            // avatar finds team_1 greyed out and team_2 open; without an avatar both are greyed
            // out.
            gui.set_enabled(own_team != team->teamName && (has_avatar || own_team == kSpectators) &&
                            !roundEnded);
            if (gui.button(team->teamName, style, fixed_size(250, 25))) {
                join = {team->teamName, team->teamName};
            }
        }
    } else {
        gui.set_enabled(!has_avatar && own_team == kSpectators);
        if (gui.button(polePrekladu7[std::size_t(lang)], style, fixed_size(200, 35))) {
            // Without teams, JOIN still has to pass a team name, so it uses team_1's, with
            // "battle" as the announcement.
            join = {team_1.teamName, "battle"};
        }
    }
    // The enabled state carries over to later controls. Without this reset the buttons below would
    // be greyed out along with the last one above.
    gui.set_enabled(true);
    // The button exists only while there is an avatar to go back to; pressing it just closes the
    // window.
    if (has_avatar && gui.button(polePrekladu6[std::size_t(lang)], style, fixed_size(200, 35))) {
        isPaused = false;
    }
    bool leave = false;
    if (gui.button(polePrekladu3[std::size_t(lang)], style, fixed_size(200, 35))) {
        leave = true;
    }
    // The green tint on the button, its caption white: green on green could not be read.
    gui.set_background_color({0, 20, 0, 0.6f});
    if (gui.button(polePrekladu4[std::size_t(lang)], style, fixed_size(200, 35))) {
        playerList = true;
    }
    // The tint would otherwise colour the backgrounds of the player rows too.
    gui.set_background_color(kWhite);
    gui.end_vertical();
    gui.end_horizontal();
    gui.space(10);
    gui.space(5);
    gui.set_color(kWhite);

    const std::vector<NetworkPlayer> players = with_own_row(allPlayers, network());
    // The view is opened and closed even while the board is hidden. The returned offset is stored
    // in scroll3 for the next pass, which is what makes scrolling last.
    const Vec2 scrolled = gui.begin_scroll_view({scroll3.x, scroll3.y}, shrinking_list(580, 300));
    scroll3 = {scrolled.x, scrolled.y, 0.0f};
    if (playerList) {
        gui.set_color({1, 1, 1, 0.8f});
        // This row is opened once for both modes and closed inside each branch, after the first
        // caption. A new branch has to close it as well.
        gui.begin_horizontal();
        gui.flexible_space();
        if (gameMode == "TDM") {
            gui.set_color(team_1_Color);
            gui.label(team_1.teamName);
            gui.flexible_space();
            gui.end_horizontal();
            for (const NetworkPlayer& p : players) {
                // Filtering keeps the order of the snapshot, so each team's rows stay sorted by
                // kills. A player with no team appears under neither heading.
                if (team_of(p) == team_1.teamName) {
                    draw_player_row(p, true, true, "KILLS: ");
                }
            }
            gui.begin_horizontal();
            gui.flexible_space();
            gui.set_color(team_2_Color);
            gui.label(team_2.teamName);
            gui.flexible_space();
            gui.end_horizontal();
            for (const NetworkPlayer& p : players) {
                if (team_of(p) == team_2.teamName) {
                    draw_player_row(p, true, true, "KILLS: ");
                }
            }
        } else {
            gui.set_color(kGreen);
            gui.label("ALL PLAYERS");
            gui.flexible_space();
            gui.end_horizontal();
            for (const NetworkPlayer& p : players) {
                // Here a player with no team counts as playing, unlike in the team lists above.
                if (team_of(p).value_or("") != kSpectators) {
                    draw_player_row(p, false, true, "SCORE: ");
                }
            }
        }
        gui.begin_horizontal();
        gui.flexible_space();
        gui.set_color(kGreen);
        gui.label("- SPECTATORS -");
        gui.flexible_space();
        gui.end_horizontal();
        for (const NetworkPlayer& p : players) {
            if (team_of(p).value_or("") == kSpectators) {
                draw_player_row(p, false, false, "");
            }
        }
    }
    gui.end_scroll_view();

    // Every group and the scroll view are closed by now, so joining or leaving can change the
    // session without disturbing the layout.
    if (join) {
        JoinTeam(join->first, join->second);
    }
    if (leave) {
        LeaveRoom();
    }
}

}  // namespace fintide
