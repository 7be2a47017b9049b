#include <cstdint>
#include <iostream>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "app/headless_run.h"
#ifdef FINTIDE_HAS_WINDOW
#include "app/window_play.h"
#endif
#include "app/paths.h"
#include "app/settings.h"
#include "app/stop_signal.h"
#include "platform/core/log.h"
#include "platform/core/random.h"

using namespace fintide;

namespace {

// What the command line says, before start-up checks it against the settings file.
struct GameOptions {
    HeadlessRun run;
    bool headless = false;
    std::string data_dir;
    std::string settings_file;
    std::string input_file;
    std::string trace;
    std::string log_level = "warn";
    bool help_settings = false;
    std::optional<std::uint64_t> seed;
    int language = -1;
    std::string server;
    std::optional<int> bots;
    int frames = 0;
    int quality = -1;
    std::string screenshot;
    std::string shot_camera = "follow";
    bool seconds_given = false;  // --seconds was on the command line
};

void add_options(CLI::App& cli, GameOptions& o) {
    HeadlessRun& run = o.run;
    cli.add_flag("--headless", o.headless, "run without window, GPU or sound");
    cli.add_option("--scene", run.scene, "scene to start in (menu, Hra, island scene)");
    cli.add_option("--seconds", run.seconds, "headless: seconds of run time to play")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--dt", run.dt, "headless: frame time in seconds")
        ->check(CLI::Range(0.0001, 1.0));
    cli.add_option("--seed", o.seed, "seed of the random generator (default: a fresh one per run)");
    cli.add_option("--data-dir", o.data_dir, "folder of stored preferences, screenshots and log");
    cli.add_option("--settings", o.settings_file, "settings file (default: the config folder's)");
    cli.add_option("--input", o.input_file, "headless: JSON-lines file of timed inputs");
    cli.add_option("--trace", o.trace, "headless: write JSON-lines trace to FILE, or - for stdout");
    cli.add_option("--language", o.language,
                   "online texts: 0 English, 1 Russian, 2 Spanish, 3 Portuguese (stored)")
        ->check(CLI::Range(0, 3));
    cli.add_option("--server", o.server, "HOST:PORT of a fintide-server (default: embedded)");
    cli.add_flag("--autopilot", run.autopilot, "headless: hunt as a player would");
    cli.add_flag("--story", run.story, "headless: print the hunt as it happens");
    cli.add_flag("--bot", run.bot, "headless: play online as a bot, from the menu");
    cli.add_option("--bot-round", run.bot_round_seconds,
                   "headless: round length of the beaches the bot creates, seconds")
        ->check(CLI::Range(1, 3600));
    cli.add_flag("--bot-host", run.bot_host,
                 "headless: the bot creates a beach instead of joining one");
    cli.add_option("--bots", o.bots, "bots added to a beach on the embedded service")
        ->check(CLI::Range(0, 5));
    cli.add_option("--log", o.log_level, "log level: debug, info, warn, error, off")
        ->check(CLI::IsMember({"debug", "info", "warn", "error", "off"}));
    cli.add_flag("--help-settings", o.help_settings, "list the settings file's keys");
    cli.add_option("--frames", o.frames, "window: play N frames flat out and print the frame rate")
        ->check(CLI::Range(1, 1000000));
    cli.add_option("--quality", o.quality, "window: engine quality level 0-5 for this run")
        ->check(CLI::Range(0, 5));
    cli.add_option("--screenshot", o.screenshot, "window: save the last frame as PNG");
    cli.add_option("--screenshot-camera", o.shot_camera,
                   "window: the screenshot's view: follow (the game's), side or front of the "
                   "followed shark or pet, or the arena's avatar")
        ->check(CLI::IsMember({"follow", "side", "front"}));
}

// The exit status when the command line ends the program here (help, a bad flag).
std::optional<int> parse_options(CLI::App& cli, int argc, char** argv, GameOptions& o) {
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "fintide: " << e.what() << " (see --help)\n";
        return 2;
    }
    o.seconds_given = cli.count("--seconds") > 0;
    return std::nullopt;
}

