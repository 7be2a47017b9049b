#include "app/headless_run.h"

#include <cmath>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/game_fixture.h"

namespace fintide::test {
namespace {

std::vector<nlohmann::json> read_trace(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<nlohmann::json> out;
    std::string line;
    while (std::getline(in, line)) {
        out.push_back(nlohmann::json::parse(line));
    }
    return out;
}

void write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file) << text;
}

class HeadlessRunTest : public testing::Test {
protected:
    HeadlessRunTest() {
        run.data_dir = dir.path();
        run.memory_prefs = true;
        run.seconds = 1.0;
    }
    // The exit status and what went to stderr.
    std::pair<int, std::string> play() {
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
    auto has = [&](const nlohmann::json& want) {
        return std::any_of(trace.begin(), trace.end(), [&](const nlohmann::json& line) {
            for (const auto& [k, v] : want.items()) {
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
    EXPECT_TRUE(has({{"event", "input"}, {"line", 1}}));
    EXPECT_TRUE(has({{"event", "sound"}, {"object", "shark"}}));  // the attack's clip
    for (const auto& line : trace) {
        ASSERT_TRUE(line.contains("t") && line.contains("frame") && line.contains("event"))
            << line.dump();
    }
}

TEST_F(HeadlessRunTest, TheSameSeedPlaysTheSameRun) {
    run.scene = "Hra";
    run.seconds = 5.0;
    run.trace = (dir.path() / "a.jsonl").string();
    ASSERT_EQ(play().first, 0);
    run.trace = (dir.path() / "b.jsonl").string();
    ASSERT_EQ(play().first, 0);
    EXPECT_EQ(read_trace(dir.path() / "a.jsonl"), read_trace(dir.path() / "b.jsonl"));
}

struct BadRun {
    const char* name;
    std::function<void(HeadlessRun&, const std::filesystem::path& dir)> set;
    const char* message;  // part of the one-line error
};

void PrintTo(const BadRun& c, std::ostream* out) {
    *out << c.name;
}

class HeadlessRunRefuses : public HeadlessRunTest, public testing::WithParamInterface<BadRun> {};

TEST_P(HeadlessRunRefuses, WithStatusTwoAndAOneLineReason) {
    GetParam().set(run, dir.path());
    const auto [status, errors] = play();
    EXPECT_EQ(status, 2);
    EXPECT_NE(errors.find(GetParam().message), std::string::npos) << errors;
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, HeadlessRunRefuses,
    testing::Values(
        BadRun{"UnknownScene", [](HeadlessRun& r, auto&) { r.scene = "Atlantis"; },
               "no scene named \"Atlantis\""},
        BadRun{"UnwritableTrace",
               [](HeadlessRun& r, const std::filesystem::path& d) {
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
        BadRun{"ZeroFrameTime", [](HeadlessRun& r, auto&) { r.dt = 0.0f; }, "--dt"},
        BadRun{"LongFrameTime", [](HeadlessRun& r, auto&) { r.dt = 2.0f; }, "--dt"},
        BadRun{"NegativeSeconds", [](HeadlessRun& r, auto&) { r.seconds = -1.0; }, "--seconds"},
        // NaN compared false with every bound and ran for 2^63 frames.
        BadRun{"NanSeconds", [](HeadlessRun& r, auto&) { r.seconds = std::nan(""); }, "--seconds"},
        BadRun{"InfiniteSeconds", [](HeadlessRun& r, auto&) { r.seconds = HUGE_VAL; }, "--seconds"},
        BadRun{"NanFrameTime", [](HeadlessRun& r, auto&) { r.dt = std::nanf(""); }, "--dt"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace fintide::test
