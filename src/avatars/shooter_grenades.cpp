#include "avatars/shooter_grenades.h"

#include <cmath>

#include "effects/ExplosionDamage.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/vec_math.h"
#include "platform/input/input.h"
#include "platform/physics/body.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

namespace fintide {

namespace {

// True for the root itself as well as for everything below it; a null root matches nothing.
bool belongs_to(const Object& o, const Object* root) {
    for (const Object* up = &o; up; up = up->parent()) {
        if (up == root) {
            return true;
        }
    }
    return false;
}

}  // namespace

// ---- the grenade ----

bool ShooterGrenade::touches(Vec3 at) const {
    // The ground is tested by height, which is why terrain colliders are skipped further down.
    // With a radius of 0.12 over ground at 0, a centre at 0.12 or lower touches. Without a physics
    // world only the fuse ends the flight.
    const PhysicsWorld* world = engine().find_service<PhysicsWorld>();
    if (!world) {
        return false;
    }
    float ground = 0.0f;
    if (world->ground_height(at.x, at.z, ground) && at.y - radius <= ground) {
        return true;
    }
    const Object* own = thrower.get();
    for (Collider* c : world->overlap_sphere(at, radius)) {
        // Triggers (the dead zone, the avatars' senses) are not there to be hit.
        if (c->is_trigger || c->shape() == ColliderShape::terrain ||
            (own && belongs_to(c->object(), own))) {
            continue;
        }
        return true;
    }
    return false;
}

void ShooterGrenade::on_physics_step() {
    if (m_burst) {
        return;
    }
    const float dt = engine().delta_time();
    m_age += dt;
    if (!m_landed) {
        // Steps of at most a radius, so a throw does not pass through a thin wall.
        const float travel = glm::length(velocity) * dt;
        // At 11 m/s and a 0.02 s step the travel is 0.22 m, which over a radius of 0.12 rounds up
        // to 2 steps of 0.01 s. The lower bound of 1 avoids a division by zero for a grenade at
        // rest, the upper one limits the work for a very fast one.
        const int steps = std::clamp(int(std::ceil(travel / radius)), 1, 64);
        const float h = dt / float(steps);
        Vec3 at = object().position();
        for (int i = 0; i < steps; ++i) {
            velocity += Body::gravity * h;
            at += velocity * h;
            if (touches(at)) {
                // Stops at the touching position. Later calls skip the movement, so a remote copy
                // lies there while its age keeps counting.
                m_landed = true;
                break;
            }
        }
        object().set_position(at);
    }
    if (isRemote) {
        // Normally the owner's report has burst the copy before this; with the default fuse the
        // fallback comes at 2.5 + 1 = 3.5 s.
        if (m_age >= fuse + kRemoteGrace) {
            burst(object().position());
        }
        return;
    }
    if (m_landed || m_age >= fuse) {
        burst(object().position());
    }
}

void ShooterGrenade::burst(Vec3 at) {
    if (m_burst) {
        return;
    }
    // Set before the explosion is spawned, so nothing that the blast triggers can burst this
    // grenade a second time.
    m_burst = true;
    object().set_position(at);
    spawn_explosion(engine(), at, isRemote, blastDamage, blastRadius);
    if (!isRemote) {
        // If the hand is gone no report is sent, and the copies elsewhere fall back on their grace
        // period.
        if (ShooterGrenades* h = hand.get()) {
            h->burst_of(id, at);
        }
    }
    engine().destroy(object());
}

// ---- the hand ----

void ShooterGrenades::operations(OperationTable& table) {
    table.add_remote("GrenadeThrown", &ShooterGrenades::GrenadeThrown);
    table.add_remote("GrenadeBurst", &ShooterGrenades::GrenadeBurst);
}

// An avatar without a network view counts as the local player's, so grenades also work without a
// network.
bool ShooterGrenades::is_mine() const {
    const NetworkView* view = network_view();
    return !view || view->is_mine();
}

// Only the player who owns this avatar may throw or burst its grenades; without a view there is no
// owner to match, so the call is refused.
bool ShooterGrenades::from_owner() const {
    const NetworkView* view = network_view();
    return view && engine().service<Network>().rpc_sender() == view->owner;
}

bool ShooterGrenades::ready() const {
    return engine().game_time() >= m_next_throw;
}

void ShooterGrenades::on_update() {
    if (!is_mine()) {
        return;
    }
    const Input* input = engine().find_service<Input>();
    if (input && input->key_down("g")) {
        Throw();
    }
}

ShooterGrenade* ShooterGrenades::spawn(Vec3 origin, Vec3 velocity, bool remote, int id) {
    Object* o = engine().spawn(grenade, origin);
    ShooterGrenade* g = o ? o->get<ShooterGrenade>() : nullptr;
    if (!g) {
        log::error("{}: grenade template \"{}\" has no ShooterGrenade", object().name(),
                   grenade.name);
        if (o) {
            engine().destroy(*o);
        }
        return nullptr;
    }
    m_thrown_at = engine().game_time();
    g->velocity = velocity;
    g->isRemote = remote;
    g->id = id;
    g->thrower = object().ref();
    if (!remote) {
        g->hand = object().get_ref<ShooterGrenades>();
    }
    return g;
}

ShooterGrenade* ShooterGrenades::Throw() {
    if (!is_mine() || !ready() || !object().active_in_hierarchy()) {
        return nullptr;
    }
    Vec3 heading = object().forward();
    heading.y = 0.0f;
    if (glm::length(heading) < 1e-4f) {
        return nullptr;
    }
    heading = glm::normalize(heading);
    // The wait starts here, before the spawn, so it runs even if the spawn fails.
    m_next_throw = engine().game_time() + cooldown;
    const float a = glm::radians(throwAngle);
    // With the defaults, 11 m/s at 25 degrees splits into about 10 m/s forward and 4.6 m/s
    // upwards.
    const Vec3 velocity = (heading * std::cos(a) + Vec3(0.0f, std::sin(a), 0.0f)) * throwSpeed;
    // Out of the thrower's own body, so the first step does not touch him.
    const Vec3 origin = (eye ? eye->position() : object().position()) + heading * 0.6f;
    // Numbers are unique within this hand only, which is enough because each avatar's copies keep
    // their own map.
    const int id = m_next_id++;
    ShooterGrenade* g = spawn(origin, velocity, false, id);
    // Announced only if the grenade exists here, since otherwise no burst would follow.
    if (g) {
        if (NetworkView* view = network_view()) {
            view->rpc("GrenadeThrown", RpcTarget::others,
                      {Value(std::int32_t(id)), Value(origin), Value(velocity)});
        }
    }
    return g;
}

void ShooterGrenades::burst_of(int id, Vec3 at) {
    if (NetworkView* view = network_view()) {
        view->rpc("GrenadeBurst", RpcTarget::others, {Value(std::int32_t(id)), Value(at)});
    }
}

void ShooterGrenades::GrenadeThrown(const Value& args) {
    const ValueArray& a = args.as_array();
    // The size is checked before any element is read.
    if (a.size() != 3 || !from_owner()) {
        log::warn("GrenadeThrown: not the avatar's owner's, or not [id, origin, velocity]");
        return;
    }
    const int id = a[0].as_int();
    const Vec3 origin = a[1].as_vec3();
    const Vec3 velocity = a[2].as_vec3();
    if (!finite(origin) || !finite(velocity)) {
        log::warn("GrenadeThrown: a position or velocity that is not finite; ignored");
        return;
    }
    // Copies that burst by themselves leave empty references behind; they are cleared at each new
    // throw so the map does not keep growing.
    std::erase_if(m_flying, [](const auto& kv) { return !kv.second; });
    if (ShooterGrenade* g = spawn(origin, velocity, true, id)) {
        m_flying[id] = Ref<ShooterGrenade>(g->object().weak_from_this(), g);
    }
}

void ShooterGrenades::GrenadeBurst(const Value& args) {
    const ValueArray& a = args.as_array();
    if (a.size() != 2 || !from_owner()) {
        log::warn("GrenadeBurst: not the avatar's owner's, or not [id, position]");
        return;
    }
    const int id = a[0].as_int();
    const Vec3 at = a[1].as_vec3();
    if (!finite(at)) {
        log::warn("GrenadeBurst: a position that is not finite; ignored");
        return;
    }
    // The entry is dropped whether or not its copy still exists, as each number bursts once. The
    // reported position overrides wherever the copy had come to rest.
    auto it = m_flying.find(id);
    ShooterGrenade* g = it == m_flying.end() ? nullptr : it->second.get();
    if (it != m_flying.end()) {
        m_flying.erase(it);
    }
    if (g) {
        g->burst(at);
    } else {
        // Thrown before this copy existed, or already gone off by itself: still seen.
        spawn_explosion(engine(), at, true);
    }
}

}  // namespace fintide
