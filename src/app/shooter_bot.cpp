#include "app/shooter_bot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/autopilot.h"
#include "app/bot_screen.h"
#include "avatars/PlayerDamage.h"
#include "avatars/shooter_grenades.h"
#include "lobby/ConnectMenu.h"
#include "match/RoomMultiplayerMenu.h"
#include "match/room_captions.h"
#include "match/room_properties.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/gui/gui.h"
#include "platform/input/input.h"
#include "platform/network/network.h"
#include "platform/physics/body.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

namespace fintide {

namespace {
constexpr double kShooterActionEvery = 0.5;  // seconds between presses, as a player's thumb
constexpr float kFireRange = 30.0f;          // metres
constexpr float kFireCone = 4.0f;            // degrees either side of the heading
constexpr float kKeepAway = 6.0f;            // stops walking closer than this
constexpr float kThrowFrom = 7.0f;           // metres: a grenade's reach, clear of its own blast
constexpr float kThrowTo = 15.0f;
constexpr float kThrowCone = 6.0f;        // degrees either side of the heading
constexpr double kBalanceEvery = 2.0;     // seconds between looks at the team sizes
constexpr float kChest = 1.4f;            // metres: the height the gun fires at
constexpr double kStuckCheckEvery = 1.5;  // seconds
constexpr float kStuckDistance = 0.5f;    // metres walked in that time, below which it is stuck

// Degrees to turn (positive: to the right) for the heading to point along `to`.
float turn_to(const Object& self, Vec3 to) {
    return steer_toward(self, self.position() + to).angle;
}

bool part_of(const Object& o, const Object& root) {
    for (const Object* up = &o; up; up = up->parent()) {
        if (up == &root) {
            return true;
        }
    }
    return false;
}

// Nothing solid (a crate, a wall, a tank) on the line of fire, chest high, from `self` to
// `target`, as a player sees it before he shoots.
bool in_sight(Engine& engine, const Object& self, const Object& target) {
    const auto* world = engine.find_service<PhysicsWorld>();
    if (!world) {
        return true;
    }
    const Vec3 from = self.position() + Vec3(0.0f, kChest, 0.0f);
    const Vec3 to = target.position() + Vec3(0.0f, kChest, 0.0f);
    const float length = glm::length(to - from);
    if (length < 1e-3f) {
        return true;
    }
    const Vec3 dir = (to - from) / length;
    constexpr float kStep = 0.5f;
    for (float t = kStep; t < length; t += kStep) {
        for (const Collider* c : world->overlap_sphere(from + dir * t, 0.05f)) {
            if (!c->is_trigger && c->shape() != ColliderShape::terrain &&
                !part_of(c->object(), self) && !part_of(c->object(), target)) {
                return false;
            }
        }
    }
    return true;
}

// Room for a throw: nothing solid on the first stretch of the grenade's arc, where a blast
// would catch the thrower himself.
bool room_to_throw(Engine& engine, const Object& self, const ShooterGrenades& hand) {
    const auto* world = engine.find_service<PhysicsWorld>();
    Vec3 heading = flat(self.forward());
    if (!world || glm::length(heading) < 1e-3f) {
        return world != nullptr;
    }
    heading = glm::normalize(heading);
    const float a = glm::radians(hand.throwAngle);
    const Vec3 v = (heading * std::cos(a) + Vec3(0.0f, std::sin(a), 0.0f)) * hand.throwSpeed;
    const Vec3 from = self.position() + Vec3(0.0f, kChest, 0.0f) + heading * 0.6f;
    constexpr float kStep = 0.05f;    // seconds along the arc
    constexpr float kStretch = 0.6f;  // seconds: about the blast's radius away
    for (float t = kStep; t <= kStretch; t += kStep) {
        const Vec3 p = from + v * t + Body::gravity * (0.5f * t * t);
        for (const Collider* c : world->overlap_sphere(p, 0.3f)) {
            if (!c->is_trigger && c->shape() != ColliderShape::terrain &&
                !part_of(c->object(), self)) {
                return false;
            }
        }
    }
    return true;
}

bool on_team(const NetworkPlayer& p, const std::string& team) {
    auto it = p.properties.find(room_key::kTeamName);
    return it != p.properties.end() && it->second == Value(team);
}

int members_of(const Network& net, const std::string& team) {
    int n = 0;
    for (const NetworkPlayer& p : net.players()) {
        n += on_team(p, team) ? 1 : 0;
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
    for (const char* key : m_tapped) {
        input->release(key);
    }
    m_tapped.clear();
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
    m_next_action = now + kShooterActionEvery;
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
    } else if (button_shows(*gui, "CREATE ROOM") && (m_host || now - m_window_since > m_patience)) {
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
        if (!m_change_to.empty()) {
            // The pause window opened by the tap of the frame before shows the sides.
            if (button_shows(*gui, m_change_to)) {
                log::info("shooter bot: evening the sides out; to {}", m_change_to);
                gui->press(m_change_to);
                ++m_side_changes;
            } else {
                tap(engine.service<Input>(), "tab");  // closed again: nothing to change to
            }
            m_change_to.clear();
            return;
        }
        if (room->gameMode == kTeamMatch) {
            balance(engine, *room);
        }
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
    if (room->local_team() != kSpectators) {
        return;  // dead or swapping: the ragdoll brings it back
    }
    if (room->gameMode == kTeamMatch) {
        const Network& net = engine.service<Network>();
        const std::string& a = room->team_1.teamName;
        const std::string& b = room->team_2.teamName;
        const int na = members_of(net, a);
        const int nb = members_of(net, b);
        // Bots that arrive together see the same counts: an even split goes by actor number
        // rather than all to one side.
        const bool odd = net.local_player().actor % 2 == 1;
        const std::string& side = na < nb ? a : nb < na ? b : odd ? a : b;
        if (button_shows(*gui, side)) {
            gui->press(side);
        }
    } else {
        press_caption(*gui, room_caption::kJoin);
    }
}

void ShooterBot::tap(Input& input, const char* key) {
    input.press(key);
    m_tapped.push_back(key);
}

void ShooterBot::balance(Engine& engine, const RoomMultiplayerMenu& room) {
    const double now = engine.game_time();
    if (now < m_next_balance) {
        return;
    }
    m_next_balance = now + kBalanceEvery;
    const Network& net = engine.service<Network>();
    const std::string mine = room.local_team();
    const std::string& a = room.team_1.teamName;
    const std::string& b = room.team_2.teamName;
    if (mine != a && mine != b) {
        return;
    }
    const std::string& other = mine == a ? b : a;
    const std::vector<NetworkPlayer> players = net.players();
    const int surplus = members_of(net, mine) - members_of(net, other);
    if (surplus < 2) {
        return;
    }
    // Every bot of the bigger side sees the same list: those with the highest actor numbers
    // move, as many as make the sides even, so they do not all change at once.
    const std::int32_t me = net.local_player().actor;
    int above = 0;
    for (const NetworkPlayer& p : players) {
        above += on_team(p, mine) && p.ref.actor > me ? 1 : 0;
    }
    if (above < surplus / 2) {
        m_change_to = other;
        tap(engine.service<Input>(), "tab");  // the pause window, with the side buttons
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
    const bool clear = in_sight(engine, self, *best);
    const auto* grenades = self.get<ShooterGrenades>();
    const bool can_throw =
        grenades && grenades->ready() && best_distance > kThrowFrom && best_distance < kThrowTo;
    unstick(engine, self);
    // Behind cover: lob a grenade over it when one is at hand, else walk round the cover on
    // one side (the other one after getting stuck).
    Vec3 goal = to;
    if (!clear && !can_throw && glm::length(to) > 1e-3f) {
        const Vec3 along = glm::normalize(to);
        goal = along * 2.0f + Vec3(-along.z, 0.0f, along.x) * (6.0f * m_flank);
    }
    const float angle = turn_to(self, goal);
    const float aim = turn_to(self, to);
    input.set_axis("Horizontal", std::clamp(angle / 20.0f, -1.0f, 1.0f));
    const bool walk = clear ? best_distance > kKeepAway : !can_throw;
    m_walking = walk && std::abs(angle) < 45.0f;
    input.set_axis("Vertical", m_walking ? 1.0f : 0.0f);
    if (clear && best_distance < kFireRange && std::abs(aim) < kFireCone) {
        tap(input, "space");
        ++m_shots;
    }
    if (can_throw && std::abs(aim) < kThrowCone && room_to_throw(engine, self, *grenades)) {
        tap(input, "g");
        ++m_throws;
    }
}

void ShooterBot::unstick(Engine& engine, const Object& self) {
    const double now = engine.game_time();
    if (now < m_next_stuck_check) {
        return;
    }
    const Vec3 at = flat(self.position());
    if (m_walking && glm::length(at - m_last_place) < kStuckDistance) {
        m_flank = -m_flank;
    }
    m_last_place = at;
    m_next_stuck_check = now + kStuckCheckEvery;
}

}  // namespace fintide
