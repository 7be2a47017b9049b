#include "app/game_engine.h"

#ifndef __EMSCRIPTEN__
#include "app/embedded_local_server.h"
#endif
#include "content/content.h"
#include "content/meshes/meshes.h"
#include "content/sounds/sounds.h"
#include "platform/ads/ads.h"
#include "platform/audio/audio.h"
#include "platform/audio/clip_library.h"
#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/gui/gui.h"
#include "platform/gui/widget_input.h"
#include "platform/input/input.h"
#include "platform/network/online_network.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/memory_prefs.h"
#include "platform/prefs/pref_keys.h"
#include "platform/prefs/sqlite_prefs.h"
#include "platform/prefs/traced_prefs.h"
#include "platform/render/blood_overlay.h"
#include "platform/render/mesh.h"
#include "platform/render/quality.h"
#include "platform/render/renderer.h"

namespace fintide {

EngineBuild make_game_engine(const EngineOptions& options) {
    EngineBuild out;
    auto engine = std::make_unique<Engine>(options.seed);
    // Everything a run can refuse is checked before anything is written: a run that stops on
    // bad input leaves the stored preferences and the last log as they were.
    const int language = options.settings.get_int("game.language");
    if (language < -1 || language > 3) {
        out.error = "setting game.language must be -1 or 0 to 3";
        return out;
    }

    // Input first: its begin_frame turns fed keys into this frame's presses.
    engine->add_service(std::make_unique<Input>());
    engine->add_service(std::make_unique<BloodOverlay>());
    engine->add_service(std::make_unique<PhysicsWorld>());
    engine->add_service(std::make_unique<QualitySettings>(*engine));
    engine->add_service(std::make_unique<Ads>(*engine));
    engine->add_service(std::make_unique<Gui>(*engine));
    // After the GUI, whose windows lie above the widgets, and before a back end paints them.
    engine->add_service(std::make_unique<WidgetInput>());
    register_meshes(engine->add_service(std::make_unique<MeshLibrary>()));
    register_sounds(engine->add_service(std::make_unique<ClipLibrary>()));
    // A back end brings its own application, renderer and audio; what it leaves out is the
    // headless kind: no window, no picture, no sound.
    if (options.add_back_ends) {
        options.add_back_ends(*engine);
    }
    if (!engine->find_service<Application>()) {
        engine->add_service(std::make_unique<Application>(*engine));
    }
    if (!engine->find_service<Renderer>()) {
        engine->add_service(std::make_unique<Renderer>(*engine));
    }
    if (!engine->find_service<Audio>()) {
        engine->add_service(std::make_unique<Audio>());
    }
    Application& app = engine->service<Application>();
    app.data_dir = options.data_dir;
    for (const auto& [key, value] : options.settings.values) {
        app.set_setting(key, value);
    }
    engine->service<Audio>().master_volume = options.settings.get_float("audio.volume");
    OnlineNetwork& network = OnlineNetwork::install(*engine, options.links);
#ifndef __EMSCRIPTEN__
    // The browser has none: it plays on the server that served its page.
    network.set_local_server(std::make_unique<EmbeddedLocalServer>());
#endif
    const std::string server = options.settings.get("server.address");
    if (!network.set_server_address(server)) {
        out.error = "server address \"" + server + "\" is not HOST:PORT";
        return out;
    }
    register_content(*engine);
    if (!options.start_scene.empty() && !engine->scenes().has(options.start_scene)) {
        std::string known;
        for (const std::string& name : engine->scenes().names()) {
            known += (known.empty() ? "\"" : ", \"") + name + "\"";
        }
        out.error =
            "--scene: no scene named \"" + options.start_scene + "\" (scenes: " + known + ")";
        return out;
    }

    if (options.log_file) {
        log::open_file(*options.log_file);
    }
    std::unique_ptr<Prefs> store;
    if (options.memory_prefs) {
        store = std::make_unique<MemoryPrefs>();
    } else if (options.open_store) {
        store = options.open_store(options.data_dir / "prefs.sqlite", out.error);
        if (!store) {
            return out;
        }
    } else {
        SqlitePrefsOpen opened = SqlitePrefs::open(options.data_dir / "prefs.sqlite");
        if (!opened.prefs) {
            out.error = opened.error;
            return out;
        }
        store = std::move(opened.prefs);
    }
    engine->add_service<Prefs>(std::make_unique<TracedPrefs>(std::move(store), engine->trace()));
    // The game has no language screen of its own; the setting is how a player chooses.
    if (language >= 0) {
        engine->service<Prefs>().set_int(pref::kLanguage, language);
    }
    out.engine = std::move(engine);
    return out;
}

}  // namespace fintide
