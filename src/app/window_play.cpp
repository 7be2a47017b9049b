#include "app/window_play.h"

#include <chrono>
#include <filesystem>
#include <iostream>

#include <fmt/format.h>

#include "app/autopilot.h"
#include "app/bot.h"
#include "app/game_engine.h"
#include "app/run_setup.h"
#include "app/scenario_input.h"
#include "app/stop_signal.h"
#include "platform/ads/ads.h"
#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/quality.h"
#include "platform/render/renderer.h"
#include "platform/window/gl_renderer.h"
#include "platform/window/sdl_application.h"
#include "platform/window/window_backend.h"

namespace fintide {

namespace {

using Clock = std::chrono::steady_clock;

// What the frame loop leaves for the end of the run.
struct PlayedFrames {
    Clock::time_point measure_from;  // a frame-rate run's first frame after the warm-up
    bool shot_taken = false;
};

// Plays frames until the window closes, the game quits, a stop signal comes or the run's
// seconds or frames are over; the last frame is the screenshot's.
PlayedFrames play_frames(const WindowPlay& play, Engine& engine, WindowBackend& window,
                         std::optional<ScenarioPlayer>& player, Clock::time_point started) {
    const HeadlessRun& run = play.run;
    Autopilot autopilot;
    BotCrowd crowd(run.bots, run.settings, run.seed);
    Application& app = engine.service<Application>();
    auto last = Clock::now();
    PlayedFrames played{last};
    const int warmup = play.frames > 0 ? 30 : 0;
    for (int frame = 0;; ++frame) {
        if (!window.pump(engine) || app.quit_requested() || stop_signalled()) {
            break;
        }
        const auto now = Clock::now();
        const double run_time = std::chrono::duration<double>(now - started).count();
        // A frame slower than the last tenth of a second can skip past the screenshot's
        // frame: a screenshot still owed is then taken in one frame more.
        const bool time_up = play.frames == 0 && run.seconds > 0.0 && run_time >= run.seconds;
        if (time_up && (play.screenshot.empty() || played.shot_taken)) {
            break;
        }
        if (play.frames > 0 && frame == play.frames + warmup) {
            break;
        }
        if (frame == warmup) {
            played.measure_from = now;
        }
        if (player) {
            player->feed(engine, run_time);
        }
        if (run.autopilot) {
            autopilot.feed(engine);
        }
        const bool last_frame = time_up || (play.frames > 0 && frame == play.frames + warmup - 1) ||
                                (run.seconds > 0.0 && run_time + 0.1 >= run.seconds);
        if (last_frame && !play.screenshot.empty()) {
            if (!view_shot_from(engine, play.shot_view)) {
                log::warn(
                    "screenshot: the camera follows or carries nothing here; taken from the game's "
                    "view");
            }
            engine.service<Renderer>().capture_screenshot(play.screenshot);
            played.shot_taken = true;
        }
        // Real frame time, capped so a stall (a dragged window) is not a leap in the game.
        const float dt = play.frames > 0
                             ? 1.0f / 60.0f
                             : std::min(std::chrono::duration<float>(now - last).count(), 0.1f);
        last = now;
        engine.step(dt);
        crowd.step(engine, dt);
        window.present();
        if (frame == 0) {
            log::info("first frame drawn {:.0f} ms after start",
                      std::chrono::duration<double, std::milli>(Clock::now() - started).count());
        }
        if (time_up) {
            break;
        }
    }
    return played;
}

void print_frame_rate(const WindowPlay& play, Engine& engine, const WindowBackend& window,
                      double seconds) {
    const auto& stats = engine.service<GlRenderer>().last_frame();
    std::cout << fmt::format(
        "{} quality {} {}x{}: {} frames in {:.2f} s = {:.1f} FPS ({} draws, {} triangles, "
        "{} details)\n",
        play.run.scene, engine.service<QualitySettings>().level(), window.width(), window.height(),
        play.frames, seconds, play.frames / seconds, stats.draw_calls, stats.triangles,
        stats.details);
}

}  // namespace

int play_in_window(const WindowPlay& play) {
    const HeadlessRun& run = play.run;
    const auto started = Clock::now();
    RunFiles files = open_run_files(run);
    if (!files.error.empty()) {
        std::cerr << "fintide: " << files.error << '\n';
        return 2;
    }

    WindowOptions window_options;
    window_options.width = run.settings.get_int("window.width");
    window_options.height = run.settings.get_int("window.height");
    window_options.fullscreen = run.settings.get_bool("window.fullscreen");
    window_options.vsync = play.frames > 0 ? false : run.settings.get_bool("window.vsync");
    auto window = WindowBackend::open(window_options);
    if (!window) {
        return 3;
    }

    EngineOptions options = engine_options(run);
    options.add_back_ends = [&](Engine& engine) {
        engine.add_service<Application>(std::make_unique<SdlApplication>(engine, *window));
        install_window_back_ends(engine, *window);
        // A frame-rate run measures the scene, not the advert card the map opens with.
        if (play.frames > 0) {
            engine.service<Ads>().present_cards = false;
        }
    };
    EngineBuild build = make_game_engine(options);
    if (!build.engine) {
        std::cerr << "fintide: " << build.error << '\n';
        return 2;
    }
    Engine& engine = *build.engine;
    add_run_trace(engine, run, files);
    enter_first_scene(engine, run);
    if (play.quality >= 0) {
        engine.service<QualitySettings>().set_level(play.quality);
    }

    const PlayedFrames played = play_frames(play, engine, *window, files.player, started);
    if (play.frames > 0) {
        print_frame_rate(play, engine, *window,
                         std::chrono::duration<double>(Clock::now() - played.measure_from).count());
    }
    build.engine.reset();  // before the window: the renderer frees its GL objects
    // A screenshot asked for and not written fails the run (scripts and tests rely on it); the
    // renderer has logged why.
    std::error_code error;
    if (played.shot_taken && (std::filesystem::file_size(play.screenshot, error) == 0 || error)) {
        std::cerr << "fintide: the screenshot was not written to \"" << play.screenshot << "\"\n";
        return 1;
    }
    return 0;
}

}  // namespace fintide
