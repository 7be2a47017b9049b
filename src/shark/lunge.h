#pragma once

#include <vector>

#include "platform/audio/audio.h"

namespace fintide {

class Object;
class Random;
class VirtualJoystick;

// A lunge (attack) is a second's burst of speed with a fast tail beat; a jump (skok) holds the
// shark in the bite pose for two seconds at swimming speed.
constexpr double kLungeSeconds = 1.0;
constexpr double kJumpSeconds = 2.0;
constexpr float kLungeSpeed = 30.0f;  // forward, units per second (the joystick's axisY)
constexpr float kSwimSpeed = 8.5f;
constexpr float kLungeTailBeat = 8.0f;  // animation speed
constexpr float kSwimTailBeat = 3.0f;

// Sets the speed of every animation on `shark` and its children.
void set_tail_beat(Object& shark, float speed);
// The lunge's pace, or the swim's: forward speed through `stick` (when there is one) and tail
// beat.
void set_lunge_pace(Object& shark, VirtualJoystick* stick, bool lunging);
// One of `clips`, drawn from `random`, from the shark's audio source. Draws nothing when there
// is no clip or no source.
void play_lunge_sound(Object& shark, const std::vector<SoundClip>& clips, Random& random);

}  // namespace fintide
