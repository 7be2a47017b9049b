#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/settings.h"
#include "platform/network/online_network.h"

namespace fintide {

class Engine;
class Prefs;

struct EngineOptions {
    std::uint64_t seed = 1;
    std::filesystem::path data_dir;  // must exist and be writable
    Settings settings = default_settings();
    bool memory_prefs = false;  // keep preferences in memory only (tests)
    std::string start_scene;    // checked to exist before anything is written; empty: none
    // Opened (and started afresh) only once every check passed, so a refused run keeps the
    // last run's log.
    std::optional<std::filesystem::path> log_file;
    // Adds the Renderer and Audio services (and anything else of a back end); unset, the
    // silent, invisible headless ones.
    std::function<void(Engine&)> add_back_ends;
    // A back end's own way to the store in `file` (the browser's copies each write to its
    // database, and makes a first start's file after its first frame); unset,
    // SqlitePrefs::open. Null, with `error` set, stops the run.
    std::function<std::unique_ptr<Prefs>(const std::filesystem::path& file, std::string& error)>
        open_store;
    // How the game reaches a server (the browser's WebSocket); unset, the network's default.
    OnlineNetwork::LinkFactory links;
};

struct EngineBuild {
    std::unique_ptr<Engine> engine;
    std::string error;  // one line, when engine is null
};

// An engine with every headless service the game needs and the game's content registered.
EngineBuild make_game_engine(const EngineOptions& options);

}  // namespace fintide
