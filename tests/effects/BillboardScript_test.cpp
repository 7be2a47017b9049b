/*
 * Turns a billboard sprite against a moving camera and checks the rotation it ends up with. The
 * tests place the camera, step the engine once so the script can react, then read the sprite's
 * rotation; the cases with no usable direction compare against the rotation held before.
 */
#include "effects/BillboardScript.h"

#include <cmath>

#include "effects_fixture.h"

namespace fintide::test {
namespace {

class BillboardTest : public EffectsFixture {};

TEST_F(BillboardTest, TheSpriteFaceTurnsToTheCameraWhereverItIs) {
    Object& sprite = make("sprite", {3.0f, 1.0f, -2.0f});
    sprite.add<BillboardScript>();
    Camera& camera = main_camera({0.0f, 0.0f, 0.0f});
    const Vec3 places[] = {
        {0.0f, 0.0f, 10.0f}, {-7.0f, 4.0f, 1.0f}, {3.0f, -5.0f, -2.5f}, {20.0f, 1.0f, -2.0f}};
    for (Vec3 place : places) {
        camera.object().set_position(place);
        step();
        const Vec3 to_camera = glm::normalize(place - sprite.position());
        // The quad's face (local +Y) looks at the camera; its top (local −Z) leans to world up.
        EXPECT_NEAR(glm::dot(sprite.up(), to_camera), 1.0f, 1e-4f);
        EXPECT_GE(glm::dot(sprite.rotation() * Vec3(0.0f, 0.0f, -1.0f), Vec3(0, 1, 0)), -1e-4f);
    }
}

TEST_F(BillboardTest, NoCameraOrACameraStraightAboveKeepsTheLastTurn) {
    Object& sprite = make("sprite", {0.0f, 0.0f, 0.0f});
    sprite.add<BillboardScript>();
    step();
    EXPECT_EQ(sprite.rotation(), Quat(1.0f, 0.0f, 0.0f, 0.0f));
    Camera& camera = main_camera({0.0f, 0.0f, 5.0f});
    step();
    const Quat facing = sprite.rotation();
    // Straight above, the view direction is parallel to world up and leaves the top without a
    // defined lean, so the earlier rotation must survive exactly.
    camera.object().set_position({0.0f, 8.0f, 0.0f});
    step();
    EXPECT_EQ(sprite.rotation(), facing);
    EXPECT_FALSE(std::isnan(sprite.rotation().w));
}

}  // namespace
}  // namespace fintide::test
