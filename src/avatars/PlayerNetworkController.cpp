#include "avatars/PlayerNetworkController.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "avatars/DrawPlayerName.h"
#include "avatars/PlayerDamage.h"
#include "match/RoomMultiplayerMenu.h"
#include "match/room_properties.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/mesh_renderer.h"

namespace fintide {

namespace {
const std::array<const char*, 8> kMelee = {"baseball_bat", "aluminium_bat", "cleaver",
                                           "machete",      "crowbar",       "fireaxe",
                                           "kitchenknife", "pipewrench"};
// These must match the names the sync methods send: a relay missing from this list is refused by
// each copy that receives it.
const std::array<std::string_view, 4> kWeaponRelays = {"syncMachineGun", "syncShotGun",
                                                       "syncGrenadeLauncher", "syncKnife"};

// The local player's "TeamName"; none when absent or not a string.
std::optional<std::string> own_team(Network& net) {
    const ValueTable& own = net.local_player_properties();
    auto it = own.find(room_key::kTeamName);
    if (it == own.end() || it->second.type() != ValueType::string) {
        return std::nullopt;
    }
    return it->second.as_string();
}
}  // namespace

// Holding no weapon counts as not melee.
bool PlayerNetworkController::is_melee(const std::optional<std::string>& weapon) {
    return weapon && std::find(kMelee.begin(), kMelee.end(), *weapon) != kMelee.end();
}

// Only SyncWeaponsRPC is registered as a remote call; the other entries are added as local
// operations.
void PlayerNetworkController::operations(OperationTable& table) {
    table.add("ReDeactivatePlayerObjects", &PlayerNetworkController::ReDeactivatePlayerObjects);
    table.add("syncMachineGun", &PlayerNetworkController::syncMachineGun);
    table.add("syncShotGun", &PlayerNetworkController::syncShotGun);
    table.add("syncGrenadeLauncher", &PlayerNetworkController::syncGrenadeLauncher);
    table.add("syncKnife", &PlayerNetworkController::syncKnife);
    table.add_remote("SyncWeaponsRPC", &PlayerNetworkController::SyncWeaponsRPC);
}

void PlayerNetworkController::deactivate_local() {
    for (ObjectRef& o : localObjectsToDeactivate) {
        if (o) {
            o->set_active(false);
        }
    }
    // Behaviours cannot be taken off an object here; a disabled one takes no part in anything.
    for (Ref<Behaviour>& b : localScriptsToDeactivate) {
        if (b) {
            b->set_enabled(false);
        }
    }
}

// An avatar without a network view is treated as the player's own. Each side switches off its own
// lists of objects and behaviours, and empty references in them are skipped.
void PlayerNetworkController::on_create() {
    NetworkView* view = network_view();
    if (!view || view->is_mine()) {
        deactivate_local();
    } else {
        for (ObjectRef& o : remoteObjectsToDeactivate) {
            if (o) {
                o->set_active(false);
            }
        }
        for (Ref<Behaviour>& b : remoteScriptsToDeactivate) {
            if (b) {
                b->set_enabled(false);
            }
        }
        object().set_tag("Remote");
        // Done after the lists above, so the look target ends up active even if one of them
        // switched it off.
        if (lookTarget && !lookTarget->active_self()) {
            lookTarget->set_active(true);
        }
    }
    if (Object* network = engine().find_with_tag("Network")) {
        // The tagged object may be the session itself or a child of it.
        RoomMultiplayerMenu* room = network->get<RoomMultiplayerMenu>();
        // Follows the walk up the parents, because the reference must be taken from the very
        // object that carries the session. The walk does not start if the tagged object has it.
        Object* holder = network;
        for (Object* up = network; !room && up; up = up->parent()) {
            room = up->get<RoomMultiplayerMenu>();
            holder = up;
        }
        if (room) {
            rmm = holder->get_ref<RoomMultiplayerMenu>();
        }
    }
}

void PlayerNetworkController::ReDeactivatePlayerObjects() {
    NetworkView* view = network_view();
    if (!view || view->is_mine()) {
        deactivate_local();
    }
}

// Both halves must handle the same twelve values in the same order, since nothing in the stream
// names them. A field added to one half needs its partner at the same place in the other.
void PlayerNetworkController::on_serialize(NetworkStream& stream) {
    if (stream.is_writing()) {
        Network& net = engine().service<Network>();
        stream.send_next(object().position());
        stream.send_next(object().rotation());
        stream.send_next(object().name());
        // Without a look target, a zero position and an identity rotation still go out, so that
        // the later values keep their places.
        stream.send_next(lookTarget ? lookTarget->position() : Vec3(0.0f));
        stream.send_next(lookTarget ? lookTarget->rotation() : Quat(1, 0, 0, 0));
        const std::optional<std::string> team = own_team(net);
        // Null stands for having no team, which the reader keeps apart from a team with an empty
        // name.
        stream.send_next(team ? Value(*team) : Value());
        stream.send_next(currentAnimation);
        stream.send_next(blendedAnimation);
        stream.send_next(currentWeaponName ? Value(*currentWeaponName) : Value());
        stream.send_next(animType);
        stream.send_next(strileni);
        stream.send_next(static_cast<std::int32_t>(useThisMove));
        return;
    }
    // Read everything first: a bad value abandons the whole serialization, not half of it.
    const Vec3 pos = stream.receive_vec3();
    const Quat rot = stream.receive_quat();
    std::string name = stream.receive_next().as_string();
    const Vec3 look_pos = stream.receive_vec3();
    const Quat look_rot = stream.receive_quat();
    const Value& team = stream.receive_next();
    std::optional<std::string> team_name;
    if (!team.is_null()) {
        team_name = team.as_string();
    }
    std::string anim = stream.receive_next().as_string();
    std::string blended = stream.receive_next().as_string();
    const Value& weapon = stream.receive_next();
    std::optional<std::string> weapon_name;
    if (!weapon.is_null()) {
        weapon_name = weapon.as_string();
    }
    std::string type = stream.receive_next().as_string();
    const bool attacking = stream.receive_bool();
    const int move = stream.receive_int();

    // These are only targets; on_update moves the object towards them over the following frames.
    correctPlayerPos = pos;
    correctPlayerRot = rot;
    if (!m_has_pose) {
        // The first pose: the copy appears there instead of gliding in from its spawn pose.
        m_has_pose = true;
        object().set_position(pos);
        if (glm::length(rot) > 1e-6f) {
            object().set_rotation(rot);  // a zero quaternion has no direction to show
        }
        if (lookTarget) {
            lookTarget->set_position(look_pos);
        }
    }
    PlayerName = std::move(name);
    lookTargetPos = look_pos;
    lookTargetRot = look_rot;
    playerTeam = std::move(team_name);
    currentAnimation = std::move(anim);
    blendedAnimation = std::move(blended);
    currentWeaponName = std::move(weapon_name);
    animType = std::move(type);
    strileni = attacking;
    useThisMove = move;
}

// Restarts the arms from the beginning of the clip. The counter rises even when there is no
// animation to play on.
void PlayerNetworkController::play(const char* clip) {
    ++ruce_plays;
    if (Animation* arms = ruce.get()) {
        arms->clip = clip;
        arms->phase = 0.0f;
    }
}

// The melee arms are handled on every copy, the owner's included; everything after the ownership
// test is for remote copies alone.
void PlayerNetworkController::on_update() {
    if (is_melee(currentWeaponName) && ruce) {
        const char* clip = strileni ? "axe_hit1" : "holdingmeele1h";
        // Starting the clip only when it differs lets it run on; otherwise its phase would go back
        // to 0 each frame.
        if (ruce->clip != clip) {
            play(clip);
        }
    }
    NetworkView* view = network_view();
    playerIsOurs = !view || view->is_mine();
    if (playerIsOurs) {
        return;
    }
    Object& self = object();
    // Nothing received yet: the copy stays at its spawn pose.
    if (m_has_pose) {
        // The share of the remaining way covered this frame: at 0.25, a copy 8 units off moves 2,
        // then 1.5 of the 6 left. The upper limit keeps a long frame from overshooting the target.
        const float t = std::clamp(kSmoothing * engine().delta_time(), 0.0f, 1.0f);
        self.set_position(glm::mix(self.position(), correctPlayerPos, t));
        Quat from = self.rotation();
        // The short way round: q and −q are the same turn.
        if (glm::dot(from, correctPlayerRot) < 0.0f) {
            from = -from;
        }
        // A weighted sum of two unit quaternions is in general shorter than one, so it is brought
        // back to unit length before it is used as a rotation.
        self.set_rotation(glm::normalize(from * (1.0f - t) + correctPlayerRot * t));
        if (lookTarget) {
            lookTarget->set_position(glm::mix(lookTarget->position(), lookTargetPos, t));
            // The rotation is taken over at once, while the position beside it is smoothed.
            lookTarget->set_rotation(lookTargetRot);
        }
    }
    if (self.name() != PlayerName) {
        self.set_name(PlayerName);
    }
    team_rule();
    weapon_switch();
}

void PlayerNetworkController::team_rule() {
    bool tag = false;
    if (rmm && rmm->gameMode == kTeamMatch) {
        const bool mate = playerTeam == own_team(engine().service<Network>());
        if (playerDamage) {
            playerDamage->disableDamage = mate;
        }
        tag = mate;
    }
    if (drawPlayerName) {
        drawPlayerName->set_enabled(tag);
    }
}

// Acts only when the streamed weapon name differs from the one handled last, so models are not
// switched again every frame.
void PlayerNetworkController::weapon_switch() {
    if (prevWeap == currentWeaponName) {
        return;
    }
    if (thirdPersonWeapons) {
        // A copy: switching a model on or off never changes the list, but stay safe.
        const std::vector<Object*> models = thirdPersonWeapons->children();
        for (Object* model : models) {
            // With no weapon, this is false for each model, and all of them are switched off.
            const bool held = currentWeaponName && model->name() == *currentWeaponName;
            model->set_active(held);
            if (held) {
                // Remembered as the receiver for the effects that SyncWeaponsRPC passes on.
                currentActiveWeapon = model->ref();
            }
            play(is_melee(currentWeaponName) ? "holdingmeele1h" : "idlemp5");
        }
    }
    prevWeap = currentWeaponName;
}

// Goes to the other players only, so the sender's own copy does not get the effect back. Without a
// network view nothing is sent.
void PlayerNetworkController::send_weapon_sync(const std::string& method, float value) {
    if (NetworkView* view = network_view()) {
        view->rpc("SyncWeaponsRPC", RpcTarget::others, {Value(method), Value(value)});
    }
}

void PlayerNetworkController::syncMachineGun(float errorAngle) {
    send_weapon_sync("syncMachineGun", errorAngle);
}
// The call carries one float for every kind of weapon, so the count is converted: 8 leaves as
// "syncShotGun" with 8.0, and the held model on each other device is sent that message with that
// value.
void PlayerNetworkController::syncShotGun(int fractions) {
    send_weapon_sync("syncShotGun", float(fractions));
}
void PlayerNetworkController::syncGrenadeLauncher(float initialSpeed) {
    send_weapon_sync("syncGrenadeLauncher", initialSpeed);
}
void PlayerNetworkController::syncKnife() {
    // The zero only fills the second place, because the receiver refuses a call that does not have
    // exactly two arguments.
    send_weapon_sync("syncKnife", 0.0f);
}

void PlayerNetworkController::SyncWeaponsRPC(const Value& args) {
    const ValueArray& a = args.as_array();
    if (a.size() != 2) {
        log::warn("SyncWeaponsRPC: expected 2 arguments, got {}", a.size());
        return;
    }
    const std::string& method = a[0].as_string();
    const float value = a[1].as_float();
    // Only the owner relays his own weapon's effects, and only these: any other name would
    // run whatever operation of that name the model has.
    NetworkView* view = network_view();
    // An avatar without a view has no owner to compare with, so this check is passed over.
    if (view && !view->owned_by(engine().service<Network>().rpc_sender())) {
        log::warn("SyncWeaponsRPC: player {} is not the owner of \"{}\"; ignored",
                  engine().service<Network>().rpc_sender().actor, object().name());
        return;
    }
    if (std::find(kWeaponRelays.begin(), kWeaponRelays.end(), method) == kWeaponRelays.end()) {
        log::warn("SyncWeaponsRPC: \"{}\" is no weapon relay; ignored", method);
        return;
    }
    // Until a weapon model has been made active here there is nothing to receive the effect, and
    // the call is dropped silently. A model that does not handle the message is accepted too.
    if (Object* weapon = currentActiveWeapon.get()) {
        weapon->send_message(method, Value(value), MessageOptions::dont_require_receiver);
    }
}

}  // namespace fintide
