/*
 * Ages a cloud in game time, growing and fading it each update after on_start has booked its
 * removal.
 */
#include "content/blood_cloud.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/render/mesh_renderer.h"

namespace fintide {

void BloodCloud::on_start() {
    m_born = engine().game_time();
    engine().destroy_after(object(), lifetime);
}

void BloodCloud::on_update() {
    const float age = static_cast<float>(engine().game_time() - m_born);
    object().set_local_scale(Vec3(1.0f + growth * age));
    if (auto* mesh = object().get_in_children<MeshRenderer>()) {
        // At 2 s of a 4 s life alpha is 0.5 * 0.8 = 0.4.
        mesh->material.color.a = std::clamp(1.0f - age / lifetime, 0.0f, 1.0f) * 0.8f;
    }
}

}  // namespace fintide
