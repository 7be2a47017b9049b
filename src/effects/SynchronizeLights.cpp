/*
 * Copies the direction and colour of up to two lights into the object's own material on each late
 * update, after the frame's ordinary updates have had their chance to move the lights.
 */
#include "effects/SynchronizeLights.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/material_vectors.h"
#include "platform/render/mesh_renderer.h"

namespace fintide {

namespace {

// An unrotated light yields (0, 0, -1, 0); the zero w marks a direction, not a point.
void feed(Material& material, const Light& light, const char* direction, const char* colour) {
    const Vec3 d = light.object().rotation() * Vec3(0.0f, 0.0f, -1.0f);
    set_vector(material, direction, glm::vec4(d, 0.0f));
    set_vector(material, colour, light.color);
}

}  // namespace

void SynchronizeLights::on_late_update() {
    // Every renderer holds its own material, so this never touches another object's.
    auto* renderer = object().get<MeshRenderer>();
    if (!renderer) {
        // Logged once per component, not every frame.
        if (!m_reported_missing_renderer) {
            log::error("{}: SynchronizeLights needs a MeshRenderer on its own object",
                       object().name());
            m_reported_missing_renderer = true;
        }
        return;
    }
    // An empty light is skipped, leaving the material's earlier values in place.
    if (light0) {
        feed(renderer->material, *light0, "_LightDirection0", "_MyLightColor0");
    }
    if (light1) {
        feed(renderer->material, *light1, "_LightDirection1", "_MyLightColor1");
    }
}

}  // namespace fintide
