#include "platform/render/pose.h"

#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace fintide {
namespace {

// A leg (hips, thigh, shin) and a left arm, as a figure facing +Z is rigged.
std::vector<Bone> leg_and_arm() {
    return {
        {BoneRole::body, -1, Vec3(0.0f)},
        {BoneRole::hips, 0, {0.0f, 1.0f, 0.0f}},
        {BoneRole::thigh_right, 1, {0.1f, 1.0f, 0.0f}},
        {BoneRole::shin_right, 2, {0.1f, 0.5f, 0.0f}},
        {BoneRole::thigh_left, 1, {-0.1f, 1.0f, 0.0f}},
        {BoneRole::upper_arm_left, 0, {-0.25f, 1.4f, 0.0f}},
    };
}

Vec3 moved(const std::vector<glm::mat4>& m, int bone, Vec3 p) {
    return Vec3(m[std::size_t(bone)] * glm::vec4(p, 1.0f));
}

std::vector<glm::mat4> matrices(const PoseState& state) {
    std::vector<glm::mat4> m;
    skin_matrices(leg_and_arm(), pose_rotations(leg_and_arm(), state), m);
    return m;
}

TEST(Pose, StandingStillLeavesTheRestPose) {
    for (const glm::mat4& m : matrices(PoseState{})) {
        EXPECT_EQ(m, glm::mat4(1.0f));
    }
}

// Mid-stride the legs swing opposite ways; the foot of the leg swinging through trails its
// knee (a knee never bends forwards), and the foot follows its thigh.
TEST(Pose, AWalkSwingsTheLegsInTurnAndBendsTheKneeBackwards) {
    PoseState walking;
    walking.pace = 4.0f;
    walking.stride = 0.6f;  // the right leg forward and still swinging through
    const auto m = matrices(walking);
    const Vec3 right_knee = moved(m, 2, {0.1f, 0.5f, 0.0f});
    const Vec3 left_knee = moved(m, 4, {-0.1f, 0.5f, 0.0f});
    EXPECT_GT(right_knee.z, 0.1f);
    EXPECT_LT(left_knee.z, -0.1f);
    const Vec3 right_foot = moved(m, 3, {0.1f, 0.0f, 0.0f});
    const Vec3 straight = right_knee + glm::normalize(right_knee - Vec3(0.1f, 1.0f, 0.0f)) * 0.5f;
    EXPECT_LT(right_foot.z, straight.z - 0.05f);
    EXPECT_NEAR(glm::length(right_foot - right_knee), 0.5f, 1e-4f);  // bones keep their length
}

TEST(Pose, TheFallenThrowTheirArmsWideAndAThrowEndsWhereItBegan) {
    PoseState fallen;
    fallen.fallen = 1.0f;
    EXPECT_LT(moved(matrices(fallen), 5, {-0.3f, 1.0f, 0.1f}).x, -0.5f);

    PoseState throwing;
    throwing.throw_age = 0.3f;  // over the top
    EXPECT_GT(moved(matrices(throwing), 5, {-0.3f, 1.0f, 0.1f}).y, 1.6f);
    throwing.throw_age = kThrowSeconds - 1e-4f;
    const Vec3 hand = moved(matrices(throwing), 5, {-0.3f, 1.0f, 0.1f});
    EXPECT_NEAR(glm::length(hand - Vec3(-0.3f, 1.0f, 0.1f)), 0.0f, 1e-2f);
}

// A body, chest and right arm as the shooter figure is rigged: the hand at rest holds the
// weapon across the chest, the forearm pointing ahead.
std::vector<Bone> right_arm() {
    return {
        {BoneRole::body, -1, Vec3(0.0f)},
        {BoneRole::hips, 0, {0.0f, 0.95f, 0.0f}},
        {BoneRole::chest, 1, {0.0f, 1.05f, 0.0f}},
        {BoneRole::upper_arm_right, 2, {0.24f, 1.42f, 0.0f}},
        {BoneRole::forearm_right, 3, {0.32f, 1.16f, 0.1f}},
    };
}
constexpr int kForearm = 4;
const Vec3 kHand(0.33f, 1.1f, 0.3f), kBladeTip(0.33f, 1.1f, 0.85f);

std::vector<glm::mat4> arm_matrices(const PoseState& state) {
    std::vector<glm::mat4> m;
    skin_matrices(right_arm(), pose_rotations(right_arm(), state), m);
    return m;
}

// A blow lands (the moment the game deals its damage) with the blade chopped down ahead and
// low, then swings back; held, it winds the blade up behind the head and chops down to land
// the next blow as this one's time ends; let go, the arm rests. Aiming or walking leans the
// chest, but the gun stays level.
TEST(Pose, ABladesBlowLandsAtItsStartAndTheGunStaysLevel) {
    const auto landed = [](const std::vector<glm::mat4>& m) {
        EXPECT_GT(moved(m, kForearm, kBladeTip).z, moved(m, kForearm, kHand).z + 0.3f);
        EXPECT_LT(moved(m, kForearm, kBladeTip).y, moved(m, kForearm, kHand).y - 0.1f);
    };
    PoseState blow;
    blow.strike_age = 0.0f;
    landed(arm_matrices(blow));
    blow.strike_hold = 1.0f;
    blow.strike_age = 0.45f;  // wound up
    auto m = arm_matrices(blow);
    EXPECT_GT(moved(m, kForearm, kHand).y, 1.7f);
    EXPECT_GT(moved(m, kForearm, kBladeTip).y, moved(m, kForearm, kHand).y + 0.2f);
    EXPECT_LT(moved(m, kForearm, kBladeTip).z, moved(m, kForearm, kHand).z);
    blow.strike_age = kStrikeSeconds - 1e-4f;  // the next blow lands
    landed(arm_matrices(blow));
    blow.strike_hold = 0.0f;
    for (const float age : {0.3f, kStrikeSeconds - 1e-4f}) {
        blow.strike_age = age;
        EXPECT_NEAR(glm::length(moved(arm_matrices(blow), kForearm, kBladeTip) - kBladeTip), 0.0f,
                    1e-2f)
            << age;
    }

    for (const float pace : {0.0f, 5.0f}) {
        PoseState aiming;
        aiming.aim = 1.0f;
        aiming.pace = pace;
        aiming.time = 2.0f;
        m = arm_matrices(aiming);
        const Vec3 barrel = moved(m, kForearm, kBladeTip) - moved(m, kForearm, kHand);
        EXPECT_NEAR(barrel.y, 0.0f, 1e-3f) << pace;
        EXPECT_GT(glm::length(moved(m, 2, Vec3(0, 1.5f, 0)) - Vec3(0, 1.5f, 0)), 0.03f);
    }
}

// What the hand holds is drawn where the hand is drawn, however the figure stands and poses.
TEST(Pose, AThingHeldByABoneStaysInTheHand) {
    PoseState blow;
    blow.strike_age = 0.2f;
    const auto m = arm_matrices(blow);
    const glm::mat4 figure = glm::translate(glm::mat4(1.0f), Vec3(5.0f, 0.0f, -3.0f)) *
                             glm::mat4_cast(glm::angleAxis(1.1f, Vec3(0, 1, 0)));
    // The weapon's grip is at its origin, placed in the hand of the figure at rest.
    const glm::mat4 weapon = figure * glm::translate(glm::mat4(1.0f), kHand);
    const glm::mat4 drawn = carried_by_bone(figure, m[kForearm], weapon);
    const Vec3 hand(figure * m[kForearm] * glm::vec4(kHand, 1.0f));
    EXPECT_NEAR(glm::length(Vec3(drawn * glm::vec4(0, 0, 0, 1)) - hand), 0.0f, 1e-4f);
    const Vec3 tip(figure * m[kForearm] * glm::vec4(kBladeTip, 1.0f));
    EXPECT_NEAR(glm::length(Vec3(drawn * glm::vec4(0, 0, 0.55f, 1)) - tip), 0.0f, 1e-4f);
}

// Through a lunge the jaw opens wide as it closes in and is shut again half a second in,
// the body flexing hardest as it snaps; outside one it stays shut.
TEST(Pose, ALungeOpensTheJawAndSnapsItShut) {
    EXPECT_EQ(jaw_opening(-1.0f), 0.0f);
    EXPECT_EQ(jaw_opening(0.0f), 0.0f);
    EXPECT_GT(jaw_opening(0.35f), 0.5f);
    EXPECT_EQ(jaw_opening(0.55f), 0.0f);
    EXPECT_EQ(jaw_opening(0.9f), 0.0f);
    EXPECT_EQ(lunge_flex(-1.0f), 1.0f);
    EXPECT_GT(lunge_flex(0.5f), 1.5f);
    EXPECT_LT(lunge_flex(0.9f), 1.01f);

    const std::vector<Bone> head = {{BoneRole::body, -1, Vec3(0.0f)},
                                    {BoneRole::jaw, 0, {0.0f, -0.1f, 1.0f}}};
    PoseState biting;
    biting.jaw = 0.5f;
    std::vector<glm::mat4> m;
    skin_matrices(head, pose_rotations(head, biting), m);
    EXPECT_LT(moved(m, 1, {0.0f, -0.1f, 1.4f}).y, -0.25f);  // the chin drops
    EXPECT_EQ(moved(m, 0, {0.0f, 0.0f, 1.4f}), Vec3(0.0f, 0.0f, 1.4f));
}

}  // namespace
}  // namespace fintide
