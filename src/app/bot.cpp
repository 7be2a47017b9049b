#include "app/bot.h"

#include <algorithm>
#include <cmath>

#include "app/autopilot.h"
#include "app/bot_screen.h"
#include "app/game_engine.h"
#include "app/pet_bot.h"
#include "app/shooter_bot.h"
#include "lobby/WorkerMenu.h"
#include "lobby/lobby_captions.h"
#include "match/RoomMultiplayerMenu.h"
#include "match/room_captions.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/gui/gui.h"
#include "platform/input/input.h"
#include "platform/network/online_network.h"

namespace fintide {

namespace {
constexpr float kBotAttackRange = 8.0f;
constexpr float kBotTooClose = 1.5f;
constexpr float kBotAttackCone = 25.0f;  // degrees either side of the heading
constexpr double kBotAttackEvery = 1.5;  // seconds between lunges
constexpr double kBotActionEvery = 0.5;  // seconds between presses, as a player's thumb
constexpr double kHostPatience = 8.0;    // seconds the crowd's host waits for the player's beach

// No player can set the round length of the beaches he makes: it is the one thing the bot
// sets on the lobby itself, through the field that tests and benches set.
void set_round_length(Engine& engine, int seconds) {
    Object* menu = engine.find("menu");
    if (auto* lobby = menu ? menu->get<WorkerMenu>() : nullptr) {
        lobby->RoundDuration = seconds;
    }
}
}  // namespace

void Bot::feed(Engine& engine) {
    Input* input = engine.find_service<Input>();
    if (!input) {
        return;
    }
    if (m_space_down) {
        input->release("space");
        m_space_down = false;
    }
    if (PetBot::plays(engine.scene_name())) {
        if (!m_pet) {
            m_pet = std::make_shared<PetBot>();
        }
        m_pet->feed(engine);
        return;
    }
    if (ShooterBot::plays(engine.scene_name())) {
        if (!m_shooter) {
            m_shooter = std::make_shared<ShooterBot>(std::max(3.0, m_options.patience));
        }
        m_shooter->feed(engine);
        return;
    }
    if (engine.scene_name() == "menu") {
        m_in_map = false;
        input->set_axis("Horizontal", 0.0f);
        input->set_axis("Vertical", 0.0f);
        in_menu(engine);
    } else {
        if (!m_in_map) {
            m_in_map = true;
            ++m_rooms_entered;
            m_lobby_since = -1.0;
        }
        in_room(engine);
    }
    m_score_trace.step(engine);
}

void Bot::watch_error_line(const Gui& gui, double now) {
    std::string line;
    for (const char* error : {lobby_error::kCreateFailed, lobby_error::kJoinRandomFailed}) {
        if (label_shows(gui, error)) {
            line = error;
        }
    }
    if (line != m_error_line) {
        m_error_line = line;
        m_error_since = now;
    }
}

bool Bot::answered(double pressed, const char* error) const {
    return pressed >= 0.0 && m_error_line == error && m_error_since > pressed;
}

void Bot::in_menu(Engine& engine) {
    Gui* gui = engine.find_service<Gui>();
    if (!gui) {
        return;
    }
    const double now = engine.game_time();
    watch_error_line(*gui, now);
    if (now < m_next_action) {
        return;
    }
    m_next_action = now + kBotActionEvery;
    const std::string* random = shown_caption(*gui, lobby_caption::kJoinRandom);
    if (!random) {
        // The main menu: online, then the open sea (or the lobby, still connecting).
        if (!press_widget(engine, "online")) {
            press_widget(engine, "play Hra");
        }
        m_lobby_since = -1.0;
        m_map_pressed = -1;
        return;
    }
    if (m_lobby_since < 0.0) {
        // Bots that reach the lobby together should not all make a beach of their own.
        m_lobby_since = m_options.host ? now : now + double(engine.random().range_int(0, 6));
    }
    // Join random first: the service picks a beach with room, so bots arriving together
    // fill one beach instead of each pressing the first row of the list, whose counts are a
    // moment old when bots press together. A beach is created only once join random has
    // said, on the error line, that none has room.
    const bool patient = now - m_lobby_since >= m_options.patience;
    if (answered(m_last_create, lobby_error::kCreateFailed)) {
        // The name is taken: add a digit to it in the name field, as a player would.
        if (gui->text_focus()) {
            gui->type_text(std::to_string(engine.random().range_int(0, 10)));
            m_last_create = -10.0;
        } else if (const ControlRecord* name = field_beside(*gui, lobby_caption::kBeachName)) {
            gui->press(name->caption);
        }
        return;
    }
    const bool none_found = answered(m_last_random, lobby_error::kJoinRandomFailed);
    const std::string* create = shown_caption(*gui, lobby_caption::kCreateBeach);
    if (patient && (m_options.host || none_found) && create) {
        if (m_options.map >= 0 && m_map_pressed != m_options.map) {
            if (press_widget(engine, "level " + std::to_string(m_options.map + 1))) {
                m_map_pressed = m_options.map;
            }
            return;
        }
        // A line that this press could answer again must go first, or the answer would not
        // show as one.
        if (label_shows(*gui, lobby_error::kCreateFailed)) {
            return;
        }
        if (m_options.round_seconds > 0) {
            set_round_length(engine, m_options.round_seconds);
        }
        log::info("bot: creating a beach ({} listed)", buttons_showing(*gui, lobby_caption::kJoin));
        gui->press(*create);
        m_next_action = now + 1.0;
        m_last_create = now;
        m_last_random = -10.0;
    } else if ((patient || now >= m_next_random) &&
               !label_shows(*gui, lobby_error::kJoinRandomFailed)) {
        gui->press(*random);
        m_last_random = now;
        m_next_random = now + 3.0;
        m_next_action = now + 1.5;
    }
}

void Bot::in_room(Engine& engine) {
    Object* session = engine.find_with_tag("MP");
    RoomMultiplayerMenu* room = session ? session->get<RoomMultiplayerMenu>() : nullptr;
    Gui* gui = engine.find_service<Gui>();
    if (!room || !gui) {
        return;
    }
    Object* shark = room->Player.get();
    if (!shark) {
        const double now = engine.game_time();
        if (now >= m_next_action && press_caption(*gui, room_caption::kJoin)) {
            m_next_action = now + 1.0;
        }
        return;
    }
    if (room->roundEnded) {
        // The result is up: watch it, as a player does, instead of scoring into the next one.
        Input& input = engine.service<Input>();
        input.set_axis("Horizontal", 0.0f);
        input.set_axis("Vertical", 0.0f);
        return;
    }
    hunt(engine, *shark);
}

void Bot::hunt(Engine& engine, Object& shark) {
    Input& input = engine.service<Input>();
    Object* best = nearest_prey(engine, shark);
    if (!best) {
        input.set_axis("Horizontal", 0.3f);
        input.set_axis("Vertical", 0.5f);
        return;
    }
    const Steering steer = steer_toward(shark, best->position());
    input.set_axis("Horizontal", steer.turn());
    input.set_axis("Vertical", steer.distance < kBotTooClose ? 1.0f : steer.speed());
    const double now = engine.game_time();
    if (steer.distance < kBotAttackRange && std::abs(steer.angle) < kBotAttackCone &&
        now - m_last_attack > kBotAttackEvery) {
        input.press("space");
        m_space_down = true;
        m_last_attack = now;
        ++m_lunges;
    }
}

// ---- the crowd ----

struct BotCrowd::Member {
    std::unique_ptr<Engine> engine;
    Bot bot;
};

BotCrowd::BotCrowd(int count, Settings settings, std::uint64_t seed)
    : m_count(std::max(0, count)), m_settings(std::move(settings)), m_seed(seed) {}

BotCrowd::~BotCrowd() = default;

void BotCrowd::step(Engine& host, float dt) {
    if (m_members.empty() && m_count > 0) {
        auto* network = dynamic_cast<OnlineNetwork*>(host.find_service<Network>());
        const std::uint16_t port = network ? network->local_server_port() : 0;
        if (port == 0) {
            return;  // the player has not gone online yet
        }
        for (int i = 0; i < m_count; ++i) {
            EngineOptions options;
            options.seed = m_seed + 1000 + std::uint64_t(i);
            options.memory_prefs = true;  // a bot's progress is nobody's
            options.settings = m_settings;
            options.settings.values["server.address"] = "127.0.0.1:" + std::to_string(port);
            EngineBuild build = make_game_engine(options);
            if (!build.engine) {
                log::error("bot {}: {}", i + 1, build.error);
                m_count = 0;
                return;
            }
            auto member = std::make_unique<Member>();
            member->engine = std::move(build.engine);
            // The first bot gives the player a moment to make a beach of his own, which they
            // all join; else it makes one on the map he has chosen, for him to find listed.
            member->bot = Bot(Bot::Options{0, i == 0 ? kHostPatience : 1e9, i == 0});
            // Beside the connect window they meet in a team match instead.
            const char* start = ShooterBot::plays(host.scene_name()) ? "connect" : "menu";
            member->engine->load_scene_now(start);
            m_members.push_back(std::move(member));
        }
        log::info("{} bots are on their way to a beach", m_count);
    }
    // The first bot's beach goes on the map the player picks in his lobby: the crowd is told
    // it, as a friend would be; no bot's screen shows another player's choice.
    if (Object* menu = host.scene_name() == "menu" ? host.find("menu") : nullptr;
        menu && !m_members.empty()) {
        if (const auto* lobby = menu->get<WorkerMenu>()) {
            m_members.front()->bot.set_map(lobby->indexCheckboxu);
        }
    }
    for (auto& m : m_members) {
        m->bot.feed(*m->engine);
        m->engine->step(dt);
    }
}

}  // namespace fintide
