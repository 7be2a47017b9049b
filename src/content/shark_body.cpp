/*
 * Assembles the shark as a root object carrying movement, bite trigger and sound, with the
 * animated mesh on a child, and returns the root.
 */
#include "content/shark_body.h"

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/physics/character_mover.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"

namespace fintide {

Object& make_shark_body(Engine& engine, const std::string& name, Object* parent) {
    Object& shark = engine.create_object(name, parent);
    shark.set_tag("Shark");
    auto& mover = shark.add<CharacterMover>();
    mover.radius = 0.6f;
    mover.height = 1.6f;
    auto& mouth = shark.add<SphereCollider>();
    // A trigger reports overlaps without blocking; centre 1.0 and radius 1.1 make it span z -0.1
    // to 2.1 locally.
    mouth.is_trigger = true;
    mouth.radius = 1.1f;
    mouth.center = {0.0f, 0.0f, 1.0f};
    shark.add<AudioSource>();
    Object& body = engine.create_object("mesh", &shark);
    body.add<SkinnedMeshRenderer>().mesh = "shark";
    body.add<Animation>();
    return shark;
}

}  // namespace fintide
