/*
 * Tests the shark's hunger once a frame and drives the bar, the line and the heartbeat from that
 * one result. on_start() has to save the bar's colour before the first warning, because
 * on_update() overwrites it.
 */
#include "shark/hunger_warning.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/gui/widgets.h"
#include "platform/prefs/pref_keys.h"
#include "platform/prefs/prefs.h"
#include "shark/zralok.h"

namespace fintide {

const char* HungerWarning::text(int language) {
    static const char* const kTexts[4] = {"STARVING! EAT SOON", "ГОЛОД! СКОРЕЕ ПОЕШЬ",
                                          "¡HAMBRE! COME YA", "FOME! COMA LOGO"};
    return kTexts[language >= 0 && language < 4 ? language : 0];
}

void HungerWarning::on_start() {
    if (const ProgressBar* b = bar.get()) {
        m_colour = b->color;
    }
}

void HungerWarning::on_update() {
    const Object* body = shark.get();
    const zralok* z = body ? body->get<zralok>() : nullptr;
    const bool on = z && !z->dead && z->hlad < threshold;
    const double now = engine().game_time();
    if (ProgressBar* b = bar.get()) {
        if (on) {
            // Swings between 0 and 1 one and a half times a second, taking green from 0.12 to 0.37
            // and alpha from 0.55 to 1.
            const float pulse = 0.5f + 0.5f * float(std::sin(now * 6.2831853 * 1.5));
            b->color = {1.0f, 0.12f + 0.25f * pulse, 0.1f, 0.55f + 0.45f * pulse};
        } else if (m_on) {
            // Runs only on the frame the warning ends, as m_on still holds the previous frame's
            // state.
            b->color = m_colour;
        }
    }
    if (Label* line = warning.get()) {
        if (on) {
            const std::string want = text(engine().service<Prefs>().get_int(pref::kLanguage));
            if (line->text() != want) {
                line->set_text(want);
            }
        }
        if (line->object().active_self() != on) {
            line->object().set_active(on);
        }
    }
    // m_last_beat starts far in the past, so the first warning beats at once.
    if (on && now - m_last_beat >= beat_every) {
        m_last_beat = now;
        if (auto* source = object().get<AudioSource>()) {
            source->play_one_shot(heartbeat);
        }
    }
    m_on = on;
}

}  // namespace fintide
