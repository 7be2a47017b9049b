// CPU time per frame of the single-player "Hra" scene, headless: as it is, and with extra
// prey swimming on its paths. Run: build/bench/hunt_bench
#include <benchmark/benchmark.h>

#include "app/game_engine.h"
#include "content/prey_templates.h"
#include "platform/core/engine.h"
#include "platform/prefs/prefs.h"
#include "platform/spline/spline.h"
#include "platform/spline/spline_follower.h"

using namespace fintide;

namespace {

std::unique_ptr<Engine> hunt_engine(int extra_prey) {
    EngineOptions options;
    options.memory_prefs = true;
    auto engine = std::move(make_game_engine(options).engine);
    engine->service<Prefs>().set_int("single", 1);
    engine->load_scene_now("Hra");
    engine->step(0.02f);
    std::vector<Spline*> paths;
    for (Object* o : engine->objects()) {
        if (auto* s = o->get<Spline>()) {
            paths.push_back(s);
        }
    }
    Object* parent = engine->find("prey");
    for (int i = 0; i < extra_prey; ++i) {
        const PreyKind& kind = kAnimalKinds[i % kAnimalKinds.size()];
        Object* prey = engine->spawn(kind.name, std::nullopt, std::nullopt, parent);
        Spline* path = paths[i % paths.size()];
        auto* follower = prey->get<SplineFollower>();
        follower->set_spline(path->object().get_ref<Spline>());
        // Spread them along the path, as a crowd that has been swimming a while: one long
        // stride of the last frame's time, then their own speed.
        const float along = path->length() * float(i / int(paths.size())) /
                            float(extra_prey / int(paths.size()) + 1);
        follower->speed = along / engine->delta_time();
        follower->on_update();
        follower->speed = kind.speed;
    }
    return engine;
}

void BM_HuntFrame(benchmark::State& state) {
    auto engine = hunt_engine(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        engine->step(0.02f);
    }
    state.counters["objects"] = double(engine->object_count());
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_HuntFrame)->Arg(0)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)
    ->Complexity();
