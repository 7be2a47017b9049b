// CPU time per frame of the single-player "Hra" scene, headless: as it is, and with extra
// prey swimming on its paths. Run: build/bench/hunt_bench
#include <cmath>

#include <benchmark/benchmark.h>

#include "app/game_engine.h"
#include "content/prey_templates.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "platform/spline/spline.h"
#include "platform/spline/spline_follower.h"

using namespace fintide;

namespace {

// Extra prey swim at the density of a real task, about ten to a path, on paths laid out in a
// grid that grows with their number: the cost per prey should then stay flat.
std::unique_ptr<Engine> hunt_engine(int extra_prey) {
    log::set_level(log::Level::warn);
    EngineOptions options;
    options.memory_prefs = true;
    auto engine = std::move(make_game_engine(options).engine);
    engine->service<Prefs>().set_int("single", 1);
    engine->load_scene_now("Hra");
    engine->step(0.02f);
    Object* parent = engine->find("prey");
    const int per_path = 10;
    const int path_count = (extra_prey + per_path - 1) / per_path;
    const int side = static_cast<int>(std::ceil(std::sqrt(double(path_count))));
    for (int p = 0; p < path_count; ++p) {
        Object& path = engine->create_object("bench path");
        const Vec3 centre{40.0f * float(p % side) - 20.0f * float(side), 1.0f,
                          40.0f * float(p / side) - 20.0f * float(side)};
        std::vector<Vec3> loop;
        for (int i = 0; i < 8; ++i) {
            const float a = 6.2831853f * float(i) / 8.0f;
            loop.push_back(centre + Vec3(14.0f * std::cos(a), 0.0f, 10.0f * std::sin(a)));
        }
        auto& spline = path.add<Spline>();
        spline.set_points(loop, true);
        for (int k = 0; k < per_path && p * per_path + k < extra_prey; ++k) {
            const PreyKind& kind = kAnimalPrey[(p + k) % kAnimalPrey.size()];
            Object* prey = engine->spawn(kind.name, std::nullopt, std::nullopt, parent);
            auto* follower = prey->get<SplineFollower>();
            follower->set_spline(path.get_ref<Spline>());
            // One long stride spreads them along the loop, then their own speed.
            follower->speed = spline.length() * float(k) / float(per_path) / engine->delta_time();
            follower->on_update();
            follower->speed = kind.speed;
        }
    }
    return engine;
}

void BM_HuntFrame(benchmark::State& state) {
    auto engine = hunt_engine(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        engine->step(0.02f);
    }
    state.counters["objects"] = double(engine->object_count());
}

}  // namespace

BENCHMARK(BM_HuntFrame)->Arg(0)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
