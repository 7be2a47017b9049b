// CPU per frame of the engine core: one step() over N trivial behaviours, each doing a little
// math in on_update (the frame loop's own cost: phases, snapshots, activation checks).

#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace fintide {
namespace {

class Spinner : public Behaviour {
public:
    float angle = 0.0f;
    float speed = 1.5f;
    void on_update() override {
        angle = std::fmod(angle + speed * engine().delta_time(), 6.2831853f);
        benchmark::DoNotOptimize(std::sin(angle));
    }
};

void BM_EngineFrame(benchmark::State& state) {
    log::set_level(log::Level::warn);
    const int count = static_cast<int>(state.range(0));
    Engine engine;
    engine.scenes().add("bench", [count](Engine& e) {
        for (int i = 0; i < count; ++i) {
            e.create_object("spinner").add<Spinner>().speed = 1.0f + 0.001f * float(i);
        }
    });
    engine.load_scene_now("bench");
    engine.step(0.02f);  // on_start of everything out of the way
    for (auto _ : state) {
        engine.step(0.02f);
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["behaviours"] = count;
}
BENCHMARK(BM_EngineFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fintide
