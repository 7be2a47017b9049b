#include "app/headless_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <fstream>
#include <functional>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/stop_signal.h"
#include "platform/gui/screen_layout.h"
#include "platform/gui/widgets.h"
#include "platform/prefs/sqlite_prefs.h"
#include "support/game_fixture.h"

namespace fintide::test {
namespace {

// A file that cannot be opened gives an empty list, as the first getline fails. A line that is not
// JSON makes parse throw, which fails the calling test.
std::vector<nlohmann::json> read_trace(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<nlohmann::json> out;
    std::string line;
    while (std::getline(in, line)) {
        out.push_back(nlohmann::json::parse(line));
    }
    return out;
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the run
// that follows reads the whole text. An existing file is replaced.
void write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file) << text;
}

class HeadlessRunTest : public testing::Test {
protected:
    // Members are built before this body runs, so dir.path() is ready here. Each test starts from
    // these values and changes only what it is about.
    HeadlessRunTest() {
        run.data_dir = dir.path();
        run.memory_prefs = true;
        run.seconds = 1.0;
    }
    // The exit status and what went to stderr.
    std::pair<int, std::string> play() {
        // Capturing begins just before the run and ends just after it, so a test may call play()
        // repeatedly and each call returns only its own text.
        testing::internal::CaptureStderr();
        const int status = run_headless(run);
        return {status, testing::internal::GetCapturedStderr()};
    }
    ScratchDir dir;
    HeadlessRun run;
};

TEST_F(HeadlessRunTest, PlaysTheSceneWithTheScenarioAndWritesTheTrace) {
    write(dir.path() / "in.jsonl", "{\"t\": 0.5, \"key\": \"space\"}\n");
    run.scene = "Hra";
    run.input = dir.path() / "in.jsonl";
    run.trace = (dir.path() / "trace.jsonl").string();
    const auto [status, errors] = play();
    ASSERT_EQ(status, 0) << errors;

    const auto trace = read_trace(dir.path() / "trace.jsonl");
    // Matches on a subset: one trace line must hold all the wanted pairs, while its other keys,
    // such as t and frame, are ignored. Pairs spread over two lines do not count.
    auto has = [&](const nlohmann::json& want) {
        return std::any_of(trace.begin(), trace.end(), [&](const nlohmann::json& line) {
            for (const auto& [k, v] : want.items()) {
                // The contains check must come first: line is const, and operator[] on a const
                // JSON object may not be given an absent key.
                if (!line.contains(k) || line[k] != v) {
                    return false;
                }
            }
            return true;
        });
    };
    // Entering a map is choosing single player, as the menu stores it.
    EXPECT_TRUE(has({{"event", "pref"}, {"key", "single"}, {"value", 1}}));
    EXPECT_TRUE(has({{"event", "scene"}, {"name", "Hra"}}));
    EXPECT_TRUE(has({{"event", "label"}, {"object", "task"}, {"text", "KILL 5 PEOPLE"}}));
    EXPECT_TRUE(has({{"event", "advert"}, {"network", 0}}));
    // The number is the input's line in in.jsonl, which has just one.
    EXPECT_TRUE(has({{"event", "input"}, {"line", 1}}));
    EXPECT_TRUE(has({{"event", "sound"}, {"object", "shark"}}));  // the attack's clip
    for (const auto& line : trace) {
        ASSERT_TRUE(line.contains("t") && line.contains("frame") && line.contains("event"))
            << line.dump();
    }
}

// Both runs use the same settings, seed included, and differ only in the trace path. The
// comparison covers whole lines in order, so a shift in time or frame number fails it too.
TEST_F(HeadlessRunTest, TheSameSeedPlaysTheSameRun) {
    run.scene = "Hra";
    run.seconds = 5.0;
    run.trace = (dir.path() / "a.jsonl").string();
    ASSERT_EQ(play().first, 0);
    run.trace = (dir.path() / "b.jsonl").string();
    ASSERT_EQ(play().first, 0);
    EXPECT_EQ(read_trace(dir.path() / "a.jsonl"), read_trace(dir.path() / "b.jsonl"));
}

// Only the window's renderer tested the pointer against the widgets: a scripted tap on a
// button did nothing headless.
TEST_F(HeadlessRunTest, APointerTapOnAWidgetButtonPressesIt) {
    ScreenRect pause;
    {
        // A separate game is loaded only to measure the button, and the block ends it before the
        // headless run starts. The rectangle is worked out for a 1280 by 720 screen, so the run
        // has to lay out its widgets at that size for the tap to land.
        GameFixture game;
        game.load("Hra");
        pause = widget_rect(*game.object("pause").get<Button>(), 1280, 720);
    }
    const Vec3 on = pause.center();
    // Level with the button but 20 pixels left of its edge, so this tap has to miss.
    const Vec3 beside{pause.x - 20.0f, on.y, 0.0f};
    // Doubled braces come out as literal ones. Arguments 0 and 1 are the miss, held from 0.5 to
    // 0.6 s; 2 and 3 are the hit, held from 1.0 to 1.1 s.
    write(dir.path() / "in.jsonl",
          fmt::format("{{\"t\": 0.5, \"pointer\": [{0}, {1}], \"down\": true}}\n"
                      "{{\"t\": 0.6, \"pointer\": [{0}, {1}]}}\n"
                      "{{\"t\": 1.0, \"pointer\": [{2}, {3}], \"down\": true}}\n"
                      "{{\"t\": 1.1, \"pointer\": [{2}, {3}]}}\n",
                      beside.x, beside.y, on.x, on.y));
    run.scene = "Hra";
    run.seconds = 2.0;
    run.input = dir.path() / "in.jsonl";
    run.trace = (dir.path() / "trace.jsonl").string();
    ASSERT_EQ(play().first, 0);
    std::vector<std::pair<double, std::string>> presses;
    bool paused = false;
    for (const auto& line : read_trace(dir.path() / "trace.jsonl")) {
        if (line["event"] == "button") {
            presses.emplace_back(line["t"].get<double>(), line["object"].get<std::string>());
        }
        // The value is looked at only on time_scale lines, as the && stops before it on other
        // events. Once set, paused stays set.
        paused = paused || (line["event"] == "time_scale" && line["value"] == 0.0);
    }
    // One press in all, later than 1.0 s: had the tap beside the button counted, there would be a
    // second entry or one near 0.5 s.
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].second, "pause");
    EXPECT_GT(presses[0].first, 1.0);
    EXPECT_TRUE(paused);
}

