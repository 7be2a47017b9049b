#include "app/run_setup.h"

#include <iostream>

#include <fmt/format.h>

#include "platform/core/engine.h"
#include "platform/prefs/pref_keys.h"
#include "platform/prefs/prefs.h"

namespace fintide {

RunFiles open_run_files(const HeadlessRun& run) {
    RunFiles files;
    if (run.input) {
        ScenarioParse parsed = load_scenario(*run.input);
        if (!parsed.error.empty()) {
            files.error = parsed.error;
            return files;
        }
        files.player.emplace(std::move(parsed.inputs));
    }
    if (run.trace && *run.trace != "-") {
        files.trace_file.open(*run.trace);
        if (!files.trace_file) {
            files.error = fmt::format("{}: cannot write the trace file", *run.trace);
        }
    }
    return files;
}

EngineOptions engine_options(const HeadlessRun& run) {
    EngineOptions options;
    options.seed = run.seed;
    options.data_dir = run.data_dir;
    options.settings = run.settings;
    options.memory_prefs = run.memory_prefs;
    options.start_scene = run.scene;
    if (run.log_to_file) {
        options.log_file = run.data_dir / "fintide.log";
    }
    return options;
}

std::ostream* add_run_trace(Engine& engine, const HeadlessRun& run, RunFiles& files) {
    if (!run.trace) {
        return nullptr;
    }
    std::ostream& out = *run.trace == "-" ? std::cout : files.trace_file;
    engine.trace().add_stream(out);
    return &out;
}

void enter_first_scene(Engine& engine, const HeadlessRun& run) {
    if (run.scene != "menu") {
        // Starting straight in a map is choosing single player in the menu, which stores it.
        engine.service<Prefs>().set_int(pref::kSingle, 1);
    }
    engine.load_scene_now(run.scene);
}

}  // namespace fintide
