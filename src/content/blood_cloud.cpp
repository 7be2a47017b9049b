#include "content/blood_cloud.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/render/mesh_renderer.h"

namespace fintide {

namespace {
// The alpha the puffs and the soft sprite among them start with.
constexpr float kPuffsAlpha = 0.8f, kSpriteAlpha = 0.5f;
}  // namespace

void BloodCloud::operations(OperationTable& table) {
    table.add("BleedFrom", &BloodCloud::BleedFrom);
}

void BloodCloud::on_create() {
    m_born = engine().game_time();
    engine().destroy_after(object(), lifetime);
    on_update();
}

void BloodCloud::BleedFrom(Vec3 at) {
    m_from = at;
    on_update();
}

void BloodCloud::on_update() {
    Object* look = puffs.get();
    if (!look) {
        return;
    }
    const float age = std::max(0.0f, static_cast<float>(engine().game_time() - m_born));
    const float t = std::clamp(age / lifetime, 0.0f, 1.0f);
    // Carried fast at first and slower as it spreads, as a cloud loses its push in the water.
    const float carried = 1.0f - (1.0f - t) * (1.0f - t);
    const Vec3 to = object().position();
    look->set_position(m_from ? *m_from + (to - *m_from) * carried : to);
    look->set_local_scale(Vec3(start_scale + growth * age));
    const float left = 1.0f - t;
    if (auto* mesh = look->get<MeshRenderer>()) {
        mesh->material.color.a = left * kPuffsAlpha;
    }
    for (Object* sprite : look->children()) {
        if (auto* mesh = sprite->get<MeshRenderer>()) {
            mesh->material.color.a = left * kSpriteAlpha;
        }
    }
}

}  // namespace fintide
