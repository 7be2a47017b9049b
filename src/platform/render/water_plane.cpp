#include "platform/render/water_plane.h"

#include <cmath>
#include <cstdint>

namespace fintide {

MeshData water_plane() {
    MeshData m;
    MeshBuilder b(m);
    auto at = [](int i, int j) {
        return Vec3(-1.0f + 2.0f * float(i) / kWaterCells, 0.0f,
                    -1.0f + 2.0f * float(j) / kWaterCells);
    };
    for (int j = 0; j < kWaterCells; ++j) {
        for (int i = 0; i < kWaterCells; ++i) {
            b.quad(at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j), glm::vec4(1.0f));
        }
    }
    return m;
}

MeshData surface_rings() {
    MeshData m;
    m.positions.push_back(Vec3(0.0f));
    for (int ring = 1; ring <= kSurfaceRings; ++ring) {
        const float t = float(ring) / kSurfaceRings;
        for (int segment = 0; segment < kSurfaceSegments; ++segment) {
            const float a = 6.2831853f * float(segment) / kSurfaceSegments;
            m.positions.push_back(Vec3(std::cos(a), 0.0f, std::sin(a)) * (t * t));
        }
    }
    m.normals.assign(m.positions.size(), Vec3(0, 1, 0));
    m.colors.assign(m.positions.size(), glm::vec4(1.0f));
    constexpr auto n = std::uint32_t(kSurfaceSegments);
    auto at = [](std::uint32_t ring, std::uint32_t segment) {
        return ring == 0 ? 0u : 1 + (ring - 1) * n + segment % n;
    };
    for (std::uint32_t ring = 0; ring < std::uint32_t(kSurfaceRings); ++ring) {
        for (std::uint32_t s = 0; s < n; ++s) {
            if (ring == 0) {
                m.indices.insert(m.indices.end(), {0, at(1, s), at(1, s + 1)});
                continue;
            }
            const std::uint32_t a = at(ring, s), b = at(ring, s + 1), c = at(ring + 1, s + 1),
                                d = at(ring + 1, s);
            m.indices.insert(m.indices.end(), {a, d, c, a, c, b});
        }
    }
    return m;
}

}  // namespace fintide
