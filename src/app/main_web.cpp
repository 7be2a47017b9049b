// The game in a browser page: the page passes its address's query as the arguments
// (?scene=Hra&quality=3 → --scene Hra --quality 3) and the host that served it as --server.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "app/game_engine.h"
#include "app/score_trace.h"
#include "app/settings.h"
#include "app/sight_trace.h"
#include "platform/ads/ads.h"
#include "platform/audio/audio.h"
#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/prefs/deferred_prefs.h"
#include "platform/prefs/pref_keys.h"
#include "platform/prefs/prefs.h"
#include "platform/prefs/sqlite_prefs.h"
#include "platform/render/quality.h"
#include "platform/web/canvas_window.h"
#include "platform/web/control_rect.h"
#include "platform/web/openal_audio.h"
#include "platform/web/start_marks.h"
#include "platform/web/synced_prefs.h"
#include "platform/web/web_application.h"
#include "platform/window/gl_renderer.h"
#include "service/transport/browser_websocket_link.h"

using namespace fintide;

namespace {

// The page mounts the browser's database here before main runs.
constexpr const char* kDataDir = "/data";

struct WebGame {
    std::unique_ptr<CanvasWindow> window;  // before the engine: the renderer draws into it
    OpenAlAudio* audio = nullptr;          // the engine's
    DeferredPrefs* later_store = nullptr;  // the engine's, until its file is made
    EngineBuild build;
    double last_ms = 0.0;
    int frame = 0;
    int frames = 0;  // > 0: a frame-rate run of that many frames
    double measure_from_ms = 0.0;
    ScoreTrace scores;
    SightTrace sight;
};

// The one game of the page, for the page's hooks; lives as long as the page.
WebGame* g_game = nullptr;

constexpr int kWarmupFrames = 30;

void frame(void* arg) {
    WebGame& game = *static_cast<WebGame*>(arg);
    Engine& engine = *game.build.engine;
    const double now = emscripten_get_now();
    game.window->pump(engine);
    if (engine.service<Application>().quit_requested()) {
        // A page cannot close its tab: the loop ends and the canvas keeps its last frame.
        emscripten_cancel_main_loop();
        game.later_store = nullptr;
        game.build.engine.reset();
        return;
    }
    // Real frame time, capped so a hidden tab coming back is not a leap in the game.
    const float dt =
        game.frames > 0 ? 1.0f / 60.0f : float(std::min((now - game.last_ms) / 1000.0, 0.1));
    game.last_ms = now;
    engine.step(dt);
    game.scores.step(engine);
    game.sight.step(engine);
    if (game.frame == 0) {
        mark_start("fintide:first-frame");
        // performance.now() counts from the opening of the page.
        std::cout << fmt::format("fintide: first frame drawn {:.0f} ms after the page opened\n",
                                 emscripten_get_now());
    }
    if (game.frame == 1 && game.audio) {
        // The menu is on screen: the sound device, which takes the browser a while, opens now.
        game.audio->open_device();
        mark_start("fintide:audio");
    }
    if (game.frame == 1 && game.later_store) {
        std::string error;
        if (!game.later_store->open(error)) {
            log::error("prefs: {}; what this page stores lasts until it closes", error);
        }
        game.later_store = nullptr;
        mark_start("fintide:store-file");
    }
    ++game.frame;
    if (game.frames > 0 && game.frame == kWarmupFrames) {
        game.measure_from_ms = emscripten_get_now();
    }
    if (game.frames > 0 && game.frame == kWarmupFrames + game.frames) {
        const double seconds = (emscripten_get_now() - game.measure_from_ms) / 1000.0;
        const auto& stats = engine.service<GlRenderer>().last_frame();
        std::cout << fmt::format(
            "fintide: quality {} {}x{}: {} frames in {:.2f} s = {:.1f} FPS ({} draws, {} "
            "triangles)\n",
            engine.service<QualitySettings>().level(), game.window->width(), game.window->height(),
            game.frames, seconds, game.frames / seconds, stats.draw_calls, stats.triangles);
    }
}

}  // namespace

// Module.fintideControlRect(name) in the page (pre.js): {"x","y","w","h"} in CSS pixels, or
// "" while the control is not on screen.
extern "C" EMSCRIPTEN_KEEPALIVE const char* fintide_control_rect(const char* name) {
    static std::string answer;
    answer.clear();
    if (g_game && g_game->build.engine && g_game->window) {
        if (auto r = control_rect(*g_game->build.engine, *g_game->window, name)) {
            answer = fmt::format(R"({{"x":{},"y":{},"w":{},"h":{}}})", r->x, r->y, r->w, r->h);
        }
    }
    return answer.c_str();
}