void set_log_level(const std::string& name) {
    const log::Level levels[] = {log::Level::debug, log::Level::info, log::Level::warn,
                                 log::Level::error, log::Level::off};
    const char* names[] = {"debug", "info", "warn", "error", "off"};
    for (int i = 0; i < 5; ++i) {
        if (name == names[i]) {
            log::set_level(levels[i]);
        }
    }
}

// Data folder, settings, seed and the flags that depend on each other, into the run; the exit
// status when one of them is wrong.
std::optional<int> start_up(GameOptions& o) {
    HeadlessRun& run = o.run;
    run.data_dir = o.data_dir.empty() ? default_data_dir() : std::filesystem::path(o.data_dir);
    if (std::string problem = prepare_writable_dir(run.data_dir); !problem.empty()) {
        std::cerr << "fintide: --data-dir: " << problem << '\n';
        return 2;
    }
    run.log_to_file = true;
    // A file named on the command line must be there; the default one may be missing.
    SettingsLoad settings = o.settings_file.empty()
                                ? load_settings(default_settings_file())
                                : load_settings(o.settings_file, SettingsFile::required);
    if (!settings.error.empty()) {
        std::cerr << "fintide: " << settings.error << '\n';
        return 2;
    }
    for (const std::string& warning : settings.settings.warnings) {
        log::warn("{}", warning);
    }
    run.settings = settings.settings;
    // Scenarios and tests pass --seed to replay a run; a player's run draws its own.
    run.seed = o.seed ? *o.seed : Random::entropy_seed();
    if (o.language >= 0) {
        run.settings.values["game.language"] = std::to_string(o.language);
    }
    if (!o.server.empty()) {
        run.settings.values["server.address"] = o.server;
    }
    run.bots = o.bots ? *o.bots : run.settings.get_int("game.bots");
    if (run.bots < 0 || run.bots > 5) {
        std::cerr << "fintide: game.bots must be 0 to 5 (a beach holds six)\n";
        return 2;
    }
    if (run.bot_host && !run.bot) {
        std::cerr << "fintide: --bot-host needs --bot\n";
        return 2;
    }
    if (run.bot && run.scene != "menu") {
        std::cerr << "fintide: --bot starts in the menu; leave out --scene\n";
        return 2;
    }
    if (!o.input_file.empty()) {
        run.input = o.input_file;
    }
    if (!o.trace.empty()) {
        run.trace = o.trace;
    }
    return std::nullopt;
}

// In the window, or headless when asked or when there is no display.
int play(GameOptions& o) {
    HeadlessRun& run = o.run;
    if (!o.headless) {
#ifdef FINTIDE_HAS_WINDOW
        WindowPlay window{run, o.frames, o.quality, o.screenshot,
                          shot_view_named(o.shot_camera).value_or(ShotView::follow)};
        if (!o.seconds_given) {
            window.run.seconds = 0.0;  // a player's game lasts until the window closes
        }
        const int status = play_in_window(window);
        if (status != 3) {
            return status;
        }
        std::cout << "Fintide found no display; the shark hunts on its own instead:\n";
#else
        std::cout << "Fintide has no window in this build; the shark hunts on its own:\n";
#endif
        run.scene = run.scene == "menu" ? "Hra" : run.scene;
        run.seconds = o.seconds_given ? run.seconds : 300.0;
        run.autopilot = true;
        run.story = true;
    }
    return run_headless(run);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Fintide: a shark hunts through the sea."};
    GameOptions options;
    add_options(cli, options);
    if (const std::optional<int> status = parse_options(cli, argc, argv, options)) {
        return *status;
    }
    if (options.help_settings) {
        std::cout << describe_settings();
        return 0;
    }
    set_log_level(options.log_level);
    if (const std::optional<int> status = start_up(options)) {
        return *status;
    }
    catch_stop_signals();
    return play(options);
}
