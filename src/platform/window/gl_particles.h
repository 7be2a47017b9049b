#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <unordered_map>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/render/effects.h"
#include "values/value.h"

namespace fintide {

class Engine;
class Object;

// The live particles of every ParticleEmitter in the scene, moved on the CPU once a drawn
// frame. They are only a picture: nothing in the game reads them, so a window may drop them.
class ParticleField {
public:
    static constexpr std::size_t kMaxParticles = 2000;  // over all emitters

    struct Particle {
        Vec3 position;
        Vec3 velocity;
        float age = 0.0f;
        float lifetime = 1.0f;
        float size = 0.3f;
        glm::vec4 color{1.0f};
    };

    // Ages and moves what is flying and emits what the emitters owe for `dt` seconds.
    void update(Engine& engine, float dt);
    // Each live particle with its size and colour for this moment (grown and faded).
    void for_each(
        const std::function<void(Vec3 position, float size, glm::vec4 color)>& draw) const;
    void forget(const Object& object);  // its emitter's owed fraction
    // One particle the renderer adds of its own accord (a bubble), within the same cap.
    void add(Vec3 position, Vec3 velocity, float lifetime, float size, glm::vec4 color);
    // A burst thrown out at once, within the same cap (a muzzle flash, sparks).
    void spray(const Spray& spray);
    std::size_t size() const { return m_particles.size(); }

private:
    std::vector<Particle> m_particles;
    std::unordered_map<const Object*, float> m_owed;  // particles due but not yet whole
    std::minstd_rand m_random{20261223u};
};

}  // namespace fintide
