#include "shark/screenshots.h"

#include <charconv>
#include <system_error>

#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"

namespace fintide {

namespace {

// The highest n of the "screen<n>.png" files in `dir`; 0 when there is none. Numbering goes
// on from there, so a new scene or run never writes over a picture taken before.
std::uint64_t highest_screenshot(const std::filesystem::path& dir) {
    std::uint64_t highest = 0;
    // With an error code a missing or unreadable folder ends the loop instead of throwing.
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(dir, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        constexpr std::string_view prefix = "screen", suffix = ".png";
        // At least one character must stand between prefix and suffix, so the ten characters of
        // "screen.png" are passed over.
        if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) ||
            !name.ends_with(suffix)) {
            continue;
        }
        const char* first = name.data() + prefix.size();
        const char* last = name.data() + name.size() - suffix.size();
        std::uint64_t n = 0;
        const auto [end, error] = std::from_chars(first, last, n);
        // The whole middle must be a number that fits: "screen12.png" gives 12, while
        // "screen1a.png" stops at the a and is ignored.
        if (error == std::errc() && end == last && n > highest) {
            highest = n;
        }
    }
    return highest;
}

}  // namespace

void screenshots::on_update() {
    Input* input = engine().find_service<Input>();
    if (!input) {
        return;
    }
    if (input->key_held("space")) {
        log::debug("screenshots: space held");
    }
    if (input->key_down("g")) {
        log::debug("screenshots: G pressed");
        counter += 1;
        const std::filesystem::path& dir = engine().service<Application>().data_dir;
        const auto path = dir / ("screen" + std::to_string(highest_screenshot(dir) + 1) + ".png");
        if (engine().service<Renderer>().capture_screenshot(path)) {
            engine().trace().emit("screenshot", {{"file", path.filename().string()}});
        }
    }
}

}  // namespace fintide
