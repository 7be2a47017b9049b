#pragma once

#include <fstream>
#include <optional>
#include <string>

#include "app/game_engine.h"
#include "app/headless_run.h"
#include "app/scenario_input.h"

namespace fintide {

class Engine;

// What a run reads and writes besides its engine: opened before the engine is built, so a
// missing scenario or an unwritable trace is refused before anything is stored.
struct RunFiles {
    std::optional<ScenarioPlayer> player;  // the scripted input, when the run names one
    std::ofstream trace_file;              // when the trace goes to a file, not "-"
    std::string error;                     // one line, when a file could not be opened
};
RunFiles open_run_files(const HeadlessRun& run);

// The engine's options as the run asks, without back ends: the headless ones.
EngineOptions engine_options(const HeadlessRun& run);

// Sends the engine's trace where the run asks; returns that stream, or null when there is none.
std::ostream* add_run_trace(Engine& engine, const HeadlessRun& run, RunFiles& files);

// Enters the run's first scene.
void enter_first_scene(Engine& engine, const HeadlessRun& run);

}  // namespace fintide
