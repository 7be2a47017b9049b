#include "shark/skriptnaMP.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "shark/zralok.h"
#include "values/engine_error.h"

namespace fintide {

void skriptnaMP::operations(OperationTable& table) {
    table.add("UpdateData", &skriptnaMP::UpdateData);
}

void skriptnaMP::on_create() {
    NetworkView* view = network_view();
    if (!view || view->is_mine()) {
        return;
    }
    if (obj.size() < 3 || !player) {
        throw EngineError("skriptnaMP needs three objects in obj and a player");
    }
    for (std::size_t i = 0; i < 3; ++i) {
        if (obj[i]) {
            obj[i]->set_active(false);
        }
    }
    zralok* controller = player->get<zralok>();
    if (!controller) {
        throw EngineError("skriptnaMP: the player carries no shark controller");
    }
    controller->set_enabled(false);
    start_routine(UpdateData(), "UpdateData");
}

void skriptnaMP::on_serialize(NetworkStream& stream) {
    if (!player) {
        return;
    }
    if (stream.is_writing()) {
        stream.send_next(player->position());
        stream.send_next(player->rotation());
    } else {
        position = stream.receive_vec3();
        rotation = stream.receive_quat();
        if (!m_has_pose) {
            // The first pose: the copy appears there instead of gliding in from its spawn.
            m_has_pose = true;
            player->set_position(position);
            if (glm::length(rotation) > 1e-6f) {
                player->set_rotation(rotation);  // a zero quaternion has no direction to show
            }
        }
    }
}

Routine skriptnaMP::UpdateData() {
    for (;;) {
        // Nothing received yet: the copy stays at its spawn pose.
        if (Object* p = m_has_pose ? player.get() : nullptr) {
            const float t = std::clamp(engine().delta_time() * smoothing, 0.0f, 1.0f);
            p->set_position(glm::mix(p->position(), position, t));
            Quat from = p->rotation();
            Quat to = rotation;
            if (glm::dot(from, to) < 0.0f) {
                to = -to;  // the short way round; the same rotation either sign
            }
            const Quat blended = from * (1.0f - t) + to * t;
            if (glm::length(blended) > 1e-6f) {
                p->set_rotation(glm::normalize(blended));
            }
        }
        co_await next_frame();
    }
}

}  // namespace fintide
