#pragma once

#include <unordered_map>

#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

namespace fintide {

class Label;
class ProgressBar;

// What a player sees and hears of his hunt: a short health bar over the prey he is biting,
// the eating sound and a "+10" rising from the shark at a kill while the task line pulses,
// and a banner with its sound at a level-up.
class HuntFeedback : public Behaviour {
public:
    ObjectRef shark;
    ObjectRef zvirata;  // the parent of the task's prey
    Ref<Label> popup;   // "+10": hunger gained by a kill
    Ref<Label> task;    // the task line, pulsed at a kill
    Ref<Label> banner;  // "LEVEL UP!"
    Ref<ProgressBar> prey_bar;
    SoundClip eat{"eat"};
    SoundClip level_up{"levelup"};
    double popup_seconds = 1.2;
    double banner_seconds = 2.0;
    double bar_seconds = 2.0;  // the prey's bar stays this long after a bite

    void on_start() override;
    void on_late_update() override;

private:
    void place_over(Label& label, Vec3 world, float rise);
    void burst_at(Vec3 at);
    void play(const SoundClip& clip);

    std::unordered_map<const Object*, int> m_life;  // task prey's life in the last frame
    std::unordered_map<const Object*, int> m_full;  // ... and before the first bite
    ObjectRef m_bitten;
    double m_bitten_at = -100.0, m_killed_at = -100.0, m_levelled_at = -100.0;
    int m_counter = -1, m_level = -1;
    int m_task_size = 0;  // the task line's own font size
};

}  // namespace fintide
