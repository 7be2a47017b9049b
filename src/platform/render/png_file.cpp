/*
 * Encodes an RGB image into memory and only then opens the file, so a failed encoding leaves an
 * existing file as it was.
 */
#include "platform/render/png_file.h"

#include <fstream>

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

bool write_png_rgb(const std::filesystem::path& path, int width, int height,
                   const std::vector<std::uint8_t>& pixels) {
    // The product is taken in std::size_t so it does not overflow int. A 64 by 36 image needs 6912
    // bytes; spare bytes are ignored.
    if (width <= 0 || height <= 0 || path.empty() ||
        pixels.size() < std::size_t(width) * std::size_t(height) * 3) {
        return false;
    }
    std::vector<char> png;
    const int encoded = stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<char>*>(context);
            out->insert(out->end(), static_cast<char*>(data), static_cast<char*>(data) + size);
        },
        &png, width, height, 3, pixels.data(), width * 3);
    if (encoded == 0) {
        return false;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(png.data(), static_cast<std::streamsize>(png.size()));
    // Closing flushes what is still buffered, so a full disk shows in the stream state returned
    // next, as does a file that could not be opened.
    file.close();
    return static_cast<bool>(file);
}

}  // namespace fintide
