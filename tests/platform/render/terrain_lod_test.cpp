#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/terrain_lod.h"

namespace fintide {
namespace {

// A chunk is drawn coarser only where this says its coarser cells stray little: an error
// under-reported shows as a ground that jumps when its level changes.
TEST(CoarseError, MeasuresEachCellAgainstTheTrianglesItIsDrawnWith) {
    const struct {
        const char* name;
        float (*height)(int, int);
        int step;
        float error;
    } cases[] = {
        {"a slope is exact at any step", [](int i, int j) { return 0.5f * float(i) - float(j); }, 4,
         0.0f},
        // Folded along the (i, j)-(i+2, j+2) diagonal: both triangles are flat. Folded along
        // the other diagonal, the middle point sits 2 below the triangles' shared edge.
        {"a fold along the drawn diagonal", [](int i, int j) { return float(std::abs(i - j)); }, 2,
         0.0f},
        {"a fold across it", [](int i, int j) { return float(std::abs(i + j - 2)); }, 2, 2.0f},
        {"a spike between coarse points",
         [](int i, int j) { return i == 1 && j == 2 ? 3.0f : 0.0f; }, 2, 3.0f},
        // Its coarse neighbours' triangles climb to it half way across the finer points.
        {"a spike on a coarse point", [](int i, int j) { return i == 2 && j == 2 ? 3.0f : 0.0f; },
         2, 1.5f},
        // The block's last cell is 1 wide at step 2: its far corner is a coarse point too.
        {"a spike on the far corner", [](int i, int j) { return i == 5 && j == 5 ? 3.0f : 0.0f; },
         2, 0.0f},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(coarse_error(c.height, 0, 0, 5, 5, c.step), c.error) << c.name;
    }
    EXPECT_FLOAT_EQ(coarse_error([](int, int) { return 1.0f; }, 0, 0, 5, 5, 1), 0.0f)
        << "the finest level is its own heights";
}

}  // namespace
}  // namespace fintide
