#include "content/meshes/meshes.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/render/mesh.h"

namespace fintide {
namespace {

struct MeshExtent {
    const char* name;
    float length;  // metres, nose to tail, about
};

// The content's meshes: each exists, is valid, faces +Z and has about its game length.
TEST(ContentMeshes, EachKindHasItsSize) {
    MeshLibrary library;
    register_meshes(library);
    const MeshExtent kinds[] = {{"shark", 3.0f},     {"beaked_whale", 5.0f}, {"dolphin", 2.5f},
                                {"fin_whale", 8.0f}, {"orca", 6.0f},         {"squid", 1.5f},
                                {"swimmer", 1.8f},   {"swimmer_b", 1.8f},    {"diver", 1.9f}};
    for (const MeshExtent& kind : kinds) {
        const MeshData* mesh = library.find(kind.name);
        ASSERT_NE(mesh, nullptr) << kind.name;
        float lo = 1e9f, hi = -1e9f;
        for (const Vec3& p : mesh->positions) {
            lo = std::min(lo, p.z);
            hi = std::max(hi, p.z);
        }
        EXPECT_NEAR(hi - lo, kind.length, kind.length * 0.25f) << kind.name;
        EXPECT_GT(mesh->swim_axis_length, 0.0f) << kind.name;
        EXPECT_LT(mesh->triangle_count(), 3000u) << kind.name << " is meant to be low poly";
    }
    // The people stand on y = 0, figure-high, with the hip their legs swing from inside them.
    const MeshData* figure = library.find("shooter_figure");
    ASSERT_NE(figure, nullptr);
    float lo = 1e9f, hi = -1e9f;
    for (const Vec3& p : figure->positions) {
        lo = std::min(lo, p.y);
        hi = std::max(hi, p.y);
    }
    EXPECT_NEAR(lo, 0.0f, 0.05f);
    EXPECT_NEAR(hi, 1.85f, 0.1f);
    // Rigged: its legs turn about hips inside it, and the team marks follow the same bones.
    ASSERT_FALSE(figure->skeleton.empty());
    const auto thigh = std::find_if(figure->skeleton.begin(), figure->skeleton.end(),
                                    [](const Bone& b) { return b.role == BoneRole::thigh_left; });
    ASSERT_NE(thigh, figure->skeleton.end());
    EXPECT_GT(thigh->pivot.y, lo + 0.5f);
    EXPECT_LT(thigh->pivot.y, hi * 0.6f);
    const MeshData* marks = library.find("shooter_team_marks");
    ASSERT_NE(marks, nullptr);
    EXPECT_EQ(marks->skeleton.size(), figure->skeleton.size());
    // The shark's jaw hinges under its head, behind the snout.
    const MeshData* shark = library.find("shark");
    ASSERT_EQ(shark->skeleton.size(), 2u);
    EXPECT_EQ(shark->skeleton[1].role, BoneRole::jaw);
    EXPECT_GT(shark->skeleton[1].pivot.z, 0.5f);
    EXPECT_LT(shark->skeleton[1].pivot.y, 0.0f);
    // Each stand-in drawn far off keeps its mesh's bones, swim axes and outline (within a few
    // centimetres) with far fewer faces.
    for (const char* name : {"shooter_figure", "shooter_team_marks", "gull", "swimmer", "swimmer_b",
                             "diver", "weed"}) {
        const MeshData* full = library.find(name);
        const MeshData* distant = library.find(MeshLibrary::distant_name(name));
        ASSERT_NE(full, nullptr) << name;
        ASSERT_NE(distant, nullptr) << name;
        EXPECT_GT(library.distant_pixels(name), 0.0f) << name;
        EXPECT_LT(distant->triangle_count() * 2, full->triangle_count() + 16) << name;
        ASSERT_EQ(distant->skeleton.size(), full->skeleton.size()) << name;
        for (std::size_t i = 0; i < full->skeleton.size(); ++i) {
            EXPECT_EQ(distant->skeleton[i].role, full->skeleton[i].role) << name;
            EXPECT_EQ(distant->skeleton[i].pivot, full->skeleton[i].pivot) << name;
        }
        EXPECT_EQ(distant->swim_axis_length, full->swim_axis_length) << name;
        EXPECT_EQ(distant->kick_hip_z, full->kick_hip_z) << name;
        EXPECT_NEAR(distant->max_z(), full->max_z(), 0.01f) << name;
        Vec3 lo_full(1e9f), hi_full(-1e9f), lo_far(1e9f), hi_far(-1e9f);
        for (const Vec3& p : full->positions) {
            lo_full = glm::min(lo_full, p);
            hi_full = glm::max(hi_full, p);
        }
        for (const Vec3& p : distant->positions) {
            lo_far = glm::min(lo_far, p);
            hi_far = glm::max(hi_far, p);
        }
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(lo_far[axis], lo_full[axis], 0.05f) << name << " axis " << axis;
            EXPECT_NEAR(hi_far[axis], hi_full[axis], 0.05f) << name << " axis " << axis;
        }
    }
    for (const char* name : {"blood_cloud", "remains", "rock", "weed", "buoy", "button_round",
                             "grass_tuft", "gun", "machete"}) {
        const MeshData* mesh = library.find(name);
        ASSERT_NE(mesh, nullptr) << name;
        EXPECT_GT(mesh->triangle_count(), 0u) << name;
    }
}

}  // namespace
}  // namespace fintide
