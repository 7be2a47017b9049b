#include "content/shot_camera.h"

#include <gtest/gtest.h>

#include "avatars/shooter_room.h"
#include "creatures/pet_room.h"
#include "effects/BillboardScript.h"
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
// looking back at it, and stays there while the shark swims on.
TEST(ShotCamera, ViewsTheFollowedSharkFromItsSideOrFrontFromTheFrameItIsTaken) {
    for (const ShotView view : {ShotView::side, ShotView::front}) {
        GameFixture fx;
        fx.load("Hra");
        fx.run_for(1.0);
        EXPECT_LT(seen_from(fx).z, -3.0f);
        Object& eye = Camera::main(fx.engine())->object();
        ASSERT_TRUE(view_shot_from(fx.engine(), view));
        for (const double seconds : {0.02, 2.0}) {
            fx.run_for(seconds);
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
        }
    }
}

// The player's arena camera rides on the avatar and the pet's follows the pet: a shot views
// each from its left, looking at its middle rather than at its feet, as it views the shark.
TEST(ShotCamera, ViewsTheAvatarOnAnArenaAndThePetOnThePlaygroundFromTheirSide) {
    const auto expect_side_view = [](Engine& engine, const Object& subject, float middle) {
        Object& eye = Camera::main(engine)->object();
        Vec3 ahead = subject.forward();
        ahead.y = 0.0f;
        ahead = glm::normalize(ahead);
        const Vec3 offset = eye.position() - subject.position();
        EXPECT_LT(glm::dot(offset, Vec3(ahead.z, 0.0f, -ahead.x)), -2.0f);  // on its left
        const Vec3 centre = subject.position() + Vec3(0.0f, middle, 0.0f);
        EXPECT_GT(glm::dot(eye.forward(), glm::normalize(centre - eye.position())), 0.97f);
    };
    {
        ShooterRoom room("TDM", {"TEAM A"});
        Object* avatar = room[0].avatar_of(room[0]);
        ASSERT_NE(avatar, nullptr);
        ASSERT_TRUE(view_shot_from(room[0].engine, ShotView::side));
        room.frames(30);
        expect_side_view(room[0].engine, *avatar, 1.0f);
    }
    {
        PetRoomOnline room(1);
        room.join(room[0]);
        const prenosinfa* pet = PetRoomOnline::pet_of(room[0], room[0].network->nickname());
        ASSERT_NE(pet, nullptr);
        ASSERT_TRUE(view_shot_from(room[0].engine, ShotView::side));
        room.frames(30);
        expect_side_view(room[0].engine, pet->object(), 0.3f);
    }
}

// The menu's camera follows nothing: a side view is refused and the camera left alone.
TEST(ShotCamera, ACameraThatFollowsNothingIsLeftAsItIs) {
    GameFixture fx;
    fx.load("menu");
    Camera* camera = Camera::main(fx.engine());
    ASSERT_NE(camera, nullptr);
    const Vec3 before = camera->object().position();
    EXPECT_FALSE(view_shot_from(fx.engine(), ShotView::side));
    EXPECT_TRUE(view_shot_from(fx.engine(), ShotView::follow));
    fx.step();
    EXPECT_EQ(camera->object().position(), before);
    EXPECT_EQ(camera->object().get<ShotCamera>(), nullptr);
}

// What turns to the camera (a blood puff) turns to the shot's camera, not to where the game's
// camera would have stood: the frame drawn is seen from the shot's.
TEST(ShotCamera, WhatFacesTheCameraFacesTheShotsCamera) {
    GameFixture fx;
    fx.load("Hra");
    fx.run_for(1.0);
    Object& puff = fx.engine().create_object("puff");
    puff.add<BillboardScript>();
    puff.set_position(fx.shark().object().position() + Vec3(0.0f, 1.0f, 0.0f));
    Object& eye = Camera::main(fx.engine())->object();
    ASSERT_TRUE(view_shot_from(fx.engine(), ShotView::side));
    fx.step();
    EXPECT_GT(glm::dot(puff.up(), glm::normalize(eye.position() - puff.position())), 0.99f);
}

}  // namespace
}  // namespace fintide::test
