#include "platform/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/png_file.h"

namespace fintide {

namespace {
constexpr int kShotWidth = 64;
constexpr int kShotHeight = 36;

std::uint8_t channel(float v) {
    // Tested first because clamp lets NaN through and lround has no usable result for it. NaN and
    // infinities become 0; 0.5 becomes 128.
    v = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
    return static_cast<std::uint8_t>(std::lround(v * 255.0f));
}
}  // namespace

bool Renderer::capture_screenshot(const std::filesystem::path& path) {
    // A default Camera's colour holds when there is no engine or no main camera.
    glm::vec4 clear = Camera().background;
    if (m_engine) {
        if (const Camera* camera = Camera::main(*m_engine)) {
            clear = camera->background;
        }
    }
    const std::uint8_t rgb[3] = {channel(clear.r), channel(clear.g), channel(clear.b)};
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kShotWidth * kShotHeight) * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // i % 3 picks red, green or blue: byte 4 is the second pixel's green.
        pixels[i] = rgb[i % 3];
    }
    const std::string name = path.string();
    const bool written = write_png_rgb(path, kShotWidth, kShotHeight, pixels);
    if (!written) {
        log::error("screenshot: cannot write \"{}\"; check that its folder exists and is writable",
                   name);
        return false;
    }
    log::info("screenshot written to {}", name);
    return true;
}

}  // namespace fintide
