#include "app/headless_run.h"

#include <chrono>
#include <thread>

#include <iostream>

#include <fmt/format.h>

#include "app/autopilot.h"
#include "app/bot.h"
#include "app/game_engine.h"
#include "app/run_setup.h"
#include "app/stop_signal.h"
#include "app/story.h"
#include "platform/core/application.h"
#include "platform/core/engine.h"

namespace fintide {

namespace {
// Reports one line on stderr and hands back exit code 2, for callers to return directly.
int fail(const std::string& message) {
    std::cerr << "fintide: " << message << '\n';
    return 2;
}
}  // namespace

int run_headless(const HeadlessRun& run) {
    // Written to refuse NaN too: it compares false both ways, and its frame count is huge.
    if (!(run.dt > 0.0f && run.dt <= 1.0f)) {
        return fail(fmt::format("--dt {} is out of range (0, 1]", run.dt));
    }
    if (!(run.seconds >= 0.0 && run.seconds / run.dt < 1e15)) {
        return fail(fmt::format("--seconds {} is out of range (0 or more, under 1e15 frames)",
                                run.seconds));
    }
    RunFiles files = open_run_files(run);
    if (!files.error.empty()) {
        return fail(files.error);
    }
    EngineBuild build = make_game_engine(engine_options(run));
    if (!build.engine) {
        return fail(build.error);
    }
    Engine& engine = *build.engine;
    std::ostream* trace_out = add_run_trace(engine, run, files);
    std::optional<Story> story;
    if (run.story) {
        story.emplace(std::cout);
        engine.trace().add_sink([&](const nlohmann::json& line) { story->on_event(line); });
    }
    enter_first_scene(engine, run);
    Autopilot autopilot;
    Bot bot(Bot::Options{run.bot_round_seconds, run.bot_host ? 0.0 : 5.0, run.bot_host});
    BotCrowd crowd(run.bots, run.settings, run.seed);
    const auto frames = static_cast<std::uint64_t>(run.seconds / run.dt + 0.5);
    // Online play shares the service's clock: bots keep to real time, as players do.
    const bool paced = run.bot || run.bots > 0;
    const auto started = std::chrono::steady_clock::now();
    for (std::uint64_t frame = 0; frame < frames; ++frame) {
        if (paced) {
            std::this_thread::sleep_until(
                started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(double(frame) * run.dt)));
        }
        const double run_time = double(frame) * run.dt;
        if (files.player) {
            files.player->feed(engine, run_time);
        }
        if (run.autopilot) {
            autopilot.feed(engine);
        }
        if (run.bot) {
            bot.feed(engine);
        }
        engine.step(run.dt);
        crowd.step(engine, run.dt);
        if (paced && trace_out) {
            // A real-time run's trace is followed as it goes (a tester waits for a bot's
            // room): each frame's lines are out by the next, not when a buffer fills.
            trace_out->flush();
        }
        if (engine.service<Application>().quit_requested() || stop_signalled()) {
            break;
        }
    }
    if (story) {
        std::cout << fmt::format("{} bites, {} prey eaten, {} level-ups in {:.0f} s\n",
                                 story->bites(), story->kills(), story->level_ups(), run.seconds);
    }
    return 0;
}

}  // namespace fintide
