#include "shark/lunge.h"

#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/input/virtual_joystick.h"
#include "platform/render/mesh_renderer.h"

namespace fintide {

void set_tail_beat(Object& shark, float speed) {
    std::vector<Object*> stack{&shark};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        for (const auto& c : o->components()) {
            if (auto* animation = dynamic_cast<Animation*>(c.get())) {
                animation->speed = speed;
            }
        }
        stack.insert(stack.end(), o->children().begin(), o->children().end());
    }
}

void set_lunge_pace(Object& shark, VirtualJoystick* stick, bool lunging) {
    if (stick) {
        stick->axisY.speed = lunging ? kLungeSpeed : kSwimSpeed;
    }
    set_tail_beat(shark, lunging ? kLungeTailBeat : kSwimTailBeat);
}

void play_lunge_sound(Object& shark, const std::vector<SoundClip>& clips, Random& random) {
    if (clips.empty()) {
        return;
    }
    if (auto* source = shark.get<AudioSource>()) {
        source->play_one_shot(clips[random.range_int(0, int(clips.size()))]);
    }
}

}  // namespace fintide