struct BadRun {
    const char* name;
    // Turns the prepared run into the bad one; the folder is passed so that a case can put files
    // there or name ones that do not exist.
    std::function<void(HeadlessRun&, const std::filesystem::path& dir)> set;
    const char* message;  // part of the one-line error
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const BadRun& c, std::ostream* out) {
    *out << c.name;
}

class HeadlessRunRefuses : public HeadlessRunTest, public testing::WithParamInterface<BadRun> {};

// A refused run also touches nothing of the player's: it stored "language" and started the
// log afresh before it found the fault.
TEST_P(HeadlessRunRefuses, WithStatusTwoAndAOneLineReason) {
    write(dir.path() / "fintide.log", "the last run\n");
    ASSERT_TRUE(SqlitePrefs::open(dir.path() / "prefs.sqlite").prefs->set_int("level", 5));
    // Preferences on disk, a log file and a language setting are all switched on, so a run that
    // got past its checks would leave a mark that the assertions below can see.
    run.memory_prefs = false;
    run.log_to_file = true;
    run.settings.values["game.language"] = "1";
    // Has to follow the settings above: the BadLanguage case replaces the "1" with "7".
    GetParam().set(run, dir.path());
    const auto [status, errors] = play();
    EXPECT_EQ(status, 2);
    EXPECT_NE(errors.find(GetParam().message), std::string::npos) << errors;
    // The first newline must also be the last character: for "ab\n" find gives 2 and the size is
    // 3.
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;

    std::ifstream log(dir.path() / "fintide.log");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(log), {}), "the last run\n");
    auto stored = SqlitePrefs::open(dir.path() / "prefs.sqlite");
    ASSERT_TRUE(stored.prefs) << stored.error;
    EXPECT_EQ(stored.prefs->get_int("level"), 5);
    EXPECT_FALSE(stored.prefs->has_key("language"));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, HeadlessRunRefuses,
    testing::Values(
        BadRun{"UnknownScene", [](HeadlessRun& r, auto&) { r.scene = "Atlantis"; },
               "no scene named \"Atlantis\""},
        BadRun{"UnwritableTrace",
               [](HeadlessRun& r, const std::filesystem::path& d) {
                   // The scene is a real one, so the trace path, in a folder that was never made,
                   // is what gets refused.
                   r.scene = "Hra";
                   r.trace = (d / "missing" / "trace.jsonl").string();
               },
               "cannot write the trace file"},
        BadRun{"MissingInput",
               [](HeadlessRun& r, const std::filesystem::path& d) { r.input = d / "none.jsonl"; },
               "cannot read the input file"},
        BadRun{"MalformedInput",
               [](HeadlessRun& r, const std::filesystem::path& d) {
                   write(d / "bad.jsonl", "{\"t\": 0, \"key\": \"g\"}\n{\"t\": 1}\n");
                   r.input = d / "bad.jsonl";
               },
               "bad.jsonl:2: no input"},
        BadRun{"BadServerAddress",
               [](HeadlessRun& r, auto&) { r.settings.values["server.address"] = "nowhere"; },
               "is not HOST:PORT"},
        BadRun{"BadLanguage",
               [](HeadlessRun& r, auto&) { r.settings.values["game.language"] = "7"; },
               "game.language must be -1 or 0 to 3"},
        BadRun{"ZeroFrameTime", [](HeadlessRun& r, auto&) { r.dt = 0.0f; }, "--dt"},
        BadRun{"LongFrameTime", [](HeadlessRun& r, auto&) { r.dt = 2.0f; }, "--dt"},
        BadRun{"NegativeSeconds", [](HeadlessRun& r, auto&) { r.seconds = -1.0; }, "--seconds"},
        // NaN compared false with every bound and ran for 2^63 frames.
        BadRun{"NanSeconds", [](HeadlessRun& r, auto&) { r.seconds = std::nan(""); }, "--seconds"},
        BadRun{"InfiniteSeconds", [](HeadlessRun& r, auto&) { r.seconds = HUGE_VAL; }, "--seconds"},
        BadRun{"NanFrameTime", [](HeadlessRun& r, auto&) { r.dt = std::nanf(""); }, "--dt"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The runs below are child processes watched on the clock.
class HeadlessRunIntegration : public HeadlessRunTest {};

// A stop signal ends a long run at its next frame, as QUIT does, so the engine shuts down (and
// a room hears the player leave); in a child, as the signal's mark stays for the process.
TEST_F(HeadlessRunIntegration, AStopSignalEndsTheRunAtOnce) {
    run.scene = "Hra";
    run.seconds = 600.0;
    const pid_t child = ::fork();
    if (child == 0) {
        catch_stop_signals();
        std::raise(SIGTERM);
        std::_Exit(run_headless(run) == 0 && stop_signalled() ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    int status = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            FAIL() << "the run went on after the stop signal";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A bot keeps to real time and is followed as it plays (a test waits in its trace for the
// room it opened): its trace file has each frame's lines while it still runs.
TEST_F(HeadlessRunIntegration, ARealTimeRunsTraceIsInItsFileWhileItRuns) {
    run.bot = true;
    run.seconds = 120.0;
    run.settings.values["server.address"] = "127.0.0.1:1";  // nobody: the bot stays in the menu
    const auto trace = dir.path() / "bot.jsonl";
    run.trace = trace.string();
    const pid_t child = ::fork();
    if (child == 0) {
        std::_Exit(run_headless(run));
    }
    ASSERT_GT(child, 0);
    bool seen = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!seen && std::chrono::steady_clock::now() < deadline &&
           ::waitpid(child, nullptr, WNOHANG) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream in(trace);
        for (std::string line; !seen && std::getline(in, line);) {
            seen = line.find("\"event\":\"scene\"") != std::string::npos;
        }
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(seen) << "the first frame's scene line was not in the file within a minute";
}

}  // namespace
}  // namespace fintide::test
