#include "app/shooter_bot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "avatars/PlayerDamage.h"
#include "lobby/ConnectMenu.h"
#include "match/RoomMultiplayerMenu.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/gui/gui.h"
#include "platform/input/input.h"
#include "platform/network/network.h"

namespace fintide {

namespace {
constexpr double kActionEvery = 0.5;  // seconds between presses, as a player's thumb
constexpr float kFireRange = 30.0f;   // metres
constexpr float kFireCone = 4.0f;     // degrees either side of the heading
constexpr float kKeepAway = 6.0f;     // stops walking closer than this

Vec3 flat(Vec3 v) {
    return {v.x, 0.0f, v.z};
}

// An enabled, visible button of the last GUI pass with this caption.
bool button_shows(const Gui& gui, const std::string& caption) {
    for (const ControlRecord& c : gui.controls()) {
        if (c.kind == ControlKind::button && c.caption == caption && c.enabled &&
            !c.visible.empty()) {
            return true;
        }
    }
    return false;
}

int members_of(const Network& net, const std::string& team) {
    int n = 0;
    for (const NetworkPlayer& p : net.players()) {
        auto it = p.properties.find("TeamName");
        n += it != p.properties.end() && it->second == Value(team) ? 1 : 0;
    }
    return n;
}
}  // namespace

bool ShooterBot::plays(const std::string& scene) {
    return scene == "connect" || scene == "SP" || scene == "SP2";
}

void ShooterBot::feed(Engine& engine) {
    Input* input = engine.find_service<Input>();
    if (!input) {
        return;
    }
    if (m_fire_down) {
        input->release("space");
        m_fire_down = false;
    }
    if (engine.scene_name() == "connect") {
        input->set_axis("Horizontal", 0.0f);
        input->set_axis("Vertical", 0.0f);
        in_window(engine);
    } else {
        m_window_since = -1.0;
        in_map(engine);
    }
}

void ShooterBot::in_window(Engine& engine) {
    const double now = engine.game_time();
    if (now < m_next_action) {
        return;
    }
    m_next_action = now + kActionEvery;
    Gui* gui = engine.find_service<Gui>();
    if (!gui) {
        return;
    }
    if (m_window_since < 0.0) {
        m_window_since = now;
    }
    if (button_shows(*gui, "JOIN ROOM")) {
        gui->press("JOIN ROOM");  // the first room of the list
        m_next_action = now + 3.0;
    } else if (button_shows(*gui, "CONTINUE")) {
        gui->press("CONTINUE");
        m_next_action = now + 3.0;
    } else if (button_shows(*gui, "CREATE ROOM") && now - m_window_since > m_patience) {
        log::info("shooter bot: no room listed; creating one");
        gui->press("CREATE ROOM");
    }
}

void ShooterBot::in_map(Engine& engine) {
    Object* session = engine.find_with_tag("MP");
    RoomMultiplayerMenu* room = session ? session->get<RoomMultiplayerMenu>() : nullptr;
    Gui* gui = engine.find_service<Gui>();
    if (!room || !gui) {
        return;
    }
    if (Object* self = room->Player.get()) {
        fight(engine, *self);
        return;
    }
    Input& input = engine.service<Input>();
    input.set_axis("Horizontal", 0.0f);
    input.set_axis("Vertical", 0.0f);
    const double now = engine.game_time();
    if (now < m_next_action) {
        return;
    }
    m_next_action = now + 1.0;
    if (room->local_team() != RoomMultiplayerMenu::kSpectators) {
        return;  // dead or swapping: the ragdoll brings it back
    }
    if (room->gameMode == "TDM") {
        const Network& net = engine.service<Network>();
        const std::string& a = room->team_1.teamName;
        const std::string& b = room->team_2.teamName;
        const std::string& side = members_of(net, a) <= members_of(net, b) ? a : b;
        if (button_shows(*gui, side)) {
            gui->press(side);
        }
    } else if (button_shows(*gui, room->polePrekladu7[0])) {
        gui->press(room->polePrekladu7[0]);
    }
}

void ShooterBot::fight(Engine& engine, Object& self) {
    Input& input = engine.service<Input>();
    Object* best = nullptr;
    float best_distance = std::numeric_limits<float>::max();
    for (Object* other : engine.find_all_with_tag("Remote")) {
        const auto* pd = other->get<PlayerDamage>();
        if (!pd || pd->weKilled || pd->disableDamage || !other->active_in_hierarchy()) {
            continue;  // a team mate, or already down: a player sees which
        }
        const float d = glm::length(flat(other->position() - self.position()));
        if (d < best_distance) {
            best_distance = d;
            best = other;
        }
    }
    if (!best) {
        // Nobody to fight: wander towards the middle.
        const Vec3 to_mid = flat(-self.position());
        input.set_axis("Horizontal", glm::length(to_mid) > 4.0f ? 0.3f : 0.6f);
        input.set_axis("Vertical", glm::length(to_mid) > 4.0f ? 0.6f : 0.0f);
        return;
    }
    const Vec3 to = flat(best->position() - self.position());
    const Vec3 heading = flat(self.forward());
    float angle = 0.0f;
    if (glm::length(to) > 1e-3f && glm::length(heading) > 1e-3f) {
        const Vec3 a = glm::normalize(heading);
        const Vec3 b = glm::normalize(to);
        angle = glm::degrees(std::atan2(a.z * b.x - a.x * b.z, glm::dot(a, b)));
    }
    input.set_axis("Horizontal", std::clamp(angle / 20.0f, -1.0f, 1.0f));
    input.set_axis("Vertical", best_distance > kKeepAway && std::abs(angle) < 45.0f ? 1.0f : 0.0f);
    if (best_distance < kFireRange && std::abs(angle) < kFireCone) {
        input.press("space");
        m_fire_down = true;
        ++m_shots;
    }
}

}  // namespace fintide
