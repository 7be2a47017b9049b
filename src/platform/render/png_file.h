#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace fintide {

// Writes 8-bit RGB pixels (rows top down) as a PNG file. False when encoding or writing
// fails, including a short write, which the encoder's own file path would not notice.
bool write_png_rgb(const std::filesystem::path& path, int width, int height,
                   const std::vector<std::uint8_t>& pixels);

}  // namespace fintide
