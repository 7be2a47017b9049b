#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/mesh.h"

namespace fintide {
namespace {

TEST(MeshLibrary, BuildsOnceAndRebuildsAfterReplace) {
    MeshLibrary library;
    int builds = 0;
    library.add("box", [&] {
        ++builds;
        return capsule_mesh(0.5f, 2.0f);
    });
    EXPECT_EQ(library.find("missing"), nullptr);
    const MeshData* first = library.find("box");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(library.find("box"), first);
    EXPECT_EQ(builds, 1);
    const auto revision = library.revision();
    library.add("box", [&] {
        ++builds;
        return capsule_mesh(1.0f, 3.0f);
    });
    EXPECT_GT(library.revision(), revision);
    ASSERT_NE(library.find("box"), nullptr);
    EXPECT_EQ(builds, 2);
}

// A stand-in belongs to the mesh it was given with: replacing the mesh alone drops it, so a
// far-off object never shows the old shape.
TEST(MeshLibrary, DistantStandInGoesWithItsMesh) {
    MeshLibrary library;
    library.add("body", [] { return capsule_mesh(0.5f, 2.0f); });
    EXPECT_EQ(library.distant_pixels("body"), 0.0f);
    library.add(
        "body", [] { return capsule_mesh(0.5f, 2.0f); }, [] { return capsule_mesh(0.5f, 1.0f); },
        30.0f);
    EXPECT_EQ(library.distant_pixels("body"), 30.0f);
    EXPECT_NE(library.find(MeshLibrary::distant_name("body")), nullptr);
    library.add("body", [] { return capsule_mesh(1.0f, 3.0f); });
    EXPECT_EQ(library.distant_pixels("body"), 0.0f);
    EXPECT_EQ(library.find(MeshLibrary::distant_name("body")), nullptr);
    // A size that is no number never picks the stand-in.
    library.add(
        "body", [] { return capsule_mesh(0.5f, 2.0f); }, [] { return capsule_mesh(0.5f, 1.0f); },
        std::nanf(""));
    EXPECT_EQ(library.distant_pixels("body"), 0.0f);
}

// A builder with an index past the end must not reach the GPU upload.
TEST(MeshLibrary, RejectsInvalidMeshes) {
    MeshLibrary library;
    library.add("bad index", [] {
        MeshData m = capsule_mesh(0.5f, 1.0f);
        m.indices.push_back(static_cast<std::uint32_t>(m.positions.size()));
        m.indices.push_back(0);
        m.indices.push_back(1);
        return m;
    });
    library.add("short colours", [] {
        MeshData m = capsule_mesh(0.5f, 1.0f);
        m.colors.pop_back();
        return m;
    });
    EXPECT_EQ(library.find("bad index"), nullptr);
    EXPECT_EQ(library.find("short colours"), nullptr);
}

TEST(MeshBuilder, FacesPointOutwards) {
    const MeshData capsule = capsule_mesh(0.5f, 2.0f);
    ASSERT_TRUE(capsule.valid());
    ASSERT_GT(capsule.triangle_count(), 20u);
    for (std::size_t i = 0; i < capsule.indices.size(); i += 3) {
        const Vec3 centre =
            (capsule.positions[capsule.indices[i]] + capsule.positions[capsule.indices[i + 1]] +
             capsule.positions[capsule.indices[i + 2]]) /
            3.0f;
        EXPECT_GT(glm::dot(capsule.normals[capsule.indices[i]], centre), 0.0f) << "face " << i / 3;
    }
}

// Smooth bodies share their vertices: every normal is a unit vector, and the lofted sides of
// an ellipsoid point away from its centre at every vertex, not just on average over a face.
TEST(MeshBuilder, LoftedBodiesShadeSmoothly) {
    MeshData m;
    MeshBuilder(m).ellipsoid(Vec3(1.0f, 2.0f, 3.0f), Vec3(0.5f, 0.3f, 0.8f), glm::vec4(1.0f), 6,
                             12);
    ASSERT_TRUE(m.valid());
    EXPECT_LT(m.positions.size(), m.indices.size()) << "vertices are shared between faces";
    for (std::size_t i = 0; i < m.positions.size(); ++i) {
        EXPECT_NEAR(glm::length(m.normals[i]), 1.0f, 1e-4f) << "vertex " << i;
        EXPECT_GT(glm::dot(m.normals[i], m.positions[i] - Vec3(1.0f, 2.0f, 3.0f)), -1e-4f)
            << "vertex " << i;
    }
    MeshData limb;
    MeshBuilder(limb).limb(Vec3(0.0f), Vec3(0.0f, -1.0f, 0.0f), 0.1f, 0.05f, glm::vec4(1.0f));
    ASSERT_TRUE(limb.valid());
    for (const Vec3& p : limb.positions) {
        EXPECT_GT(p.y, -1.06f);
        EXPECT_LT(p.y, 0.11f);
    }
}

}  // namespace
}  // namespace fintide
