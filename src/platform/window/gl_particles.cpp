#include "platform/window/gl_particles.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/render/particle_emitter.h"

namespace fintide {

namespace {
constexpr float kDrag = 1.6f;      // water slows a particle by this share a second
constexpr float kBuoyancy = 0.8f;  // metres a second squared upward: bubbles and smoke rise
constexpr float kMaxStep = 0.1f;   // a frame longer than this emits as if it were this long
}  // namespace

void ParticleField::update(Engine& engine, float dt) {
    if (!std::isfinite(dt) || dt <= 0.0f) {
        return;
    }
    dt = std::min(dt, kMaxStep);
    for (Particle& p : m_particles) {
        p.age += dt;
        // At the longest step the factor is 1 - 1.6 × 0.1 = 0.84.
        p.velocity *= std::max(0.0f, 1.0f - kDrag * dt);
        p.velocity.y += kBuoyancy * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(m_particles, [](const Particle& p) { return p.age >= p.lifetime; });

    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> share(0.6f, 1.0f);
    for (Object* object : engine.objects()) {
        const auto* emitter = object->get<ParticleEmitter>();
        if (!emitter || !emitter->emitting || !object->active_in_hierarchy() ||
            !std::isfinite(emitter->rate) || emitter->rate <= 0.0f) {
            continue;
        }
        float& owed = m_owed[object];
        // A rate of 30 at 60 frames a second owes 0.5 a frame, so one particle comes every second
        // frame; the cap bounds the debt that piles up while the field is full.
        owed = std::min(owed + emitter->rate * dt, float(kMaxParticles));
        const Vec3 from = object->position();
        const float lifetime = std::isfinite(emitter->lifetime) ? emitter->lifetime : 1.0f;
        for (; owed >= 1.0f && m_particles.size() < kMaxParticles; owed -= 1.0f) {
            Vec3 direction{unit(m_random), unit(m_random), unit(m_random)};
            const float length = glm::length(direction);
            // A near-zero vector cannot be normalised, so it becomes straight up.
            direction = length > 1e-3f ? direction / length : Vec3(0.0f, 1.0f, 0.0f);
            Particle p;
            p.position = from;
            p.velocity = direction * emitter->speed * share(m_random);
            p.lifetime = std::max(0.05f, lifetime * share(m_random));
            p.size = emitter->size;
            // Not one flat colour: some sparks brighter, some darker.
            const float shade = 0.7f + 0.5f * share(m_random) - 0.2f;
            // The shade lies between 0.8 and 1.0, as share() gives 0.6 to 1.0.
            p.color =
                glm::vec4(glm::min(Vec3(emitter->color) * shade, Vec3(1.0f)), emitter->color.a);
            m_particles.push_back(p);
        }
    }
}

void ParticleField::for_each(
    const std::function<void(Vec3 position, float size, glm::vec4 color)>& draw) const {
    for (const Particle& p : m_particles) {
        // Both update() and add() keep lifetimes above zero, so the division holds. Halfway
        // through, the colour is at 0.7, the alpha at 0.75 and the size doubled.
        const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        // Burning out: darker as it fades, like a spark turning to smoke.
        glm::vec4 colour = p.color;
        colour = glm::vec4(Vec3(colour) * (1.0f - 0.6f * t), colour.a * (1.0f - t * t));
        draw(p.position, p.size * (1.0f + 2.0f * t), colour);
    }
}

void ParticleField::add(Vec3 position, Vec3 velocity, float lifetime, float size, glm::vec4 color) {
    if (m_particles.size() >= kMaxParticles || !std::isfinite(lifetime) || lifetime <= 0.0f) {
        return;
    }
    Particle p;
    p.position = position;
    p.velocity = velocity;
    p.lifetime = lifetime;
    p.size = size;
    p.color = color;
    m_particles.push_back(p);
}

void ParticleField::spray(const Spray& spray) {
    const int count = std::clamp(spray.count, 0, 64);
    const float length = glm::length(spray.direction);
    const Vec3 along = length > 1e-4f ? spray.direction / length : Vec3(0.0f, 1.0f, 0.0f);
    const float spread = std::clamp(spray.spread, 0.0f, 1.0f);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> share(0.4f, 1.0f);
    for (int i = 0; i < count; ++i) {
        Vec3 dir = along + Vec3(unit(m_random), unit(m_random), unit(m_random)) * (2.0f * spread);
        const float l = glm::length(dir);
        dir = l > 1e-4f ? dir / l : along;
        add(spray.at, dir * spray.speed * share(m_random), spray.lifetime * share(m_random),
            spray.size * share(m_random), spray.colour);
    }
}

void ParticleField::forget(const Object& object) {
    // Otherwise a new object at the same address would inherit the fraction.
    m_owed.erase(&object);
}

}  // namespace fintide
