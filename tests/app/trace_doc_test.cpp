// The README's trace table is what tests, bots and bug reports read traces by: every event a
// session writes must be a row there, with each of its fields.
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/headless_run.h"
#include "match/online_room.h"
#include "platform/input/input.h"
#include "support/game_fixture.h"

namespace fintide::test {
namespace {

using Table = std::map<std::string, std::set<std::string>>;  // event → its fields

// The rows of the README's "Trace" table: the first backticked word names the event, every
// backticked word of the second column is one of its fields.
Table readme_trace_table() {
    std::ifstream in(std::string(FINTIDE_SOURCE_DIR) + "/README.md");
    Table out;
    bool in_section = false;
    const std::regex code("`([a-z_]+)`");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("### ", 0) == 0 || line.rfind("## ", 0) == 0) {
            in_section = line == "### Trace (JSON lines)";
            continue;
        }
        if (!in_section || line.rfind("| `", 0) != 0) {
            continue;
        }
        const std::size_t second = line.find('|', 1);
        const std::size_t third = line.find('|', second + 1);
        std::smatch m;
        const std::string first_column = line.substr(1, second - 1);
        if (!std::regex_search(first_column, m, code)) {
            continue;
        }
        auto& fields = out[m[1]];
        const std::string columns = line.substr(second, third - second);
        for (auto it = std::sregex_iterator(columns.begin(), columns.end(), code);
             it != std::sregex_iterator(); ++it) {
            fields.insert((*it)[1]);
        }
    }
    return out;
}

void expect_documented(const Table& table, const std::vector<nlohmann::json>& lines,
                       std::set<std::string>& seen) {
    for (const auto& line : lines) {
        const std::string event = line.value("event", "");
        seen.insert(event);
        auto row = table.find(event);
        if (row == table.end()) {
            ADD_FAILURE() << "event \"" << event << "\" is not in the README: " << line.dump();
            continue;
        }
        for (const auto& [field, value] : line.items()) {
            if (field != "t" && field != "frame" && field != "event" && !row->second.count(field)) {
                ADD_FAILURE() << "field \"" << field << "\" of \"" << event
                              << "\" is not in the README: " << line.dump();
            }
        }
    }
}

std::vector<nlohmann::json> headless(const std::string& scene, const std::string& input) {
    ScratchDir dir;
    std::ofstream(dir.path() / "in.jsonl") << input;
    HeadlessRun run;
    run.scene = scene;
    run.seconds = 8.0;
    run.data_dir = dir.path();
    run.memory_prefs = true;
    run.input = dir.path() / "in.jsonl";
    run.trace = (dir.path() / "trace.jsonl").string();
    EXPECT_EQ(run_headless(run), 0);
    std::vector<nlohmann::json> out;
    std::ifstream lines(dir.path() / "trace.jsonl");
    for (std::string line; std::getline(lines, line);) {
        out.push_back(nlohmann::json::parse(line));
    }
    return out;
}

// `network`, `gui_press`, `kill_feed`, `round_end` and `fullscreen` were left out of it.
TEST(TraceDocumentation, EveryEventOfASessionIsInTheReadmeWithItsFields) {
    const Table table = readme_trace_table();
    ASSERT_GT(table.size(), 10u) << "no trace table found in the README";
    std::set<std::string> seen;

    // The hunt: a lunge, a screenshot, pausing by key and by tapping the pause button.
    expect_documented(table,
                      headless("Hra",
                               "{\"t\": 0.5, \"key\": \"space\"}\n"
                               "{\"t\": 1.0, \"key\": \"g\"}\n"
                               "{\"t\": 2.0, \"key\": \"escape\"}\n"
                               "{\"t\": 2.5, \"key\": \"escape\"}\n"
                               "{\"t\": 3.0, \"pointer\": [1226, 94], \"down\": true}\n"
                               "{\"t\": 3.1, \"pointer\": [1226, 94]}\n"
                               "{\"t\": 4.0, \"button\": \"resume\"}\n"),
                      seen);
    // The menu: first run, quality, a link, going online.
    expect_documented(table,
                      headless("menu",
                               "{\"t\": 0.5, \"button\": \"link rate\"}\n"
                               "{\"t\": 1.0, \"button\": \"online\"}\n"
                               "{\"t\": 1.5, \"button\": \"play Hra\"}\n"),
                      seen);
    // A room: meeting, joining, full screen, the kill feed and the round's end.
    OnlineRoom room(2);
    std::vector<nlohmann::json> online;
    for (auto& g : room.games) {
        g->engine.trace().add_sink([&](const nlohmann::json& line) { online.push_back(line); });
    }
    room.meet(4);
    for (auto& g : room.games) {
        g->room()->JoinTeam("TEAM A", "battle");
    }
    Input& input = room[0].engine.service<Input>();
    input.press("p");
    room.frames(1);
    input.release("p");
    room.seconds(6.0);
    expect_documented(table, online, seen);

    for (const char* event : {"pref", "scene", "label", "network", "kill_feed", "round_end",
                              "fullscreen", "screenshot", "input", "button", "time_scale"}) {
        EXPECT_TRUE(seen.count(event)) << "the sessions wrote no \"" << event << "\"";
    }
}

}  // namespace
}  // namespace fintide::test
