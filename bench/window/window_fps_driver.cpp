// Opens the real window on a scene, plays a fixed number of frames as fast as it can (vsync
// off) and prints frames per second. Built and run by bench/window/window_fps.sh until the
// game's own --frames flag takes over. Optional: a screenshot of the last frame.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/game_engine.h"
#include "content/meshes/meshes.h"
#include "content/sounds/sounds.h"
#include "platform/ads/ads.h"
#include "platform/audio/clip_library.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "platform/render/camera.h"
#include "platform/render/mesh.h"
#include "platform/render/quality.h"
#include "platform/render/renderer.h"
#include "platform/window/gl_renderer.h"
#include "platform/window/window_backend.h"

using namespace fintide;

// Drives the engine by hand, one step and one present per pass, and times both halves separately.
// The arguments are read by position: scene, frame count, quality and screenshot path, each with a
// default. The window is opened first because the engine's back ends are installed onto it;
// missing libraries, preferences and the scene follow before the loop starts. Exit code 2 means
// that the window, the engine or the scene could not be had.
int main(int argc, char** argv) {
    std::string scene = argc > 1 ? argv[1] : "Hra";
    // Text that is not a number reads as 0 and is raised to 1, so the divisions by `frames` below
    // never meet zero.
    const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 300;
    const int quality = argc > 3 ? std::atoi(argv[3]) : 3;
    const std::string shot = argc > 4 ? argv[4] : "";
    // Played on top of the requested frames and left out of the averages: the default 300 makes
    // 330 passes.
    const int warmup = 30;

    log::set_level(log::Level::warn);
    WindowOptions options;
    options.vsync = false;
    auto window = WindowBackend::open(options);
    if (!window) {
        return 2;
    }
    const auto data = std::filesystem::temp_directory_path() / "fintide-window-bench";
    std::filesystem::create_directories(data);
    EngineOptions engine_options;
    engine_options.data_dir = data;
    engine_options.memory_prefs = true;
    // Holds `window` by reference. It is declared before `build`, so it is destroyed after the
    // engine that uses it.
    engine_options.add_back_ends = [&](Engine& engine) {
        install_window_back_ends(engine, *window);
        // Measure the scene, not an advert card over it.
        engine.service<Ads>().present_cards = std::getenv("FINTIDE_BENCH_ADS") != nullptr;
    };
    EngineBuild build = make_game_engine(engine_options);
    if (!build.engine) {
        std::fprintf(stderr, "engine: %s\n", build.error.c_str());
        return 2;
    }
    Engine& engine = *build.engine;
    // Registers the meshes only if the build did not already bring a library; the clips below
    // follow the same rule.
    if (!engine.find_service<MeshLibrary>()) {
        register_meshes(engine.add_service(std::make_unique<MeshLibrary>()));
    }
    if (!engine.find_service<ClipLibrary>()) {
        register_sounds(engine.add_service(std::make_unique<ClipLibrary>()));
    }
    engine.service<Prefs>().set_int("single", 1);  // as the menu leaves it for single player
    if (!engine.load_scene_now(scene)) {
        std::fprintf(stderr, "no scene \"%s\"\n", scene.c_str());
        return 2;
    }
    engine.service<QualitySettings>().set_level(quality);
    using Clock = std::chrono::steady_clock;
    Clock::time_point start;
    auto first = Clock::now();
    double step_seconds = 0, present_seconds = 0;
    for (int i = 0; i < frames + warmup; ++i) {
        // Taken before the pump, so the total also covers event handling, which neither per-frame
        // sum includes.
        if (i == warmup) {
            start = Clock::now();
        }
        if (!window->pump(engine)) {
            break;
        }
        const auto before_step = Clock::now();
        if (i == frames + warmup - 1 && !shot.empty()) {
            engine.service<Renderer>().capture_screenshot(shot);  // written as this frame ends
        }
        // A fixed step keeps the simulated time independent of drawing speed: 330 passes advance
        // the game 5.5 seconds on any machine.
        engine.step(1.0f / 60.0f);
        const auto before_present = Clock::now();
        window->present();
        if (i >= warmup) {
            step_seconds += std::chrono::duration<double>(before_present - before_step).count();
            present_seconds += std::chrono::duration<double>(Clock::now() - before_present).count();
        }
        if (i == 0) {
            const double ms =
                std::chrono::duration<double, std::milli>(Clock::now() - first).count();
            std::printf("first frame drawn after %.1f ms\n", ms);
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const auto& stats = engine.service<GlRenderer>().last_frame();
    std::printf(
        "%s quality %d %dx%d: %d frames in %.2f s = %.1f FPS (%d draws, %d triangles, %d "
        "details)\n",
        scene.c_str(), quality, window->width(), window->height(), frames, seconds,
        frames / seconds, stats.draw_calls, stats.triangles, stats.details);
    // Sums are in seconds: 1.2 s over 300 frames prints as 4.00 ms.
    std::printf(
        "  per frame: %.2f ms in the engine step (game and draw calls), %.2f ms presenting\n",
        1000.0 * step_seconds / frames, 1000.0 * present_seconds / frames);
    return 0;
}
