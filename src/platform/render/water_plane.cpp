#include "platform/render/water_plane.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace fintide {

namespace {
constexpr int kRings = kWaterCells / 2;
constexpr int kIndicesPerCell = 6;
}  // namespace

MeshData water_plane() {
    MeshData m;
    MeshBuilder b(m);
    auto at = [](int i, int j) {
        return Vec3(-1.0f + 2.0f * float(i) / kWaterCells, 0.0f,
                    -1.0f + 2.0f * float(j) / kWaterCells);
    };
    // Ring r: the cells whose further edge from the middle is r + 1 cells out on either axis.
    auto ring_of = [](int i) { return std::abs(2 * i + 1 - kWaterCells) / 2; };
    for (int ring = 0; ring < kRings; ++ring) {
        for (int j = 0; j < kWaterCells; ++j) {
            for (int i = 0; i < kWaterCells; ++i) {
                if (std::max(ring_of(i), ring_of(j)) == ring) {
                    b.quad(at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j), glm::vec4(1.0f));
                }
            }
        }
    }
    return m;
}

int water_indices_within(float half_side) {
    // NaN and negatives cover nothing; the square of `rings` rings is 2 × rings cells a side.
    const float cells = half_side > 0.0f ? std::ceil(half_side * float(kRings)) : 0.0f;
    const int rings = int(std::min(cells, float(kRings)));
    return kIndicesPerCell * (2 * rings) * (2 * rings);
}

}  // namespace fintide
