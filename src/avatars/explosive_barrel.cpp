#include "avatars/explosive_barrel.h"

#include "effects/ExplosionDamage.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"

namespace fintide {

void ExplosiveBarrel::operations(OperationTable& table) {
    table.add("ApplyDamage", &ExplosiveBarrel::ApplyDamage);
    table.add_remote("BarrelBurst", &ExplosiveBarrel::BarrelBurst);
}

void ExplosiveBarrel::ApplyDamage(float damage) {
    if (m_state != State::standing || !(damage > 0.0f)) {
        return;
    }
    // A moment's delay, so tanks side by side go off one after another.
    m_state = State::fused;
    start_routine(chain(), "chain");
}

void ExplosiveBarrel::Shot() {
    if (m_state == State::down) {
        return;
    }
    stop_routine("chain");
    burst(false);
}

void ExplosiveBarrel::BarrelBurst() {
    // Down already: this device set it off too, at about the same moment, and dealt its own
    // blows then; only one burst is shown.
    if (m_state == State::down) {
        return;
    }
    stop_routine("chain");
    burst(true);
}

Routine ExplosiveBarrel::chain() {
    co_await wait_seconds(chainDelay);
    if (m_state == State::fused) {
        burst(false);
    }
}

void ExplosiveBarrel::burst(bool remote) {
    m_state = State::down;
    Vec3 at = object().position();
    if (body) {
        if (const Collider* c = body->get<Collider>()) {
            at = c->bounds().center();  // from the middle of the tank, not its foot
        }
        // Off before the blast: it must not find the tank itself and set it off again.
        body->set_active(false);
    }
    spawn_explosion(engine(), at, remote, blastDamage, blastRadius);
    if (!remote) {
        if (NetworkView* view = network_view()) {
            view->rpc("BarrelBurst", RpcTarget::others);
        }
    }
    start_routine(standUp(), "standUp");
}

Routine ExplosiveBarrel::standUp() {
    co_await wait_seconds(respawnDelay);
    if (body) {
        body->set_active(true);
    }
    m_state = State::standing;
}

}  // namespace fintide
