#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/effects_content.h"
#include "platform/core/core_fixture.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"

namespace fintide::test {

// Takes "ApplyDamage" as a shooter's damage receiver would, and keeps each amount.
class DamageReceiver : public Behaviour {
public:
    std::vector<float> hits;
    void operations(OperationTable& table) override {
        table.add("ApplyDamage", &DamageReceiver::ApplyDamage);
    }
    void ApplyDamage(float amount) { hits.push_back(amount); }
};

// An engine with physics, input and the effects' templates, frames of 0.02 s.
class EffectsFixture : public ::testing::Test {
protected:
    LogCapture log;  // before the engine: shutdown may still log
    Engine engine;
    PhysicsWorld& world = engine.add_service(std::make_unique<PhysicsWorld>());
    Input& input = engine.add_service(std::make_unique<Input>());

    EffectsFixture() { register_effects_content(engine); }

    Object& make(const std::string& name, Vec3 position, Object* parent = nullptr) {
        Object& o = engine.create_object(name, parent);
        o.set_position(position);
        return o;
    }
    Camera& main_camera(Vec3 position) {
        Object& o = make("camera", position);
        o.set_tag("MainCamera");
        return o.add<Camera>();
    }
    void step(int frames = 1) { step_frames(engine, frames); }
    void run_for(double seconds) { step(int(seconds / 0.02 + 0.5)); }
    // The pointer goes down before the next frame and up after it.
    void tap() {
        input.set_pointer_button(true);
        step();
        input.set_pointer_button(false);
        step();
    }
};

}  // namespace fintide::test