int main(int argc, char** argv) {
    mark_start("fintide:main");
    CLI::App cli{"Fintide in the browser"};
    std::string scene = "menu";
    std::optional<std::uint64_t> seed;
    int language = -1;
    int quality = -1;
    int frames = 0;
    bool trace = false;
    std::string server;
    std::string log_level = "warn";
    cli.add_option("--scene", scene, "scene to start in (menu, Hra, island scene)");
    cli.add_option("--seed", seed, "seed of the random generator");
    cli.add_option("--language", language,
                   "online texts: 0 English, 1 Russian, 2 Spanish, 3 Portuguese")
        ->check(CLI::Range(0, 3));
    cli.add_option("--quality", quality, "engine quality level 0-5 for this run")
        ->check(CLI::Range(0, 5));
    cli.add_option("--frames", frames, "play N frames at a fixed step and print the frame rate")
        ->check(CLI::Range(1, 1000000));
    cli.add_flag("--trace", trace, "write the JSON-lines trace to the console");
    cli.add_option("--server", server, "HOST:PORT of the fintide-server that served the page");
    cli.add_option("--log", log_level, "log level: debug, info, warn, error, off")
        ->check(CLI::IsMember({"debug", "info", "warn", "error", "off"}));
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        std::cerr << "fintide: " << e.what() << '\n';
        return 2;
    }
    const std::pair<const char*, log::Level> levels[] = {{"debug", log::Level::debug},
                                                         {"info", log::Level::info},
                                                         {"warn", log::Level::warn},
                                                         {"error", log::Level::error},
                                                         {"off", log::Level::off}};
    for (const auto& [name, level] : levels) {
        if (log_level == name) {
            log::set_level(level);
        }
    }

    auto game = std::make_unique<WebGame>();
    game->frames = frames;
    EngineOptions options;
    options.seed = seed ? *seed : Random::entropy_seed();
    options.data_dir = kDataDir;
    options.start_scene = scene;
    if (language >= 0) {
        options.settings.values["game.language"] = std::to_string(language);
    }
    if (!server.empty()) {
        options.settings.values["server.address"] = server;
    }
    // The server that served the page, at its /ws; a redirect to another shard retargets it.
    options.links = [](const std::string&, std::uint16_t) -> std::unique_ptr<net::ClientLink> {
        return std::make_unique<net::BrowserWebSocketLink>(net::browser_server_url());
    };
    options.open_store = [&](const std::filesystem::path& file,
                             std::string& error) -> std::unique_ptr<Prefs> {
        const auto synced = [](std::unique_ptr<Prefs> store) -> std::unique_ptr<Prefs> {
            return std::make_unique<SyncedPrefs>(std::move(store));
        };
        std::error_code missing;
        if (!std::filesystem::exists(file, missing) && !missing) {
            // A first start: every value is the default, so the menu's first frame needs no
            // database (opening one is most of a second's work for the browser's compilers
            // beside that frame); the file is made, with what was written, after it.
            auto later = std::make_unique<DeferredPrefs>(file, synced);
            game->later_store = later.get();
            mark_start("fintide:store");
            return later;
        }
        SqlitePrefsOpen opened = SqlitePrefs::open(file);
        mark_start("fintide:store");
        if (!opened.prefs) {
            error = opened.error;
            return nullptr;
        }
        return synced(std::move(opened.prefs));
    };
    options.add_back_ends = [&](Engine& engine) {
        mark_start("fintide:services");
        game->window = CanvasWindow::open(engine, "#canvas");
        if (!game->window) {
            return;  // make_game_engine adds the headless kinds; main stops below
        }
        engine.add_service<Application>(std::make_unique<WebApplication>(engine, *game->window));
        mark_start("fintide:window");
        install_gl_renderer(engine, *game->window);
        mark_start("fintide:renderer");
        auto audio = std::make_unique<OpenAlAudio>(engine);
        game->audio = audio.get();
        engine.add_service<Audio>(std::move(audio));
        if (frames > 0) {
            engine.service<Ads>().present_cards = false;  // measure the scene, not the card
        }
    };
    game->build = make_game_engine(options);
    if (!game->build.engine || !game->window) {
        std::cerr << "fintide: "
                  << (game->build.error.empty() ? "no WebGL2 in this browser" : game->build.error)
                  << '\n';
        return 2;
    }
    Engine& engine = *game->build.engine;
    mark_start("fintide:engine");
    if (trace) {
        engine.trace().add_stream(std::cout);
    }
    if (scene != "menu") {
        engine.service<Prefs>().set_int(pref::kSingle, 1);
    }
    engine.load_scene_now(scene);
    mark_start("fintide:scene");
    if (quality >= 0) {
        engine.service<QualitySettings>().set_level(quality);
    }
    game->last_ms = emscripten_get_now();
    // The browser calls the frame at its display's pace; main returns and the page lives on.
    g_game = game.release();
    emscripten_set_main_loop_arg(frame, g_game, 0, 0);
    return 0;
}
