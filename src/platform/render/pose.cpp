#include "platform/render/pose.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/vec_math.h"

namespace fintide {

namespace {

const Vec3 kAcross(1.0f, 0.0f, 0.0f), kUp(0.0f, 1.0f, 0.0f), kAlong(0.0f, 0.0f, 1.0f);

// A limb hanging down swings its end forward (towards +Z) by `a`.
Quat swing(float a) {
    return glm::angleAxis(-a, kAcross);
}
Quat lean(float a) {  // an upright part tips its top forward
    return glm::angleAxis(a, kAcross);
}
Quat twist(float a) {
    return glm::angleAxis(a, kUp);
}
Quat spread(float a) {  // a limb hanging down lifts its end towards +X
    return glm::angleAxis(a, kAlong);
}

float smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// The overhand throw's arm angle: wound back, over the top, through to hanging again.
float throw_arm(float age) {
    if (age < 0.25f) {
        return 2.2f * smooth(age / 0.25f);
    }
    if (age < 0.4f) {
        return 2.2f + 2.4f * smooth((age - 0.25f) / 0.15f);
    }
    return 4.6f + (2.0f * kPi - 4.6f) * smooth((age - 0.4f) / (kThrowSeconds - 0.4f));
}

// A blade's blow, `age` seconds after it landed: the upper arm's and the forearm's swings. It
// lands with the blade forward and low and swings back to rest; held, the arm then winds up
// until the blade points up behind the head (as far as `hold`) and chops down to land again.
struct Chop {
    float upper, fore;
};
constexpr Chop kLanded{0.4f, -1.1f}, kWoundUp{2.4f, 0.3f};
Chop strike_arm(float age, float hold) {
    constexpr float kBack = 0.15f, kWound = 0.45f;
    if (age < kBack) {
        const float t = 1.0f - smooth(age / kBack);
        return {kLanded.upper * t, kLanded.fore * t};
    }
    if (age < kWound) {
        const float t = hold * smooth((age - kBack) / (kWound - kBack));
        return {kWoundUp.upper * t, kWoundUp.fore * t};
    }
    const float t = smooth((age - kWound) / (kStrikeSeconds - kWound));
    return {hold * (kWoundUp.upper + (kLanded.upper - kWoundUp.upper) * t),
            hold * (kWoundUp.fore + (kLanded.fore - kWoundUp.fore) * t)};
}

// At rest the figure holds its gun in both hands, the left forearm running from the elbow
// across under the barrel. A one-handed weapon frees that arm: it hangs at the side, out a
// little and the elbow bent, the hand ahead of the thigh.
const Vec3 kGripForearm = glm::normalize(Vec3(0.42f, -0.02f, 0.26f));
const Vec3 kFreeUpperArm = glm::normalize(Vec3(-0.25f, -1.0f, -0.1f));
const Vec3 kFreeForearm = glm::normalize(Vec3(-0.05f, -0.6f, 0.8f));

// The shortest turn from one direction to another (unit, not opposite).
Quat turn_between(Vec3 from, Vec3 to) {
    const Vec3 axis = glm::cross(from, to);
    return glm::normalize(Quat(1.0f + glm::dot(from, to), axis.x, axis.y, axis.z));
}

struct FreeArm {
    Quat upper{1.0f, 0.0f, 0.0f, 0.0f}, fore{1.0f, 0.0f, 0.0f, 0.0f};
};
// The turns that free the left arm of `skeleton`, from where its shoulder and elbow are.
FreeArm free_left_arm(const std::vector<Bone>& skeleton) {
    for (std::size_t i = 0; i < skeleton.size(); ++i) {
        if (skeleton[i].role != BoneRole::forearm_left || skeleton[i].parent < 0) {
            continue;
        }
        const Bone& shoulder = skeleton[std::size_t(skeleton[i].parent)];
        const Vec3 upper = skeleton[i].pivot - shoulder.pivot;
        if (shoulder.role != BoneRole::upper_arm_left || glm::length(upper) < 1e-4f) {
            break;
        }
        FreeArm arm;
        arm.upper = turn_between(glm::normalize(upper), kFreeUpperArm);
        arm.fore = turn_between(kGripForearm, glm::inverse(arm.upper) * kFreeForearm);
        return arm;
    }
    return {};
}

}  // namespace

float jaw_opening(float beat) {
    if (beat < 0.0f) {
        return 0.0f;
    }
    constexpr float kWide = 0.6f;
    if (beat < 0.45f) {
        return kWide * smooth(beat / 0.3f);
    }
    return kWide * (1.0f - smooth((beat - 0.45f) / 0.07f));
}

float lunge_flex(float beat) {
    if (beat < 0.0f) {
        return 1.0f;
    }
    const float d = (beat - 0.5f) / 0.1f;
    return 1.0f + 0.9f * std::exp(-d * d);
}

std::vector<Quat> pose_rotations(const std::vector<Bone>& skeleton, const PoseState& s) {
    std::vector<Quat> out(skeleton.size(), Quat(1.0f, 0.0f, 0.0f, 0.0f));
    const float alive = 1.0f - std::clamp(s.fallen, 0.0f, 1.0f);
    const float fallen = 1.0f - alive;
    // Walking up to 4 m/s, running beyond: longer strides, higher knees.
    const float walk = std::clamp(s.pace / 4.0f, 0.0f, 1.3f) * alive;
    const float aim = std::clamp(s.aim, 0.0f, 1.0f) * alive;
    const float breath = std::sin(s.time * 1.7f);
    const bool throwing = s.throw_age >= 0.0f && s.throw_age < kThrowSeconds && alive > 0.5f;
    const float hurl = throwing ? std::sin(kPi * s.throw_age / kThrowSeconds) : 0.0f;
    const bool striking = s.strike_age >= 0.0f && s.strike_age < kStrikeSeconds && alive > 0.5f;
    const Chop chop = striking ? strike_arm(s.strike_age, std::clamp(s.strike_hold, 0.0f, 1.0f))
                               : Chop{0.0f, 0.0f};
    // The body goes into the blow as the blade comes down.
    const float heave = std::clamp(chop.fore / kLanded.fore, 0.0f, 1.0f);
    // The free left arm swings against its leg's stride and lifts out as the blade lands.
    const float free = throwing ? 0.0f : std::clamp(s.one_hand, 0.0f, 1.0f) * alive;
    const FreeArm free_arm = free > 0.0f ? free_left_arm(skeleton) : FreeArm{};
    const Quat free_upper =
        swing(0.35f * walk * std::sin(s.stride)) * spread(-0.4f * heave) * free_arm.upper;
    const float chest_lean = 0.015f * breath * alive + 0.12f * aim + 0.1f * walk + 0.15f * hurl;
    for (std::size_t i = 0; i < skeleton.size(); ++i) {
        const float phase = s.stride;
        Quat& q = out[i];
        switch (skeleton[i].role) {
            case BoneRole::body:
                break;
            case BoneRole::hips:
                q = twist(0.08f * walk * std::sin(phase));
                break;
            case BoneRole::chest:
                q = twist(-0.14f * walk * std::sin(phase) - 0.35f * hurl + 0.25f * heave) *
                    lean(chest_lean + 0.2f * heave);
                break;
            case BoneRole::head:
                q = twist(0.12f * std::sin(s.time * 0.45f) * alive * (1.0f - aim) + 0.7f * fallen) *
                    lean(-0.1f * aim);
                break;
            case BoneRole::upper_arm_left:
                q = throwing ? glm::angleAxis(throw_arm(s.throw_age), kAcross)
                             : glm::slerp(spread(-1.2f * fallen), free_upper, free);
                break;
            case BoneRole::forearm_left:
                q = glm::slerp(swing(0.9f * hurl + 0.4f * fallen), free_arm.fore, free);
                break;
            case BoneRole::upper_arm_right:
                q = striking ? swing(chop.upper) : spread(1.1f * fallen);
                break;
            case BoneRole::forearm_right:
                // The held weapon stays level however the chest leans.
                q = swing(0.3f * fallen + chest_lean * alive + chop.fore);
                break;
            case BoneRole::thigh_right:
            case BoneRole::thigh_left: {
                const float side = skeleton[i].role == BoneRole::thigh_right ? 0.0f : kPi;
                q = swing(0.55f * walk * std::sin(phase + side));
                if (skeleton[i].role == BoneRole::thigh_left) {
                    q = q * swing(0.6f * fallen);
                } else {
                    q = q * spread(0.25f * fallen);
                }
                break;
            }
            case BoneRole::shin_right:
            case BoneRole::shin_left: {
                const float side = skeleton[i].role == BoneRole::shin_right ? 0.0f : kPi;
                // The knee bends while the leg swings through, not while it bears weight.
                const float bend = 1.0f * walk * std::max(0.0f, std::cos(phase + side));
                q = swing(-bend - (skeleton[i].role == BoneRole::shin_left ? 1.1f * fallen : 0.0f));
                break;
            }
            case BoneRole::jaw:
                q = glm::angleAxis(std::max(s.jaw, 0.0f), kAcross);
                break;
        }
    }
    return out;
}

glm::mat4 carried_by_bone(const glm::mat4& figure, const glm::mat4& bone, const glm::mat4& held) {
    return figure * bone * glm::inverse(figure) * held;
}

void skin_matrices(const std::vector<Bone>& skeleton, const std::vector<Quat>& rotations,
                   std::vector<glm::mat4>& out) {
    out.assign(skeleton.size(), glm::mat4(1.0f));
    for (std::size_t i = 0; i < skeleton.size() && i < rotations.size(); ++i) {
        const Bone& b = skeleton[i];
        const glm::mat4 own = glm::translate(glm::mat4(1.0f), b.pivot) *
                              glm::mat4_cast(rotations[i]) *
                              glm::translate(glm::mat4(1.0f), -b.pivot);
        out[i] =
            b.parent >= 0 && std::size_t(b.parent) < i ? out[std::size_t(b.parent)] * own : own;
    }
}

}  // namespace fintide
