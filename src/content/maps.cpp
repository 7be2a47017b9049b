#include "content/maps.h"

#include <cmath>

#include "content/sea_map.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"

namespace fintide {

namespace {

// Sand dunes: gentle enough that prey paths a little above them stay above them.
float dunes(float x, float z) {
    // The two waves add up to at most 0.8 + 0.35 = 1.15 units above or below zero.
    return 0.8f * std::sin(x * 0.045f) * std::cos(z * 0.05f) +
           0.35f * std::sin(x * 0.11f + z * 0.07f);
}

// A volcanic island north of the hunting grounds, breaking the surface at 30.
float island(float x, float z) {
    const float dx = x - 10.0f;
    const float dz = z - 120.0f;
    const float r2 = (dx * dx + dz * dz) / (45.0f * 45.0f);
    // The cone peaks near 42 at (10, 120); 45 units away r2 is 1 and it adds only 42 * exp(-1.6),
    // about 8.5.
    return dunes(x, z) * 0.7f + 42.0f * std::exp(-r2 * 1.6f);
}

Object& place(Engine& engine, Object& parent, const std::string& mesh, Vec3 at, float scale,
              glm::vec4 colour, bool solid) {
    Object& o = engine.create_object(mesh, &parent);
    o.set_position(at);
    o.set_local_scale(Vec3(scale));
    auto& renderer = o.add<MeshRenderer>();
    renderer.mesh = mesh;
    renderer.material.color = colour;
    if (solid) {
        o.add<SphereCollider>().radius = 0.9f * scale;
    }
    return o;
}

// Rocks and weed on a ring outside the prey paths, so they frame the hunt without trapping
// the shark. `count` grows with quality.
void scatter(Engine& engine, Object& parent, const SeaMapLayout& layout, int count, float ring,
             unsigned salt) {
    for (int i = 0; i < count; ++i) {
        // The salt turns the whole ring by 0.37 of a step per unit, so rings with different salts
        // do not line up. Salt 1 with 12 items shifts each by 0.37 * 30, about 11 degrees.
        const float a = 6.2831853f * (float(i) + 0.37f * float(salt % 7)) / float(count);
        // The sine moves each item up to 12 units in or out, so ring 85 spans 73 to 97. No random
        // source is used, so every load gives the same layout.
        const float r = ring + 12.0f * std::sin(float(i * 7 + salt));
        const float x = r * std::cos(a);
        const float z = r * std::sin(a);
        const float y = layout.floor_height(x, z);
        // Every third item is a solid rock, the rest weed without a collider: 12 items give 4
        // rocks.
        if (i % 3 == 0) {
            place(engine, parent, "rock", {x, y, z}, 2.0f + float(i % 4), {0.42f, 0.4f, 0.36f, 1},
                  true);
        } else {
            place(engine, parent, "weed", {x, y, z}, 1.2f + 0.3f * float(i % 3),
                  {0.16f, 0.5f, 0.25f, 1}, false);
        }
    }
}

SeaMapLayout hra_layout() {
    SeaMapLayout layout;
    layout.scene = "Hra";
    layout.floor_height = dunes;
    layout.camera_far_clip = 300.0f;
    layout.water_colour = {0.03f, 0.24f, 0.34f, 1.0f};
    layout.floor_surface = "sand";
    layout.build_scenery = [](Engine& engine, Object& scenery, Object& low, Object& high) {
        // Made afresh because the outer `layout` is gone by the time the callback runs. This does
        // not recurse without end: hra_layout only stores the lambda.
        const SeaMapLayout self = hra_layout();
        scatter(engine, scenery, self, 12, 85.0f, 1);
        scatter(engine, low, self, 8, 100.0f, 2);
        scatter(engine, high, self, 40, 100.0f, 3);
    };
    return layout;
}

SeaMapLayout island_layout() {
    SeaMapLayout layout;
    layout.scene = "island scene";
    layout.floor_height = island;
    layout.camera_far_clip = 400.0f;
    layout.water_colour = {0.05f, 0.3f, 0.36f, 1.0f};
    layout.floor_surface = "island";
    layout.build_scenery = [](Engine& engine, Object& scenery, Object& low, Object& high) {
        const SeaMapLayout self = island_layout();
        scatter(engine, scenery, self, 16, 80.0f, 4);
        // Quality object 0: the far reef, dropped at the lowest quality.
        scatter(engine, low, self, 30, 140.0f, 5);
        Object& buoy =
            place(engine, high, "buoy", {40.0f, 30.0f, 60.0f}, 1.5f, {1, 0.3f, 0.1f, 1}, false);
        buoy.set_name("buoy");
    };
    return layout;
}

}  // namespace

void register_maps(Engine& engine) {
    // The layout is made when the scene is built, not at registration.
    engine.scenes().add("Hra", [](Engine& e) { build_sea_map(e, hra_layout()); });
    engine.scenes().add("island scene", [](Engine& e) { build_sea_map(e, island_layout()); });
}

}  // namespace fintide
