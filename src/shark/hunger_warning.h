#pragma once

#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

namespace fintide {

class Label;
class ProgressBar;

// Warns a starving shark in time: while hunger is below `threshold` the hunger bar turns red
// and pulses, a heartbeat beats and a line says so, in the stored language.
class HungerWarning : public Behaviour {
public:
    ObjectRef shark;
    Ref<ProgressBar> bar;
    Ref<Label> warning;
    SoundClip heartbeat{"heartbeat"};
    float threshold = 20.0f;  // hunger, 0–100
    double beat_every = 1.0;  // seconds

    void on_start() override;
    void on_update() override;

    bool warning_on() const { return m_on; }
    static const char* text(int language);

private:
    glm::vec4 m_colour{1.0f};  // the bar's own colour
    bool m_on = false;
    double m_last_beat = -100.0;
};

}  // namespace fintide
