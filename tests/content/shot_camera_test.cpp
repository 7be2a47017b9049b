#include "content/shot_camera.h"

#include <gtest/gtest.h>

#include "platform/render/camera.h"
#include "shark/zralok.h"
#include "support/game_fixture.h"

namespace fintide::test {
namespace {

// Where the camera stands from the shark, in the shark's level frame: x to its right, z ahead.
Vec3 seen_from(GameFixture& fx) {
    const Object& shark = fx.shark().object();
    const Vec3 offset = Camera::main(fx.engine())->object().position() - shark.position();
    Vec3 ahead = shark.forward();
    ahead.y = 0.0f;
    ahead = glm::normalize(ahead);
    return {glm::dot(offset, Vec3(ahead.z, 0.0f, -ahead.x)), offset.y, glm::dot(offset, ahead)};
}

// The game's camera stays behind the shark; a shot's camera stands at its left or before it,
// looking back at it, for the frames it is on the camera, and the game's takes over after.
TEST(ShotCamera, ViewsTheFollowedSharkFromItsSideOrFrontAndLeavesTheGamesCamera) {
    for (const ShotView view : {ShotView::side, ShotView::front}) {
        GameFixture fx;
        fx.load("Hra");
        fx.run_for(1.0);
        EXPECT_LT(seen_from(fx).z, -3.0f);
        Object& eye = Camera::main(fx.engine())->object();
        auto& shot = eye.add<ShotCamera>();
        shot.view = view;
        fx.step();
        const Vec3 at = seen_from(fx);
        if (view == ShotView::side) {
            EXPECT_LT(at.x, -4.0f);  // on its left
            EXPECT_NEAR(at.z, 1.2f, 0.5f);
        } else {
            EXPECT_GT(at.z, 4.0f);
            EXPECT_NEAR(at.x, 0.0f, 0.5f);
        }
        const Vec3 look = eye.forward();
        const Vec3 to_shark = glm::normalize(fx.shark().object().position() - eye.position());
        EXPECT_GT(glm::dot(look, to_shark), 0.9f);

        shot.set_enabled(false);
        fx.run_for(2.0);
        EXPECT_LT(seen_from(fx).z, -3.0f);
    }
}

}  // namespace
}  // namespace fintide::test
