#pragma once

#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/render/mesh.h"

namespace fintide {

// What a rigged figure is doing, on the object of its mesh or that object's parent. The
// renderer blends its poses from this and from the pace the figure covers the ground at
// (stand, walk, run). Only a picture: nothing in the game reads it back.
class Posture : public Component {
public:
    bool aiming = false;      // leaning into the gun
    double thrown_at = -1.0;  // game time a throw began; < 0: none yet
    double struck_at = -1.0;  // game time a blade's blow landed; < 0: none yet
    bool striking = false;    // the attack is held: a blade winds up for its next blow
    bool one_handed = false;  // what the right hand holds needs no left hand
    bool fallen = false;      // dead: limbs thrown wide
};

// Drawn riding a bone of a rigged figure, as a weapon rides the hand: where the game places
// the object is where it is held in the figure's rest pose, and the bone carries it from
// there through every pose. Only the picture moves.
class HeldByBone : public Component {
public:
    ObjectRef figure;  // the object drawing the rigged mesh
    BoneRole bone = BoneRole::forearm_right;
};

// One moment of a rigged mesh's motion.
struct PoseState {
    float pace = 0.0f;         // metres a second over the ground
    float stride = 0.0f;       // radians through the walk cycle
    float time = 0.0f;         // seconds, for breathing
    float aim = 0.0f;          // 0..1
    float throw_age = -1.0f;   // seconds into a throw; < 0: none
    float strike_age = -1.0f;  // seconds since a blade's blow landed; < 0: none
    float strike_hold = 0.0f;  // 0..1: how far the arm winds up again for the next blow
    float one_hand = 0.0f;     // 0..1: the left hand off the gun, the arm free at the side
    float fallen = 0.0f;       // 0..1
    float jaw = 0.0f;          // radians open
};

inline constexpr float kThrowSeconds = 0.7f;
// A blade's blow, timed from the moment it lands, when the game deals its damage: the blade
// chops through and comes back, and while the attack is held it winds up and chops down to
// land the next blow as this one's time ends.
inline constexpr float kStrikeSeconds = 0.6f;

// A jaw through a lunge, `beat` seconds into it (< 0: none): it opens wide as the lunge
// closes in, then snaps shut. Radians.
float jaw_opening(float beat);
// How much harder the body flexes at that moment: 1 at rest, more as the jaw snaps.
float lunge_flex(float beat);

// How far each bone turns for `state`, by its role (the root never turns).
std::vector<Quat> pose_rotations(const std::vector<Bone>& skeleton, const PoseState& state);
// Each bone's matrix in the mesh's space: its parent's, then its own turn about its pivot.
void skin_matrices(const std::vector<Bone>& skeleton, const std::vector<Quat>& rotations,
                   std::vector<glm::mat4>& out);
// Where a thing held by a bone is drawn: its own model matrix `held` (as placed in the rest
// pose) carried by the bone's matrix `bone` of the figure drawn with model matrix `figure`.
glm::mat4 carried_by_bone(const glm::mat4& figure, const glm::mat4& bone, const glm::mat4& held);

}  // namespace fintide
