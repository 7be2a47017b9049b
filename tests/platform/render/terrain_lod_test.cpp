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

// A coarser facet wears the mean of the finest facets on its side of its diagonal: averaging
// the whole cell, or the wrong half, shows as a stripe where a chunk changes level.
TEST(CoarseFacetColour, AveragesTheFinestFacetsOnItsSide) {
    // Every fine facet above its own diagonal 1, below it 0: a 2 × 2 coarse cell's lower facet
    // covers three lower ones and the upper one of the cell just below its diagonal.
    const auto halves = [](int, int, bool upper) { return glm::vec3(upper ? 1.0f : 0.0f); };
    EXPECT_FLOAT_EQ(coarse_facet_colour(halves, 0, 0, 2, 2, false).x, 0.25f);
    EXPECT_FLOAT_EQ(coarse_facet_colour(halves, 0, 0, 2, 2, true).x, 0.75f);
    // At the finest level each facet is its own colour.
    EXPECT_FLOAT_EQ(coarse_facet_colour(halves, 3, 3, 4, 4, false).x, 0.0f);
    EXPECT_FLOAT_EQ(coarse_facet_colour(halves, 3, 3, 4, 4, true).x, 1.0f);
    // Only the cells it spans count: the columns of a strip at the chunk's edge, 1 wide.
    const auto by_column = [](int u, int, bool) { return glm::vec3(float(u)); };
    EXPECT_FLOAT_EQ(coarse_facet_colour(by_column, 4, 0, 5, 2, false).x, 4.0f);
    // The lower facet of a 4 × 4 cell leans to the columns on its side: 34 over its 16.
    EXPECT_FLOAT_EQ(coarse_facet_colour(by_column, 0, 0, 4, 4, false).x, 2.125f);
}

}  // namespace
}  // namespace fintide
