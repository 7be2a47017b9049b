#include "shark/jidlo.h"

#include "platform/core/engine.h"
#include "platform/network/network.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"
#include "shark/zralok.h"

namespace fintide {

void jidlo::operations(OperationTable& table) {
    table.add("vypni", &jidlo::vypni);
    table.add("vypniMP", &jidlo::vypniMP);
    table.add("die", &jidlo::die);
    table.add("dieMP", &jidlo::dieMP);
    table.add("restart", &jidlo::restart);
}

void jidlo::on_trigger_stay(Collider& other) {
    if (!other.object().compare_tag("Shark")) {
        return;
    }
    const zralok* shark = other.object().get<zralok>();
    if (shark && shark->skokk) {
        DoDamage(other);
    }
}

void jidlo::DoDamage(Collider& other) {
    const double now = engine().game_time();
    // One hit per damageDelay seconds, however often the trigger reports: with a delay of 1, a hit
    // at 10.0 s blocks others until after 11.0 s.
    if (now > lastDamageTime + damageDelay) {
        other.object().send_message_upwards("Damage", Value(damage),
                                            MessageOptions::require_receiver);
        lastDamageTime = now;
    }
}

void jidlo::hide() {
    if (auto* collider = object().get<CapsuleCollider>()) {
        collider->set_enabled(false);
    }
    if (auto* mesh = object().get_in_children<SkinnedMeshRenderer>()) {
        mesh->visible = false;
    }
}

void jidlo::vypni() {
    if (done) {
        return;
    }
    // Set first, so a second call can neither spawn more remains nor queue another die.
    done = true;
    hide();
    if (Object* remains = engine().spawn(Fractured, object().position(), object().rotation())) {
        engine().destroy_after(*remains, 5.0);
    }
    invoke("die", 2.0);
}

void jidlo::die() {
    engine().destroy(object());
}

void jidlo::vypniMP() {
    hide();
    engine().service<Network>().spawn(Fractured.name, object().position(), object().rotation(), 0);
    invoke("dieMP", 2.0);
}

void jidlo::dieMP() {
    const NetworkView* view = object().get<NetworkView>();
    // Only the owner's copy asks the network to destroy the object.
    if (view && view->is_mine()) {
        engine().service<Network>().destroy(object());
    }
}

void jidlo::restart() {
    if (auto* collider = object().get<CapsuleCollider>()) {
        collider->set_enabled(true);
    }
    if (auto* mesh = object().get_in_children<SkinnedMeshRenderer>()) {
        mesh->visible = true;
    }
    zivoty = 500;
}

}  // namespace fintide
