#include "avatars/shooter_controls.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "avatars/PlayerDamage.h"
#include "avatars/PlayerNetworkController.h"
#include "avatars/explosive_barrel.h"
#include "avatars/gun_effects.h"
#include "match/RoomMultiplayerMenu.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/gui/widgets.h"
#include "platform/input/input.h"
#include "platform/physics/character_mover.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

namespace fintide {

namespace {

bool belongs_to(const Object& o, const Object& root) {
    for (const Object* up = &o; up; up = up->parent()) {
        if (up == &root) {
            return true;
        }
    }
    return false;
}

// A solid (wall, crate, ramp) between the muzzle and the hit, `distance` along `dir`.
bool blocked(Engine& engine, Vec3 origin, Vec3 dir, float distance, const Object& self,
             const Object& target) {
    // Samples points along the line instead of casting a ray: for a hit at 1 m it tests 0.25, 0.5
    // and 0.75 m. With no physics world nothing counts as cover.
    const auto* world = engine.find_service<PhysicsWorld>();
    if (!world) {
        return false;
    }
    constexpr float kStep = 0.25f;
    for (float t = kStep; t < distance; t += kStep) {
        for (Collider* c : world->overlap_sphere(origin + dir * t, 0.02f)) {
            // The shooter's and the target's own colliders are passed over, or their bodies would
            // count as cover for themselves.
            if (c->is_trigger || c->shape() == ColliderShape::terrain ||
                belongs_to(c->object(), self) || belongs_to(c->object(), target)) {
                continue;
            }
            return true;
        }
    }
    return false;
}

// The tagged object need not carry the room itself: its parents are searched too. Null when there
// is no such object or no room above it.
RoomMultiplayerMenu* find_session(Engine& engine) {
    for (Object* up = engine.find_with_tag("Network"); up; up = up->parent()) {
        if (auto* room = up->get<RoomMultiplayerMenu>()) {
            return room;
        }
    }
    return nullptr;
}

}  // namespace

void ShooterMotor::on_update() {
    Input* input = engine().find_service<Input>();
    const float dt = engine().delta_time();
    Object& self = object();
    const float turn = input ? input->axis("Horizontal") : 0.0f;
    const float walk = input ? input->axis("Vertical") : 0.0f;
    if (turn != 0.0f) {
        // Multiplying from the left turns about the world's vertical axis. At full input and a
        // 0.02 s frame that is 140 * 0.02 = 2.8 degrees.
        self.set_rotation(glm::angleAxis(glm::radians(turn * turnSpeed * dt), Vec3(0, 1, 0)) *
                          self.rotation());
    }
    Vec3 heading = self.forward();
    heading.y = 0.0f;
    if (glm::length(heading) > 1e-4f) {
        heading = glm::normalize(heading);
    }
    // Positive means downwards. Gravity is added even on the ground, so each move presses slightly
    // down before the grounded test clears the speed again.
    m_fall_speed += gravity * dt;
    const Vec3 step = heading * (std::clamp(walk, -1.0f, 1.0f) * walkSpeed * dt) +
                      Vec3(0.0f, -m_fall_speed * dt, 0.0f);
    if (CharacterMover* m = mover.get()) {
        m->move(step);
        if (m->is_grounded()) {
            m_fall_speed = 0.0f;
        }
    } else {
        self.set_position(self.position() + step);
    }
}

// Publishes the starting weapon, so the controller has a name before any key is pressed.
void ShooterWeapons::on_start() {
    hold(current);
}

void ShooterWeapons::hold(int index) {
    if (weapons.empty()) {
        return;
    }
    current = std::clamp(index, 0, int(weapons.size()) - 1);
    if (controller) {
        controller->currentWeaponName = weapons[std::size_t(current)].name;
        // The other copies switch their models as they hear of it; the owner's in his hand.
        if (Object* models = controller->thirdPersonWeapons.get()) {
            for (Object* model : models->children()) {
                model->set_active(model->name() == weapons[std::size_t(current)].name);
            }
        }
    }
    if (m_rounds < 0) {
        m_rounds = 0;
        for (const ShooterWeapon& w : weapons) {
            m_rounds = std::max(m_rounds, w.magazine);
        }
    }
    show_ammo();
}

bool ShooterWeapons::reloading() const {
    return m_loaded_at >= 0.0;
}

void ShooterWeapons::start_reload() {
    const ShooterWeapon& w = weapons[std::size_t(current)];
    if (w.magazine > 0 && !reloading() && m_rounds < w.magazine) {
        m_loaded_at = engine().game_time() + double(std::max(w.reload, 0.0f));
        show_ammo();
    }
}

void ShooterWeapons::show_ammo() {
    Label* label = ammo.get();
    if (!label || weapons.empty()) {
        return;
    }
    const ShooterWeapon& w = weapons[std::size_t(current)];
    label->set_text(w.magazine <= 0 ? "" : reloading() ? "..." : std::to_string(m_rounds));
}

void ShooterWeapons::on_update() {
    Input* input = engine().find_service<Input>();
    if (!input || weapons.empty()) {
        return;
    }
    if (input->key_down("1")) {
        hold(0);
    } else if (input->key_down("2")) {
        hold(1);
    } else if (input->key_down("q")) {
        hold((current + 1) % int(weapons.size()));
    }
    const double now = engine().game_time();
    const ShooterWeapon& w = weapons[std::size_t(current)];
    if (reloading() && now >= m_loaded_at) {
        m_loaded_at = -1.0;
        m_rounds = w.magazine;
        show_ammo();
    }
    if (input->key_down("r") || (w.magazine > 0 && m_rounds <= 0)) {
        start_reload();
    }
    const bool empty = w.magazine > 0 && (reloading() || m_rounds <= 0);
    const bool firing = (input->key_held("space") || input->key_down("space")) && !empty;
    if (controller) {
        controller->strileni = firing;
    }
    if (firing && now >= m_next_attack) {
        m_next_attack = now + w.cooldown;
        attack();
        if (w.magazine > 0) {
            --m_rounds;
            show_ammo();
            if (m_rounds <= 0) {
                start_reload();
            }
        }
    }
}

PlayerDamage* ShooterWeapons::attack() {
    if (weapons.empty()) {
        return nullptr;
    }
    const ShooterWeapon& w = weapons[std::size_t(current)];
    Object& self = object();
    const Vec3 origin = eye ? eye->position() : self.position() + Vec3(0, 1.5f, 0);
    Vec3 dir = self.forward();
    dir.y = 0.0f;
    if (glm::length(dir) < 1e-4f) {
        return nullptr;
    }
    dir = glm::normalize(dir);
    PlayerDamage* target = nullptr;
    float best = std::numeric_limits<float>::max();
    float amount = 0.0f;
    Object* hit_object = nullptr;
    for (Object* other : engine().find_all_with_tag("Remote")) {
        auto* pd = other->get<PlayerDamage>();
        if (!pd || pd->weKilled || !other->active_in_hierarchy()) {
            continue;
        }
        if (w.melee) {
            Vec3 to = other->position() - self.position();
            to.y = 0.0f;
            const float d = glm::length(to);
            if (d <= w.range && d < best && (d < 0.3f || glm::dot(to / d, dir) > 0.7f)) {
                best = d;
                target = pd;
                amount = w.damage;
            }
            continue;
        }
        for (const HitBoxes& h : pd->hitBoxes) {
            const Collider* c = h.box.get();
            if (!c || !c->is_active_and_enabled()) {
                continue;
            }
            const float t = c->bounds().ray_entry(origin, dir);
            if (t >= 0.0f && t <= w.range && t < best) {
                best = t;
                target = pd;
                hit_object = other;
                amount = h.damage * w.damage;
            }
        }
    }
    // A standing tank nearer than any body part takes the shot and goes off.
    ExplosiveBarrel* barrel = nullptr;
    if (!w.melee) {
        for (Object* o : engine().find_all_with_tag(kBarrelTag)) {
            auto* b = o->get<ExplosiveBarrel>();
            const Object* tank = b ? b->body.get() : nullptr;
            const Collider* c = tank ? tank->get<Collider>() : nullptr;
            if (!c || b->state() == ExplosiveBarrel::State::down || !c->is_active_and_enabled()) {
                continue;
            }
            const float t = c->bounds().ray_entry(origin, dir);
            if (t >= 0.0f && t <= w.range && t < best) {
                best = t;
                barrel = b;
                hit_object = o;
            }
        }
    }
    if (controller) {
        if (w.melee) {
            controller->syncKnife();
        } else {
            controller->syncMachineGun(0.0f);
        }
    }
    if (GunEffects* shot = effects.get(); shot && !w.melee) {
        shot->fired();
    }
    if (hit_object && blocked(engine(), origin, dir, best, self, *hit_object)) {
        target = nullptr;  // the shot hits the cover
        barrel = nullptr;
    }
    if (barrel) {
        barrel->Shot();
        return nullptr;
    }
    if (target) {
        ++m_hits;
        target->TotalDamage(amount);
    }
    return target;
}

// Registered for local calls by name only, not offered to other players.
void ShooterRagdoll::operations(OperationTable& table) {
    table.add("RespawnAfter", &ShooterRagdoll::RespawnAfter);
    table.add("clearCamera", &ShooterRagdoll::clearCamera);
}

void ShooterRagdoll::RespawnAfter() {
    start_routine(respawn(), "respawn");
}

// The ending without a respawn: the body switches off its camera and is removed after its
// lifetime.
void ShooterRagdoll::clearCamera() {
    if (cameraObject) {
        cameraObject->set_active(false);
    }
    engine().destroy_after(object(), lifetime);
}

Routine ShooterRagdoll::respawn() {
    co_await wait_seconds(respawnDelay);
    RoomMultiplayerMenu* room = find_session(engine());
    // The match may have changed during the wait, so it is looked up afresh: no new avatar if one
    // already exists, the round is over or the player is in neither team.
    if (room && !room->Player && !room->roundEnded) {
        const std::string team = room->local_team();
        if (team == room->team_1.teamName || team == room->team_2.teamName) {
            room->SpawnPlayer(team);
        }
    }
    // The body goes whether or not a new avatar was spawned, and last, since this routine belongs
    // to it.
    engine().destroy(object());
}

}  // namespace fintide
