/*
 * Takes screenshots and reads the PNG back to check it. An engine with a tagged camera supplies
 * the background colour, the renderer writes the file into a temporary folder, and stb_image
 * decodes it again. Target paths that cannot be written must make the capture return false.
 */
#include "platform/render/renderer.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/core/engine.h"
#include "platform/render/camera.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace fintide {
namespace {

class ShotDir {
public:
    ShotDir() {
        // mkdtemp replaces the six X's in place, so it needs a writable buffer. If it fails, the
        // path stays empty, which the first test asserts against.
        std::string name = (std::filesystem::temp_directory_path() / "fintide-shot-XXXXXX");
        if (mkdtemp(name.data())) {
            m_path = name;
        }
    }
    ~ShotDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

TEST(Renderer, NullCaptureWritesAPngOfTheMainCamerasBackground) {
    ShotDir dir;
    ASSERT_FALSE(dir.path().empty());
    Engine engine;
    Object& o = engine.create_object("camera");
    o.set_tag("MainCamera");
    o.add<Camera>().background = {1.0f, 0.5f, 0.0f, 1.0f};
    Renderer renderer(engine);
    const auto file = dir.path() / "shot.png";
    ASSERT_TRUE(renderer.capture_screenshot(file));

    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 36);
    // The last pixel starts at (64 * 36 - 1) * 3 = 6909, and its green must match the first one's,
    // so the fill reaches the far corner. A background of 0.5 is 127.5 in bytes, stored as 128.
    const int last = (w * h - 1) * 3;
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[1], 128);
    EXPECT_EQ(pixels[2], 0);
    EXPECT_EQ(pixels[last + 1], 128);
    stbi_image_free(pixels);

    Renderer plain;  // no engine: the default background
    EXPECT_TRUE(plain.capture_screenshot(dir.path() / "plain.png"));
}

TEST(Renderer, UnwritablePathFailsWithoutAFile) {
    ShotDir dir;
    Renderer renderer;
    EXPECT_FALSE(renderer.capture_screenshot(dir.path() / "no" / "such" / "folder" / "shot.png"));
    EXPECT_FALSE(renderer.capture_screenshot(dir.path()));  // a folder, not a file
    EXPECT_FALSE(renderer.capture_screenshot(""));
}

}  // namespace
}  // namespace fintide
