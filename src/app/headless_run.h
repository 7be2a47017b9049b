#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/settings.h"

namespace fintide {

struct HeadlessRun {
    std::string scene = "menu";
    double seconds = 60.0;  // of run time: frames × dt, whatever the time scale
    float dt = 0.02f;
    std::uint64_t seed = 1;
    std::filesystem::path data_dir;
    std::optional<std::filesystem::path> input;
    std::optional<std::string> trace;  // a file, or "-" for stdout
    bool autopilot = false;
    bool story = false;
    bool memory_prefs = false;
    Settings settings = default_settings();
};

// Plays the game without window, GPU or sound, as fast as the CPU allows. Returns the
// process exit status: 0, or 2 after a one-line error on stderr (unknown scene, bad input
// file, unwritable data folder or trace file).
int run_headless(const HeadlessRun& run);

}  // namespace fintide
