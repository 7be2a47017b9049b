#pragma once

#include <cstdint>
#include <functional>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/settings.h"

namespace fintide {

class Engine;

struct EngineOptions {
    std::uint64_t seed = 1;
    std::filesystem::path data_dir;  // must exist and be writable
    Settings settings = default_settings();
    bool memory_prefs = false;       // keep preferences in memory only (tests)
    std::string start_scene;         // checked to exist before anything is written; empty: none
    // Opened (and started afresh) only once every check passed, so a refused run keeps the
    // last run's log.
    std::optional<std::filesystem::path> log_file;
    // Adds the Renderer and Audio services (and anything else of a back end); unset, the
    // silent, invisible headless ones.
    std::function<void(Engine&)> add_back_ends;
};

struct EngineBuild {
    std::unique_ptr<Engine> engine;
    std::string error;  // one line, when engine is null
};

// An engine with every headless service the game needs and the game's content registered.
EngineBuild make_game_engine(const EngineOptions& options);

}  // namespace fintide
