#include "avatars/PlayerDamage.h"

#include <cmath>

#include <fmt/format.h>

#include "match/RoomMultiplayerMenu.h"
#include "match/room_properties.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/gui/widgets.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"

namespace fintide {

namespace {
// A fall out of the map must kill whatever the hit points: well past 10 × 100.
constexpr float kFallDeath = 5000.0f;

std::optional<std::string> string_prop(const ValueTable& table, const std::string& key) {
    auto it = table.find(key);
    if (it == table.end() || it->second.type() != ValueType::string) {
        return std::nullopt;
    }
    return it->second.as_string();
}

RoomMultiplayerMenu* session_of(Object* network) {
    for (Object* up = network; up; up = up->parent()) {
        if (auto* room = up->get<RoomMultiplayerMenu>()) {
            return room;
        }
    }
    return nullptr;
}
}  // namespace

int PlayerDamage::applied_damage(float damage) {
    if (!std::isfinite(damage)) {
        return 0;  // a malformed amount hurts nobody
    }
    const double whole = std::trunc(double(damage));
    // Clamp before converting: a huge float is not a valid int.
    const double clamped = std::clamp(whole, -2.0e9, 2.0e9);
    return static_cast<int>(clamped) / 10;
}

void PlayerDamage::operations(OperationTable& table) {
    table.add("TotalDamage", &PlayerDamage::TotalDamage);
    table.add("ApplyDamage", &PlayerDamage::ApplyDamage);
    table.add("ApplyFallDamage", &PlayerDamage::ApplyFallDamage);
    table.add("SwapTeams", &PlayerDamage::SwapTeams);
    table.add_remote("DoDamage", &PlayerDamage::DoDamage);
    table.add_remote("DoSwapTeams", &PlayerDamage::DoSwapTeams);
    table.add_remote("DoDeath", &PlayerDamage::DoDeath);
}

Network& PlayerDamage::network() const {
    return engine().service<Network>();
}

bool PlayerDamage::is_mine() const {
    NetworkView* view = network_view();
    return !view || view->is_mine();
}

bool PlayerDamage::sent_by_owner(const char* call) const {
    NetworkView* view = network_view();
    if (!view || view->owned_by(network().rpc_sender())) {
        return true;
    }
    log::warn("{}: player {} is not the owner (player {}) of \"{}\"; ignored", call,
              network().rpc_sender().actor, view->owner.actor, object().name());
    return false;
}

void PlayerDamage::on_create() {
    currentHp = hp;
    if (is_mine()) {
        if (Camera* cam = shake_camera()) {
            camDefaultRotation = cam->object().local_rotation();
        }
        // Our own body parts are never shot at on this screen.
        for (HitBoxes& h : hitBoxes) {
            if (h.box) {
                h.box->set_enabled(false);
            }
        }
        hitBoxes.clear();
    } else {
        for (HitBoxes& h : hitBoxes) {
            if (h.box) {
                h.box->is_trigger = false;
            }
        }
    }
    // The tagged object may be the session itself or a child of it: the kill feed's
    // messages go to it and up through its parents.
    if (Object* net = engine().find_with_tag("Network")) {
        networkObject = net->ref();
        if (RoomMultiplayerMenu* room = session_of(net)) {
            rmm = room->object().get_ref<RoomMultiplayerMenu>();
        }
    }
    show_hp();
}

void PlayerDamage::show_hp() {
    if (zivoty) {
        zivoty->set_text(fmt::format("{}", currentHp));
    }
}

void PlayerDamage::TotalDamage(float damage) {
    // A corpse takes no blows: its owner removes it 0.2 s after death, and a call still on
    // its way then reaches a view the room no longer has.
    if (disableDamage || weKilled) {
        return;
    }
    if (NetworkView* view = network_view()) {
        view->rpc("DoDamage", RpcTarget::all, {Value(damage), Value(network().local_player())});
    }
}

void PlayerDamage::ApplyDamage(float damage) {
    // A blast reaches the body and each hit box: three messages, one blow.
    if (std::isfinite(damage) && (!m_blast || damage > *m_blast)) {
        m_blast = damage;
    }
}

void PlayerDamage::on_late_update() {
    if (!m_blast) {
        return;
    }
    const float damage = *m_blast;
    m_blast.reset();
    if (applied_damage(damage) > 0) {
        TotalDamage(damage);  // the rim of a blast, a tenth of nothing, is no blow
    }
}

void PlayerDamage::ApplyFallDamage(float damage) {
    if (!is_mine()) {
        return;
    }
    if (NetworkView* view = network_view()) {
        view->rpc("DoDamage", RpcTarget::all, {Value(damage), Value(network().local_player())});
    }
}

void PlayerDamage::SwapTeams() {
    if (NetworkView* view = network_view()) {
        view->rpc("DoSwapTeams", RpcTarget::all);
    }
}

void PlayerDamage::start_shake() {
    // Only the shake: stopping every routine could cancel a pending DestroyPlayer and leave
    // a swapped or dead avatar standing.
    stop_routine("doCameraShake");
    start_routine(doCameraShake(), "doCameraShake");
}

Object* PlayerDamage::spawn_ragdoll() {
    if (!ragdoll.valid()) {
        return nullptr;
    }
    return engine().spawn(ragdoll, object().position(), object().rotation());
}

void PlayerDamage::add_own(const std::string& key) {
    Network& net = network();
    const int now = table_get(net.local_player_properties(), key).as_int();
    net.set_local_player_properties({{key, Value(now + 1)}});
}

void PlayerDamage::DoDamage(const Value& args) {
    const ValueArray& a = args.as_array();
    if (a.size() != 2) {
        log::warn("DoDamage: expected 2 arguments, got {}", a.size());
        return;
    }
    const float damage = a[0].as_float();
    const PlayerRef source = a[1].as_player();
    Network& net = network();
    // Only the player who dealt the blow may name himself as its source.
    if (net.rpc_sender() != source) {
        log::warn("DoDamage: sender {} names player {} as the source; ignored",
                  net.rpc_sender().actor, source.actor);
        return;
    }
    // A blow never heals: a negative or non-finite amount is a forged call.
    if (!std::isfinite(damage) || damage < 0.0f) {
        log::warn("DoDamage: player {} sent the amount {}; ignored", source.actor, damage);
        return;
    }
    const int applied = applied_damage(damage);
    log::info("DMG2{}", applied);
    if (weKilled) {
        return;
    }
    const bool mine = is_mine();
    if (currentHp > 0.0f && mine) {
        start_shake();
    }
    currentHp -= float(applied);
    show_hp();
    if (!(currentHp < 0.0f)) {
        return;  // exactly 0 is still alive
    }
    if (!mine) {
        // Blows reach each copy in its own order; only the owner's order counts, so the
        // owner alone names the fatal blow, with "DoDeath", and every copy follows him.
        currentHp = 0.0f;
        show_hp();
        return;
    }
    weKilled = true;  // later blows, already on their way, find the avatar dead
    if (NetworkView* view = network_view()) {
        view->rpc("DoDeath", RpcTarget::all, {Value(source)});
    } else {
        die(source);
    }
}

void PlayerDamage::DoDeath(const Value& killer) {
    const PlayerRef source = killer.as_player();
    if (!sent_by_owner("DoDeath")) {
        return;
    }
    die(source);
}

void PlayerDamage::die(PlayerRef source) {
    if (m_dead) {
        return;
    }
    m_dead = true;
    Network& net = network();
    // A copy: switching children off does not change the list, but stay safe.
    const std::vector<Object*> children = object().children();
    for (Object* child : children) {
        child->set_active(false);
    }
    Object* body = spawn_ragdoll();
    const bool self_hurt = source == net.local_player();
    if (is_mine()) {
        if (body) {
            body->send_message("RespawnAfter");
        }
        add_own(room_key::kDeaths);
        start_routine(DestroyPlayer(0.2), "DestroyPlayer");
        if (self_hurt && networkObject) {
            networkObject->send_message_upwards("PlayerFellDown", Value(net.nickname()),
                                                MessageOptions::dont_require_receiver);
        }
    } else {
        if (body) {
            body->send_message("clearCamera");
        }
        if (self_hurt) {
            if (networkObject) {
                networkObject->send_message_upwards("AddKillNotification", Value(object().name()),
                                                    MessageOptions::dont_require_receiver);
            }
            add_own(room_key::kKills);
            const std::optional<std::string> team =
                string_prop(net.local_player_properties(), room_key::kTeamName);
            if (rmm && team && (*team == rmm->team_1.teamName || *team == rmm->team_2.teamName)) {
                rmm->AddTeamPoint(*team);
            }
        }
    }
    currentHp = 0.0f;
    show_hp();
    weKilled = true;
}

void PlayerDamage::on_trigger_enter(Collider& other) {
    const Object& o = other.object();
    if (o.compare_tag("raketa")) {
        doDamageSingleplayer(80.0f);
    } else if (o.compare_tag("bullet")) {
        doDamageSingleplayer(2.0f);
    } else if (o.compare_tag("DeadTrigger")) {
        // The owner turns a fall out of the map into a death the whole room sees, with a
        // ragdoll that brings him back; a local-only death would leave him without an avatar
        // and without a way back into the match. The other copies wait for his call.
        if (is_mine()) {
            ApplyFallDamage(kFallDeath);
        }
    }
}

void PlayerDamage::doDamageSingleplayer(float damage) {
    if (weKilled) {
        return;
    }
    if (currentHp > 0.0f) {
        start_shake();
    }
    currentHp -= damage;
    show_hp();
    if (currentHp < 0.0f) {
        if (is_mine()) {
            // Nothing is counted, but the owner must still come back.
            if (Object* body = spawn_ragdoll()) {
                body->send_message("RespawnAfter");
            }
        }
        start_routine(DestroyPlayer(0.2), "DestroyPlayer");
        log::info("DEAD");
        currentHp = 0.0f;
        weKilled = true;
    }
}

void PlayerDamage::DoSwapTeams() {
    // Only the avatar's owner changes its side.
    if (!sent_by_owner("DoSwapTeams")) {
        return;
    }
    Object* body = spawn_ragdoll();
    if (is_mine()) {
        if (body) {
            body->send_message("RespawnAfter");
        }
        start_routine(DestroyPlayer(0.0), "DestroyPlayer");
    } else if (body) {
        body->send_message("clearCamera");
    }
}

Routine PlayerDamage::DestroyPlayer(double delay) {
    co_await wait_seconds(delay);
    network().destroy(object());
}

Routine PlayerDamage::doCameraShake() {
    Random& rng = engine().random();
    const float x = float(rng.range_int(-10, 10));
    const float y = float(rng.range_int(-10, 10));
    camRot = Quat(glm::radians(Vec3(x, y, 0.0f)));
    co_await wait_seconds(0.1);
    camRot = camDefaultRotation;
}

Camera* PlayerDamage::shake_camera() const {
    // At spawn the overview camera is still the main one; the avatar's own camera is the
    // one its player looks through from the next frame on.
    if (Camera* own = object().get_in_children<Camera>()) {
        return own;
    }
    return Camera::main(engine());
}

void PlayerDamage::on_update() {
    // Only the owner shakes his own view: a remote copy has no rest rotation to return the
    // local player's camera to, and would leave it tilted.
    if (!camRot || !is_mine()) {
        return;
    }
    if (Camera* cam = shake_camera()) {
        Object& c = cam->object();
        const float t = std::clamp(kShakeRate * engine().delta_time(), 0.0f, 1.0f);
        c.set_local_rotation(glm::slerp(c.local_rotation(), *camRot, t));
    }
}

}  // namespace fintide
