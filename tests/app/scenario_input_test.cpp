#include "app/scenario_input.h"

#include <fstream>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/gui/screen_layout.h"
#include "platform/gui/widgets.h"
#include "platform/input/input.h"
#include "shark/zralok.h"
#include "support/game_fixture.h"

namespace fintide::test {
namespace {

// The text may span several lines. The error is the whole message, compared for equality, so a
// change of wording in the parser has to be made here too.
struct BadLine {
    const char* text;
    const char* error;
};

void PrintTo(const BadLine& c, std::ostream* out) {
    *out << c.error;
}

class ScenarioMalformed : public testing::TestWithParam<BadLine> {};

TEST_P(ScenarioMalformed, NamesTheFileTheLineAndTheReason) {
    // The name only prefixes the message; the text is passed in directly and no file is read.
    const ScenarioParse parsed = parse_scenario(GetParam().text, "run.jsonl");
    EXPECT_EQ(parsed.error, GetParam().error);
}

// No name generator is given, so GoogleTest numbers the cases from 0 by position, and one inserted
// in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Lines, ScenarioMalformed,
    testing::Values(
        BadLine{"{\"t\": 1, \"key\": ", "run.jsonl:1: not valid JSON"},
        BadLine{"[1, 2]", "run.jsonl:1: expected a JSON object"},
        BadLine{"\"space\"", "run.jsonl:1: expected a JSON object"},
        BadLine{"{\"key\": \"space\"}",
                "run.jsonl:1: \"t\" (seconds, 0 or more) is missing or not a number"},
        BadLine{"{\"t\": \"1\", \"key\": \"space\"}",
                "run.jsonl:1: \"t\" (seconds, 0 or more) is missing or not a number"},
        BadLine{"{\"t\": -0.5, \"key\": \"space\"}",
                "run.jsonl:1: \"t\" (seconds, 0 or more) is missing or not a number"},
        BadLine{"{\"t\": 1}",
                "run.jsonl:1: no input: expected one of key, key_down, key_up, axis, joystick, "
                "button, pointer, gui"},
        BadLine{"{\"t\": 1, \"key\": \"\"}",
                "run.jsonl:1: no input: expected one of key, key_down, key_up, axis, joystick, "
                "button, pointer, gui"},
        BadLine{"{\"t\": 1, \"key\": 5}",
                "run.jsonl:1: no input: expected one of key, key_down, key_up, axis, joystick, "
                "button, pointer, gui"},
        BadLine{"{\"t\": 1, \"axis\": \"Vertical\"}",
                "run.jsonl:1: \"axis\" needs a numeric \"value\" or \"clear\": true"},
        BadLine{"{\"t\": 1, \"axis\": \"Vertical\", \"value\": \"up\"}",
                "run.jsonl:1: \"axis\" needs a numeric \"value\" or \"clear\": true"},
        BadLine{"{\"t\": 1, \"joystick\": [1]}",
                "run.jsonl:1: \"joystick\" must be [x, y] with numbers in [-1, 1]"},
        BadLine{"{\"t\": 1, \"joystick\": [0, \"a\"]}",
                "run.jsonl:1: \"joystick\" must be [x, y] with numbers in [-1, 1]"},
        BadLine{"{\"t\": 1, \"pointer\": 5}", "run.jsonl:1: \"pointer\" must be [x, y] in pixels"},
        BadLine{"{\"t\": 1, \"pointer\": [1, 2, 3]}",
                "run.jsonl:1: \"pointer\" must be [x, y] in pixels"},
        // Misspelt names and a second input on the line used to be taken without a word.
        BadLine{"{\"t\": 1, \"key\": \"spcae\"}",
                "run.jsonl:1: no key named \"spcae\" (see the README's key names)"},
        BadLine{"{\"t\": 1, \"key_up\": \"Escape\"}",
                "run.jsonl:1: no key named \"Escape\" (see the README's key names)"},
        BadLine{"{\"t\": 1, \"axis\": \"Horizonal\", \"value\": 1}",
                "run.jsonl:1: no axis named \"Horizonal\" (Horizontal or Vertical)"},
        BadLine{"{\"t\": 1, \"key\": \"space\", \"button\": \"pause\"}",
                "run.jsonl:1: one input a line, but it has key and button"},
        BadLine{"{\"t\": 1, \"pointer\": [1, 2], \"gui\": \"JOIN\", \"axis\": \"Vertical\"}",
                "run.jsonl:1: one input a line, but it has axis and pointer and gui"},
        // Blank lines count; the first bad line stops the parse.
        BadLine{"{\"t\": 0, \"key\": \"g\"}\n\n   \n{\"t\": 2}\n{oops",
                "run.jsonl:4: no input: expected one of key, key_down, key_up, axis, joystick, "
                "button, pointer, gui"},
        BadLine{"{\"t\": 0, \"key\": \"g\"}\r\nnot json\r\n", "run.jsonl:2: not valid JSON"}));

TEST(ScenarioParse, ReadsEveryKindAndOrdersByTimeKeepingTheFileOrderOfTies) {
    const ScenarioParse parsed = parse_scenario(
        "{\"t\": 2, \"key\": \"space\"}\n"
        "{\"t\": 0.5, \"key_down\": \"w\"}\n"
        "{\"t\": 2, \"key_up\": \"w\"}\n"
        "{\"t\": 1, \"axis\": \"Horizontal\", \"value\": 7}\n"
        "{\"t\": 1, \"axis\": \"Horizontal\", \"clear\": true}\n"
        "{\"t\": 3, \"joystick\": [0.5, -1]}\n"
        "{\"t\": 3, \"button\": \"pause\"}\n"
        "{\"t\": 3, \"pointer\": [640, 360], \"down\": true}\n"
        "{\"t\": 4, \"gui\": \"PLAY\"}\n",
        "run.jsonl");
    ASSERT_EQ(parsed.error, "");
    // Stops the test on a wrong count, as the loop and the checks below index up to 8.
    ASSERT_EQ(parsed.inputs.size(), 9u);
    using K = ScenarioInput::Kind;
    const std::vector<std::pair<K, int>> expected{
        {K::key_down, 2}, {K::axis, 4},   {K::axis_clear, 5}, {K::key_tap, 1}, {K::key_up, 3},
        {K::joystick, 6}, {K::button, 7}, {K::pointer, 8},    {K::gui, 9}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(parsed.inputs[i].kind, expected[i].first) << i;
        EXPECT_EQ(parsed.inputs[i].line, expected[i].second) << i;
    }
    EXPECT_FLOAT_EQ(parsed.inputs[1].value, 1.0f);  // clamped to the axis range
    // The joystick's two numbers fill x and y, and z stays 0.
    EXPECT_EQ(parsed.inputs[5].vector, Vec3(0.5f, -1.0f, 0.0f));
    EXPECT_TRUE(parsed.inputs[7].down);
    EXPECT_EQ(parsed.inputs[8].name, "PLAY");
}

// The failure comes back in the error field like a parse error, but without a line number, since
// no line was read.
TEST(ScenarioParse, AMissingFileIsNamed) {
    const ScenarioParse parsed = load_scenario("/nonexistent/fintide/run.jsonl");
    EXPECT_EQ(parsed.error, "/nonexistent/fintide/run.jsonl: cannot read the input file");
}

TEST(ScenarioPlayer, ATapIsDownForOneFrameAndAttacksOnce) {
    GameFixture game;
    game.load("Hra");
    game.step();
    ScenarioParse parsed = parse_scenario("{\"t\": 0.1, \"key\": \"space\"}\n", "run.jsonl");
    ASSERT_EQ(parsed.error, "");
    // The inputs are moved into the player, so parsed.inputs is not to be used after this.
    ScenarioPlayer player(std::move(parsed.inputs));
    Input& input = game.engine().service<Input>();
    int down_frames = 0;
    for (int frame = 0; frame < 20; ++frame) {
        // Feeding comes before the step, so that the step sees the input in the same frame. At
        // 0.02 s a frame the tap at 0.1 s falls due around frame 5, and the loop runs on to 0.38
        // s, leaving time to see the key released.
        player.feed(game.engine(), frame * 0.02);
        game.step();
        // Adds 1 for each frame in which the key counts as newly pressed, so a tap that lasted or
        // repeated would push the sum above 1.
        down_frames += input.key_down("space");
    }
    EXPECT_EQ(down_frames, 1);
    EXPECT_FALSE(input.key_held("space"));
    EXPECT_TRUE(game.shark().attackk);
    EXPECT_TRUE(player.finished());
    // The input is recorded once, under its line in the scenario, though feed was called 20 times.
    EXPECT_EQ(game.count("input", "line", 1), 1);
}

TEST(ScenarioPlayer, AButtonIsPressedByItsObjectNameAndAMissingOneIsSkipped) {
    GameFixture game;
    game.load("Hra");
    game.step();
    ScenarioParse parsed = parse_scenario(
        "{\"t\": 0, \"button\": \"no such button\"}\n{\"t\": 0, \"button\": \"pause\"}\n",
        "run.jsonl");
    ScenarioPlayer player(std::move(parsed.inputs));
    // Both lines are due at 0, so a single call handles them, and the name that matches nothing
    // must not hold up the one after it. No step follows: the press has taken effect by the time
    // feed returns.
    player.feed(game.engine(), 0.0);
    EXPECT_TRUE(game.shark().pauzaBool);
    EXPECT_EQ(game.count("button", "object", "pause"), 1);
}

// A slow frame (a loaded machine) once had two clicks fall due together: the second one's
// place took the first one's, and the first click was lost.
TEST(ScenarioPlayer, ClicksDueInOneFrameActInTurn) {
    GameFixture game;
    game.load("menu");
    game.step();
    const auto centre = [&](const char* name) {
        return widget_rect(*game.object(name).get<Widget>(), 1280, 720).center();
    };
    std::string text;
    for (const auto& [t, p] :
         {std::pair{1.0, centre("single player")}, std::pair{2.0, centre("play Hra")}}) {
        text += fmt::format(
            "{{\"t\": {}, \"pointer\": [{}, {}], \"down\": true}}\n"
            "{{\"t\": {}, \"pointer\": [{}, {}]}}\n",
            t, p.x, p.y, t + 0.15, p.x, p.y);
    }
    ScenarioParse parsed = parse_scenario(text, "run.jsonl");
    ASSERT_EQ(parsed.error, "");
    ScenarioPlayer player(std::move(parsed.inputs));
    for (int frame = 0; frame < 10 && !player.finished(); ++frame) {
        player.feed(game.engine(), 5.0);  // every click is due in the first frame
        game.step();
    }
    EXPECT_EQ(game.count("button", "object", "single player"), 1);
    EXPECT_EQ(game.count("scene", "name", "Hra"), 1);
}

}  // namespace
}  // namespace fintide::test
