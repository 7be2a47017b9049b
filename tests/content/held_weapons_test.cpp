#include <gtest/gtest.h>

#include <limits>

#include "content/shooter_maps.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/pose.h"
#include "support/game_fixture.h"

namespace fintide::test {
namespace {

// The avatar's weapons ride the right forearm of its figure and sit in that hand at rest, so
// the pose carries them with the hand instead of leaving them in the air beside it.
TEST(HeldWeapons, SitInTheFiguresRightHandAndRideItsForearm) {
    GameFixture fx;
    Object& avatar = *fx.engine().spawn(kShooterPlayer);
    Object& weapons = *avatar.find_child("third person weapons");
    Object& body = *avatar.find_child("body");
    const auto* held = weapons.get<HeldByBone>();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->figure.get(), &body);

    const MeshData* figure =
        fx.engine().service<MeshLibrary>().find(body.get<MeshRenderer>()->mesh);
    ASSERT_NE(figure, nullptr);
    std::uint8_t bone = 0;
    while (bone < figure->skeleton.size() && figure->skeleton[bone].role != held->bone) {
        ++bone;
    }
    ASSERT_LT(bone, figure->skeleton.size());
    const Vec3 grip = weapons.position() - body.position();  // both unturned at the origin
    float nearest = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < figure->positions.size(); ++i) {
        if (figure->bones[i] == bone) {
            nearest = std::min(nearest, glm::length(figure->positions[i] - grip));
        }
    }
    EXPECT_LT(nearest, 0.08f);
}

// With the gun the left hand stays under its barrel, across the chest; a one-handed weapon
// frees it: it hangs at the figure's left side, below the chest, standing or running, and as
// a blow lands or winds up.
TEST(HeldWeapons, AOneHandedWeaponFreesTheLeftArm) {
    GameFixture fx;
    Object& avatar = *fx.engine().spawn(kShooterPlayer);
    const MeshData& figure = *fx.engine().service<MeshLibrary>().find(
        avatar.find_child("body")->get<MeshRenderer>()->mesh);
    std::uint8_t forearm = 0;
    while (forearm < figure.skeleton.size() &&
           figure.skeleton[forearm].role != BoneRole::forearm_left) {
        ++forearm;
    }
    ASSERT_LT(forearm, figure.skeleton.size());
    // The middle of the left forearm and hand as `state` poses them.
    const auto left_hand = [&](const PoseState& state) {
        std::vector<glm::mat4> m;
        skin_matrices(figure.skeleton, pose_rotations(figure.skeleton, state), m);
        Vec3 sum(0.0f);
        int n = 0;
        for (std::size_t i = 0; i < figure.positions.size(); ++i) {
            if (figure.bones[i] == forearm) {
                sum += Vec3(m[forearm] * glm::vec4(figure.positions[i], 1.0f));
                ++n;
            }
        }
        return sum / float(n);
    };
    PoseState gun;
    gun.aim = 1.0f;
    EXPECT_GT(left_hand(gun).x, 0.0f);
    EXPECT_GT(left_hand(gun).z, 0.3f);

    struct Case {
        float pace, strike_age, hold;
    };
    for (const Case c : {Case{0, -1, 0}, Case{6, -1, 0}, Case{0, 0, 1}, Case{3, 0.45f, 1}}) {
        PoseState blade;
        blade.one_hand = 1.0f;
        blade.pace = c.pace;
        blade.stride = 1.2f;
        blade.strike_age = c.strike_age;
        blade.strike_hold = c.hold;
        const Vec3 hand = left_hand(blade);
        EXPECT_LT(hand.x, -0.25f) << c.pace << " " << c.strike_age;
        EXPECT_LT(hand.y, 1.05f) << c.pace << " " << c.strike_age;
    }
}

}  // namespace
}  // namespace fintide::test
