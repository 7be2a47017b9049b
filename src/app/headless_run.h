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
    bool bot = false;           // play online as a bot (Bot) from the menu
    int bot_round_seconds = 0;  // the bot's own beaches: round length; 0 the lobby's
    bool bot_host = false;      // the bot creates a beach at once instead of joining one
    int bots = 0;               // in-process bots meeting on the embedded service
    bool memory_prefs = false;
    bool log_to_file = false;  // the data folder's fintide.log, opened once the run is accepted
    Settings settings = default_settings();
};

// Plays the game without window, GPU or sound, as fast as the CPU allows. Returns the
// process exit status: 0, or 2 after a one-line error on stderr (unknown scene, bad input
// file, unwritable data folder or trace file).
int run_headless(const HeadlessRun& run);

}  // namespace fintide
