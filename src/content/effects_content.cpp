#include "content/effects_content.h"

#include <cmath>

#include "effects/BillboardScript.h"
#include "effects/BloodSplatterScript.h"
#include "effects/ExplosionDamage.h"
#include "effects/PlanetMouseOrbit.h"
#include "effects/SynchronizeLights.h"
#include "platform/core/engine.h"
#include "platform/render/light.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_emitter.h"

namespace fintide {

namespace {

// A splash lying in the local XZ plane, seen from above (+Y): a ragged disc.
MeshData blood_decal_mesh() {
    MeshData m;
    MeshBuilder b(m);
    constexpr int kPoints = 12;
    const glm::vec4 dark{0.45f, 0.02f, 0.02f, 1.0f};
    for (int i = 0; i < kPoints; ++i) {
        const float a0 = 6.2831853f * float(i) / kPoints;
        const float a1 = 6.2831853f * float(i + 1) / kPoints;
        // Alternate long and short spokes so the edge reads as a splash, not a coin.
        const float r0 = (i % 2 == 0) ? 0.5f : 0.32f;
        const float r1 = ((i + 1) % 2 == 0) ? 0.5f : 0.32f;
        b.triangle({0.0f, 0.0f, 0.0f}, {r0 * std::sin(a0), 0.0f, r0 * std::cos(a0)},
                   {r1 * std::sin(a1), 0.0f, r1 * std::cos(a1)}, dark);
    }
    return m;
}

// A disc one unit across in the local XZ plane facing +Y, solid in the middle and fading to
// nothing at the rim: what a billboard turns to the camera, a soft glow rather than a card.
MeshData sprite_glow_mesh() {
    constexpr int kSegments = 20;
    MeshData m;
    m.positions.push_back(Vec3(0.0f));
    m.colors.emplace_back(1.0f);
    for (int i = 0; i < kSegments; ++i) {
        const float a = 2.0f * 3.14159265f * float(i) / kSegments;
        m.positions.emplace_back(0.5f * std::sin(a), 0.0f, 0.5f * std::cos(a));
        m.colors.emplace_back(1.0f, 1.0f, 1.0f, 0.0f);
    }
    m.normals.assign(m.positions.size(), Vec3(0.0f, 1.0f, 0.0f));
    for (int i = 0; i < kSegments; ++i) {
        m.indices.insert(m.indices.end(),
                         {0u, std::uint32_t(1 + i), std::uint32_t(1 + (i + 1) % kSegments)});
    }
    return m;
}

Object& make_blood_decal(Engine& engine) {
    Object& decal = engine.create_object(kBloodDecalTemplate);
    decal.set_tag("blood");
    auto& mesh = decal.add<MeshRenderer>();
    mesh.mesh = "blood_decal";
    mesh.material.color = {0.6f, 0.05f, 0.05f, 0.85f};
    return decal;
}

Object& make_explosion(Engine& engine, const char* name, bool remote) {
    Object& blast = engine.create_object(name);
    auto& explosion = blast.add<ExplosionDamage>();
    explosion.isRemote = remote;
    // The burst is the fireball: half a second of fast, big, fading sparks.
    auto& emitter = blast.add<ParticleEmitter>();
    emitter.rate = 400.0f;
    emitter.lifetime = 0.9f;
    emitter.speed = 7.0f;
    emitter.size = 0.9f;
    emitter.color = {1.0f, 0.6f, 0.15f, 0.9f};
    return blast;
}

}  // namespace

void register_effects_content(Engine& engine) {
    if (auto* meshes = engine.find_service<MeshLibrary>()) {
        meshes->add("blood_decal", blood_decal_mesh);
        meshes->add("sprite_glow", sprite_glow_mesh);
    }
    engine.templates().add(kBloodDecalTemplate,
                           [](Engine& e) -> Object& { return make_blood_decal(e); });
    engine.templates().add(kExplosionTemplate, [](Engine& e) -> Object& {
        return make_explosion(e, kExplosionTemplate, false);
    });
    engine.templates().add(kRemoteExplosionTemplate, [](Engine& e) -> Object& {
        return make_explosion(e, kRemoteExplosionTemplate, true);
    });
}

BloodSplatterScript& add_blood_decals(Engine& engine, Object& parent) {
    // Parenting keeps the world pose, so each child is put back on its parent.
    Object& splatter = engine.create_object("blood splatter", &parent);
    splatter.set_local_position(Vec3(0.0f));
    Object& position = engine.create_object("blood position", &splatter);
    position.set_local_position(Vec3(0.0f));
    Object& rotation = engine.create_object("blood rotation", &splatter);
    rotation.set_local_position(Vec3(0.0f));
    rotation.set_local_rotation(Quat(1.0f, 0.0f, 0.0f, 0.0f));
    auto& script = splatter.add<BloodSplatterScript>();
    script.decalTemplate = Template{kBloodDecalTemplate};
    script.decalLimit = 20;
    script.bloodPosition = position.ref();
    script.bloodRotation = rotation.ref();
    // Not a divisor of 360, so twenty decals in a row all lie at different angles.
    script.bloodLocalRotationYOffset = 37;
    return script;
}

BillboardScript& add_billboard_sprite(Engine& engine, Object& parent, glm::vec4 colour,
                                      float size) {
    Object& sprite = engine.create_object("sprite", &parent);
    sprite.set_local_position(Vec3(0.0f));
    sprite.set_local_scale(Vec3(size));
    auto& mesh = sprite.add<MeshRenderer>();
    mesh.mesh = "sprite_glow";
    mesh.material.shader = "unlit";
    mesh.material.color = colour;
    return sprite.add<BillboardScript>();
}

SynchronizeLights& add_light_sync(Object& lit, Light* light0, Light* light1) {
    auto& sync = lit.add<SynchronizeLights>();
    if (light0) {
        sync.light0 = Ref<Light>(light0->object().weak_from_this(), light0);
    }
    if (light1) {
        sync.light1 = Ref<Light>(light1->object().weak_from_this(), light1);
    }
    return sync;
}

PlanetMouseOrbit& add_orbit_camera(Object& camera, Object& target, float distance) {
    auto& orbit = camera.add<PlanetMouseOrbit>();
    orbit.target = target.ref();
    orbit.distance = distance;
    return orbit;
}

}  // namespace fintide
