#include "app/game_engine.h"

#include "content/content.h"
#include "content/meshes/meshes.h"
#include "content/sounds/sounds.h"
#include "platform/audio/clip_library.h"
#include "platform/render/mesh.h"
#include "platform/ads/ads.h"
#include "platform/audio/audio.h"
#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/gui/gui.h"
#include "platform/input/input.h"
#include "platform/network/online_network.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/memory_prefs.h"
#include "platform/prefs/pref_keys.h"
#include "platform/prefs/sqlite_prefs.h"
#include "platform/prefs/traced_prefs.h"
#include "platform/render/blood_overlay.h"
#include "platform/render/quality.h"
#include "platform/render/renderer.h"

namespace fintide {

EngineBuild make_game_engine(const EngineOptions& options) {
    EngineBuild out;
    auto engine = std::make_unique<Engine>(options.seed);

    std::unique_ptr<Prefs> store;
    if (options.memory_prefs) {
        store = std::make_unique<MemoryPrefs>();
    } else {
        SqlitePrefsOpen opened = SqlitePrefs::open(options.data_dir / "prefs.sqlite");
        if (!opened.prefs) {
            out.error = opened.error;
            return out;
        }
        store = std::move(opened.prefs);
    }

    // Input first: its begin_frame turns fed keys into this frame's presses.
    engine->add_service(std::make_unique<Input>());
    engine->add_service(std::make_unique<BloodOverlay>());
    engine->add_service(std::make_unique<PhysicsWorld>());
    engine->add_service<Prefs>(std::make_unique<TracedPrefs>(std::move(store), engine->trace()));
    // The game has no language screen of its own; the setting is how a player chooses.
    const int language = options.settings.get_int("game.language");
    if (language >= 0 && language <= 3) {
        engine->service<Prefs>().set_int(pref::kLanguage, language);
    } else if (language != -1) {
        out.error = "setting game.language must be -1 or 0 to 3";
        return out;
    }
    engine->add_service(std::make_unique<QualitySettings>(*engine));
    engine->add_service(std::make_unique<Ads>(*engine));
    engine->add_service(std::make_unique<Gui>(*engine));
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
    OnlineNetwork& network = OnlineNetwork::install(*engine);
    const std::string server = options.settings.get("server.address");
    if (!network.set_server_address(server)) {
        out.error = "server address \"" + server + "\" is not HOST:PORT";
        return out;
    }

    register_content(*engine);
    out.engine = std::move(engine);
    return out;
}

}  // namespace fintide
