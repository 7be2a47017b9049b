// Integration: the real game in a window under Xvfb with software OpenGL, driven by a scripted
// input in wall-clock time. It needs xvfb-run (scripts/setup installs it).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/gui/screen_layout.h"
#include "platform/gui/widgets.h"
#include "support/game_fixture.h"

// The PNG reader's implementation, private to this file; it is not written to our warnings.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wcast-qual"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wuseless-cast"
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace fintide::test {
namespace {

constexpr int kW = 1280, kH = 720;

bool have_xvfb() {
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

// Where the window shows a widget of `scene`, from the same layout rules it draws by.
ScreenRect place(const std::string& scene, const std::string& object) {
    GameFixture fx;
    fx.load(scene);
    auto* widget = fx.object(object).get<Widget>();
    if (!widget) {
        throw std::runtime_error(object + " is not a widget");
    }
    return widget_rect(*widget, kW, kH);
}

std::string click(double t, Vec3 p) {
    return fmt::format(
        "{{\"t\": {:.2f}, \"pointer\": [{:.0f}, {:.0f}], \"down\": true}}\n"
        "{{\"t\": {:.2f}, \"pointer\": [{:.0f}, {:.0f}], \"down\": false}}\n",
        t, p.x, p.y, t + 0.15, p.x, p.y);
}

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* at(int x, int y) const {
        return &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
    }
};

Image read_png(const std::filesystem::path& path) {
    Image image;
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &image.width, &image.height, &channels, 3);
    if (data) {
        image.rgb.assign(data, data + std::size_t(image.width) * std::size_t(image.height) * 3);
        stbi_image_free(data);
    }
    return image;
}

// Runs the game under Xvfb at kW x kH with its data in `dir` and `args` after; `output` gets
// what it printed. The exit status.
int run_in_window(const std::string& game, const std::filesystem::path& dir,
                  const std::string& args, std::string& output) {
    const auto log = dir / "run.log";
    const std::string command = fmt::format(
        "cd '{0}' && LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy timeout 60 "
        "xvfb-run -a -s '-screen 0 {1}x{2}x24' '{3}' --data-dir '{0}' {4} > '{5}' 2>&1",
        dir.string(), kW, kH, game, args, log.string());
    const int status = std::system(command.c_str());
    std::ifstream log_in(log);
    output.assign(std::istreambuf_iterator<char>(log_in), {});
    return status;
}

// Each test runs the built game under Xvfb.
class WindowIntegration : public ::testing::Test {
protected:
    void SetUp() override {
        if (!have_xvfb()) {
            GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
        }
        game = game_binary();
        ASSERT_FALSE(game.empty()) << "fintide not built; set FINTIDE_GAME to its path";
    }
    std::string game;
};

// Menu → single player → "Hra" by pointer presses at the buttons' screen places, the ad card
// closed by its button, a few seconds of swimming, then the last frame saved.
TEST_F(WindowIntegration, MenuIntoHraShowsTheSceneAndTheTask) {
    ScratchDir dir;
    const auto input = dir.path() / "input.jsonl";
    const auto trace = dir.path() / "trace.jsonl";
    const auto shot = dir.path() / "hra.png";
    {
        std::ofstream out(input);
        out << click(1.0, place("menu", "single player").center());
        out << click(2.0, place("menu", "play Hra").center());
        out << click(4.0, ad_close_rect(kW, kH).center());
        out << "{\"t\": 4.5, \"key_down\": \"w\"}\n";
        out << "{\"t\": 6.5, \"key_up\": \"w\"}\n";
    }
    std::string output;
    const int status = run_in_window(game, dir.path(),
                                     fmt::format("--input '{}' --trace '{}' --seconds 7 "
                                                 "--screenshot '{}'",
                                                 input.string(), trace.string(), shot.string()),
                                     output);
    ASSERT_EQ(status, 0) << output;

    bool in_hra = false, task_shown = false;
    std::ifstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded()) {
            continue;
        }
        const std::string event = j.value("event", "");
        in_hra = in_hra || (event == "scene" && j.value("name", "") == "Hra");
        task_shown = task_shown || (event == "label" && j.value("object", "") == "task" &&
                                    j.value("text", "").find("KILL 5 PEOPLE") != std::string::npos);
    }
    EXPECT_TRUE(in_hra) << "the menu's buttons did not lead into Hra\n" << output;
    EXPECT_TRUE(task_shown) << "no task label in the trace";

    const Image image = read_png(shot);
    ASSERT_EQ(image.width, kW) << "no screenshot\n" << output;
    ASSERT_EQ(image.height, kH);

    // The scene: a picture of many colours, not a cleared screen.
    std::set<std::uint32_t> colours;
    for (int y = 0; y < kH; y += 4) {
        for (int x = 0; x < kW; x += 4) {
            const unsigned char* p = image.at(x, y);
            colours.insert(std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]);
        }
    }
    EXPECT_GT(colours.size(), 200u) << "the picture is (nearly) one flat colour";

    // The task label: near-white text pixels in its box, which the sea never is (and which a
    // still-open ad card would dim).
    const ScreenRect box = place("Hra", "task");
    int text_pixels = 0;
    for (int y = std::max(0, int(box.y)); y < std::min(kH, int(box.y + box.h)); ++y) {
        for (int x = std::max(0, int(box.x)); x < std::min(kW, int(box.x + box.w)); ++x) {
            const unsigned char* p = image.at(x, y);
            text_pixels += p[0] > 200 && p[1] > 200 && p[2] > 200;
        }
    }
    EXPECT_GT(text_pixels, 300) << "no light text where the task label is";
}

// A frame slower than the run's last tenth of a second (a loaded machine, software GL) once
// ended the run before the frame that saves the screenshot: a run shorter than its start-up
// shows it every time.
TEST_F(WindowIntegration, RunEndingBeforeItsLastFrameStillSavesTheScreenshot) {
    ScratchDir dir;
    const auto shot = dir.path() / "menu.png";
    std::string output;
    ASSERT_EQ(run_in_window(game, dir.path(),
                            fmt::format("--seconds 0.01 --screenshot '{}'", shot.string()), output),
              0)
        << output;
    const Image image = read_png(shot);
    EXPECT_EQ(image.width, kW) << "no screenshot\n" << output;
    EXPECT_EQ(image.height, kH);
}

// A screenshot that cannot be written fails the run, so a script taking pictures notices.
TEST_F(WindowIntegration, AScreenshotThatCannotBeWrittenFailsTheRun) {
    ScratchDir dir;
    const auto shot = dir.path() / "no such folder" / "menu.png";
    std::string output;
    EXPECT_NE(run_in_window(game, dir.path(),
                            fmt::format("--seconds 0.5 --screenshot '{}'", shot.string()), output),
              0)
        << output;
    EXPECT_NE(output.find("cannot write"), std::string::npos) << output;
}

}  // namespace
}  // namespace fintide::test
