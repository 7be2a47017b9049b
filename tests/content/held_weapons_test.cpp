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

}  // namespace
}  // namespace fintide::test
