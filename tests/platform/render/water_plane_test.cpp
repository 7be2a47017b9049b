#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/render/water_plane.h"

namespace fintide {
namespace {

// The renderer lays the rings out past the far clip, counting on them to cover the disc with
// no hole or fold: every point within the chords of the outer ring lies in exactly one
// triangle, facing one way.
TEST(SurfaceRings, CoverTheDiscOnceAndCrowdTheMiddle) {
    const MeshData rings = surface_rings();
    ASSERT_TRUE(rings.valid());
    const float inner = std::cos(3.14159265f / kSurfaceSegments);  // the outer chords' reach
    auto cross = [](Vec3 a, Vec3 b, Vec3 p) {
        return (b.x - a.x) * (p.z - a.z) - (b.z - a.z) * (p.x - a.x);
    };
    for (float r : {0.001f, 0.03f, 0.2f, 0.5f, 0.9f, inner - 0.001f}) {
        for (float a = 0.05f; a < 6.28f; a += 0.37f) {
            const Vec3 p(r * std::cos(a), 0.0f, r * std::sin(a));
            int inside = 0;
            for (std::size_t t = 0; t < rings.indices.size(); t += 3) {
                const Vec3 v0 = rings.positions[rings.indices[t]];
                const Vec3 v1 = rings.positions[rings.indices[t + 1]];
                const Vec3 v2 = rings.positions[rings.indices[t + 2]];
                const float c0 = cross(v0, v1, p), c1 = cross(v1, v2, p), c2 = cross(v2, v0, p);
                ASSERT_GT(cross(v0, v1, v2), 0.0f) << "a triangle turned over at " << t;
                inside += c0 >= 0.0f && c1 >= 0.0f && c2 >= 0.0f;
            }
            EXPECT_EQ(inside, 1) << "at radius " << r << ", angle " << a;
        }
    }
    float reach = 0.0f;
    for (const Vec3& p : rings.positions) {
        reach = std::max(reach, std::hypot(p.x, p.z));
    }
    EXPECT_NEAR(reach, 1.0f, 1e-5f);
    // The first ring is a small fraction of the last one's width.
    EXPECT_LT(std::hypot(rings.positions[1].x, rings.positions[1].z), 0.01f);
}

}  // namespace
}  // namespace fintide
