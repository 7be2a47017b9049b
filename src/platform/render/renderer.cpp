#include "platform/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"

// The PNG writer's implementation lives in this one file; it is not written to our warnings.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace fintide {

namespace {
constexpr int kShotWidth = 64;
constexpr int kShotHeight = 36;

std::uint8_t channel(float v) {
    v = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
    return static_cast<std::uint8_t>(std::lround(v * 255.0f));
}
}  // namespace

bool Renderer::capture_screenshot(const std::filesystem::path& path) {
    glm::vec4 clear = Camera().background;
    if (m_engine) {
        if (const Camera* camera = Camera::main(*m_engine)) {
            clear = camera->background;
        }
    }
    const std::uint8_t rgb[3] = {channel(clear.r), channel(clear.g), channel(clear.b)};
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kShotWidth * kShotHeight) * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = rgb[i % 3];
    }
    // Encode to memory and write ourselves: the writer's own file path ignores a short write.
    std::vector<char> png;
    const int encoded = stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<char>*>(context);
            out->insert(out->end(), static_cast<char*>(data), static_cast<char*>(data) + size);
        },
        &png, kShotWidth, kShotHeight, 3, pixels.data(), kShotWidth * 3);
    const std::string name = path.string();
    bool written = false;
    if (encoded != 0 && !name.empty()) {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(png.data(), static_cast<std::streamsize>(png.size()));
        file.close();
        written = static_cast<bool>(file);
    }
    if (!written) {
        log::error("screenshot: cannot write \"{}\"; check that its folder exists and is writable",
                   name);
        return false;
    }
    log::info("screenshot written to {}", name);
    return true;
}

}  // namespace fintide
