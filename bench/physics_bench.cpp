// One physics step over trigger capsules swimming back and forth along straight lines at a
// constant density, so the step's cost should grow linearly with their number.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

namespace {

using namespace fintide;

struct Swimmer {
    Object* object;
    Vec3 start;
    Vec3 direction;
    float speed;
};

void physics_step_trigger_capsules(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    Engine engine(42);
    auto& world = engine.add_service(std::make_unique<PhysicsWorld>());
    // About one capsule per 36 square units: a school, with a few contacts each step.
    const float side = std::sqrt(static_cast<float>(count)) * 6.0f;
    Random& rng = engine.random();
    std::vector<Swimmer> swimmers;
    swimmers.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Object& o = engine.create_object("prey");
        auto& c = o.add<CapsuleCollider>();
        c.radius = 0.5f;
        c.height = 2.0f;
        c.axis = CapsuleCollider::Axis::z;
        c.is_trigger = true;
        const float angle = rng.range_float(0.0f, 6.2831853f);
        const Vec3 start{rng.range_float(0.0f, side), rng.range_float(-2.0f, 2.0f),
                         rng.range_float(0.0f, side)};
        swimmers.push_back(
            {&o, start, Vec3(std::cos(angle), 0.0f, std::sin(angle)), rng.range_float(1.0f, 4.0f)});
        o.set_position(start);
    }
    double t = 0.0;
    for (auto _ : state) {
        t += GameTime::fixed_delta;
        for (const Swimmer& s : swimmers) {
            // Back and forth over 20 units of its line.
            const float phase = std::fmod(static_cast<float>(t) * s.speed, 40.0f);
            const float along = phase < 20.0f ? phase : 40.0f - phase;
            s.object->set_position(s.start + s.direction * along);
        }
        engine.step(GameTime::fixed_delta);
        benchmark::DoNotOptimize(world.contact_count());
    }
    state.counters["contacts"] = static_cast<double>(world.contact_count());
    state.counters["shape_tests"] = static_cast<double>(world.last_step_shape_tests());
    state.SetComplexityN(count);
}

BENCHMARK(physics_step_trigger_capsules)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

}  // namespace
