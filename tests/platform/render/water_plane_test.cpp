#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/render/water_plane.h"

namespace fintide {
namespace {

// The renderer shades the bright window only on a prefix of the grid's indices: that prefix
// must reach every point within the asked half side, and the whole grid must still be drawn.
TEST(WaterPlane, PrefixesCoverTheSquareRoundTheMiddle) {
    const MeshData plane = water_plane();
    ASSERT_TRUE(plane.valid());
    const int all = water_indices_within(1.0f);
    ASSERT_EQ(all, int(plane.indices.size()));
    EXPECT_EQ(water_indices_within(-1.0f), 0);
    EXPECT_EQ(water_indices_within(NAN), 0);
    EXPECT_EQ(water_indices_within(5.0f), all);
    for (float half_side : {0.01f, 0.08f, 1.0f / 12.0f, 0.3f, 0.5f, 0.99f}) {
        const int prefix = water_indices_within(half_side);
        ASSERT_EQ(prefix % 6, 0);
        // Every cell of the grid wholly or partly inside the square is in the prefix: count
        // the triangles of the prefix whose middle lies in a cell meeting the square.
        const float cell = 2.0f / kWaterCells;
        int inside = 0, expected = 0;
        for (int j = 0; j < kWaterCells; ++j) {
            for (int i = 0; i < kWaterCells; ++i) {
                // Cells that only touch the square's edge need not be in it.
                const float x0 = -1.0f + float(i) * cell, z0 = -1.0f + float(j) * cell;
                const float h = half_side - 1e-5f;
                expected += x0 < h && x0 + cell > -h && z0 < h && z0 + cell > -h;
            }
        }
        float reach = 0.0f;
        for (int t = 0; t < prefix; t += 3) {
            Vec3 middle(0.0f);
            for (int k = 0; k < 3; ++k) {
                middle += plane.positions[plane.indices[std::size_t(t + k)]] / 3.0f;
            }
            inside +=
                std::abs(middle.x) < half_side + cell && std::abs(middle.z) < half_side + cell;
            reach = std::max({reach, std::abs(middle.x), std::abs(middle.z)});
        }
        EXPECT_EQ(inside, prefix / 3) << half_side << ": the prefix strays from the middle";
        EXPECT_GE(prefix / 6, expected) << half_side << ": cells of the square are left out";
        EXPECT_LT(reach, half_side + cell) << half_side;
    }
}

}  // namespace
}  // namespace fintide
