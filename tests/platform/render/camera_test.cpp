/*
 * Checks two things about cameras: where world_to_screen puts points for several camera poses, and
 * which object's camera Camera::main picks. The expected pixels are worked out by hand for a
 * 1280x720 screen with y growing downwards; z carries the depth in front of the camera.
 */
#include "platform/render/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/engine.h"

namespace fintide {
namespace {

constexpr float kW = 1280.0f;
constexpr float kH = 720.0f;

TEST(Camera, WorldToScreenProjectsThroughTheCameraPose) {
    Engine engine;
    Object& o = engine.create_object("camera");
    Camera& camera = o.add<Camera>();
    camera.field_of_view = 90.0f;  // tan(45°) = 1: the top edge is as high as it is far
    // The aspect ratio, about 1.78: at 90 degrees the view reaches this far sideways per unit of
    // depth.
    const float half_width = kW / kH;
    struct Case {
        Vec3 camera_space;
        Vec3 screen;
    };
    // For {0, -5, 10}, y / z is -0.5, so the point lies half of 360 below the centre: 360 + 180 =
    // 540.
    const std::vector<Case> cases = {
        {{0, 0, 10}, {640, 360, 10}},
        {{0, 10, 10}, {640, 0, 10}},                  // top edge
        {{0, -5, 10}, {640, 540, 10}},                // half way down
        {{10 * half_width, 0, 10}, {1280, 360, 10}},  // right edge
        {{-5 * half_width, 0, 10}, {320, 360, 10}},
    };
    // The same points seen by a moved and turned camera land on the same pixels.
    const std::vector<std::pair<Vec3, Quat>> poses = {
        {Vec3(0.0f), Quat(1, 0, 0, 0)},
        {Vec3(5, -2, 30), glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0))},
        {Vec3(-1, 4, 2), glm::angleAxis(glm::radians(30.0f), glm::normalize(Vec3(1, 1, 0)))},
    };
    for (const auto& [position, rotation] : poses) {
        o.set_position(position);
        o.set_rotation(rotation);
        for (const Case& c : cases) {
            // Undoes the pose: rotates the camera-space point, then moves it to the camera's
            // position.
            const Vec3 world = position + rotation * c.camera_space;
            const Vec3 s = camera.world_to_screen(world, kW, kH);
            EXPECT_NEAR(s.x, c.screen.x, 0.01f) << c.camera_space.x << "," << c.camera_space.y;
            EXPECT_NEAR(s.y, c.screen.y, 0.01f) << c.camera_space.x << "," << c.camera_space.y;
            EXPECT_NEAR(s.z, c.screen.z, 1e-3f);
        }
    }
    // A point behind the camera is told apart by its negative z.
    EXPECT_LT(camera.world_to_screen(o.position() - o.forward() * 3.0f, kW, kH).z, 0.0f);
    // One unit to the right is at depth zero, where a plain perspective divide would give
    // infinity.
    const Vec3 beside = camera.world_to_screen(o.position() + o.right(), kW, kH);
    EXPECT_TRUE(std::isfinite(beside.x) && std::isfinite(beside.y));
}

// Each object made before the expected one misses one condition: the tag, the camera or being
// active. The last one meets them all but was created later.
TEST(Camera, MainIsTheFirstActiveTaggedObjectWithACamera) {
    Engine engine;
    EXPECT_EQ(Camera::main(engine), nullptr);
    Object& untagged = engine.create_object("untagged");
    untagged.add<Camera>();
    Object& tagged_no_camera = engine.create_object("empty");
    tagged_no_camera.set_tag("MainCamera");
    Object& inactive = engine.create_object("inactive");
    inactive.set_tag("MainCamera");
    inactive.add<Camera>();
    inactive.set_active(false);
    Object& main = engine.create_object("main");
    main.set_tag("MainCamera");
    Camera& expected = main.add<Camera>();
    Object& later = engine.create_object("later");
    later.set_tag("MainCamera");
    later.add<Camera>();
    EXPECT_EQ(Camera::main(engine), &expected);
}

}  // namespace
}  // namespace fintide
