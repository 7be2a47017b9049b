#include "content/prey_templates.h"

#include "content/blood_cloud.h"
#include "content/effects_content.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/spline/spline_follower.h"
#include "shark/jidlo.h"

namespace fintide {

// Lives are set so that every kind takes more bites the bigger it is, while a task stays
// doable on the food it gives: a bite needs a fresh pass, about 3 s, and each kill buys 20 s.
// The largest task (4 fin whales, 5 bites each) costs about a minute and pays back 80 s.
const std::array<PreyKind, 5> kAnimalPrey{{
    {"beaked_whale", 50, 3.2f, 0.8f, 5.0f, 1.0f, "remains_large"},
    {"dolphin", 25, 4.5f, 0.5f, 2.5f, 1.6f, "remains_small"},
    {"fin_whale", 100, 2.4f, 1.3f, 8.0f, 0.6f, "remains_large"},
    {"orca", 75, 3.8f, 1.0f, 6.0f, 1.0f, "remains_large"},
    {"squid", 0, 2.6f, 0.45f, 1.5f, 2.0f, "remains_small"},
}};

// People are slow and soft: the first task of every scene teaches the bite.
const std::array<PreyKind, 3> kSwimmerPrey{{
    {"swimmer", 25, 1.6f, 0.45f, 1.8f, 1.4f, "remains_small"},
    {"swimmer_b", 25, 1.8f, 0.45f, 1.8f, 1.4f, "remains_small"},
    {"diver", 25, 1.4f, 0.5f, 1.9f, 1.0f, "remains_small"},
}};

namespace {

Object& make_prey(Engine& engine, const PreyKind& kind) {
    Object& prey = engine.create_object(kind.name);
    prey.set_tag("jidlo");
    auto& food = prey.add<jidlo>();
    food.zivoty = kind.life;
    food.Fractured = Template{kind.remains};
    auto& collider = prey.add<CapsuleCollider>();
    collider.is_trigger = true;
    collider.axis = CapsuleCollider::Axis::z;
    collider.radius = kind.radius;
    collider.height = kind.length;
    auto& follower = prey.add<SplineFollower>();
    follower.speed = kind.speed;
    follower.end = SplineEnd::loop;
    prey.add<AudioSource>().clip = SoundClip{"bite"};

    Object& body = engine.create_object("mesh", &prey);
    auto& mesh = body.add<SkinnedMeshRenderer>();
    mesh.mesh = kind.name;
    body.add<Animation>().speed = kind.swim_speed;
    return prey;
}

Object& make_remains(Engine& engine, const char* name, float scale) {
    Object& remains = engine.create_object(name);
    remains.set_local_scale(Vec3(scale));
    auto& mesh = remains.add<MeshRenderer>();
    mesh.mesh = "remains";
    mesh.material.color = {0.55f, 0.12f, 0.1f, 1.0f};
    return remains;
}

}  // namespace

void register_prey_templates(Engine& engine) {
    for (const PreyKind& kind : kAnimalPrey) {
        engine.templates().add(kind.name,
                               [&kind](Engine& e) -> Object& { return make_prey(e, kind); });
    }
    for (const PreyKind& kind : kSwimmerPrey) {
        engine.templates().add(kind.name,
                               [&kind](Engine& e) -> Object& { return make_prey(e, kind); });
    }
    engine.templates().add("remains_small", [](Engine& e) -> Object& {
        return make_remains(e, "remains_small", 0.6f);
    });
    engine.templates().add("remains_large", [](Engine& e) -> Object& {
        return make_remains(e, "remains_large", 1.4f);
    });
    engine.templates().add("blood", [](Engine& e) -> Object& {
        Object& cloud = e.create_object("blood");
        Object& puffs = e.create_object("puffs", &cloud);
        auto& mesh = puffs.add<MeshRenderer>();
        mesh.mesh = "blood_cloud";
        mesh.material.shader = "cloud";
        mesh.material.color = {0.6f, 0.02f, 0.02f, 0.8f};
        cloud.add<BloodCloud>().puffs = puffs.ref();
        // A soft sprite that faces the camera keeps the cloud round from every side.
        add_billboard_sprite(e, puffs, {0.55f, 0.02f, 0.02f, 0.5f}, 1.6f);
        return cloud;
    });
}

}  // namespace fintide
