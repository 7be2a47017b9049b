/*
 * Starts both loops with the object and hands each an empty clip when it is destroyed; without an
 * Audio service nothing happens.
 */
#include "shark/sea_sounds.h"

#include "platform/core/engine.h"

namespace fintide {

void SeaSounds::on_start() {
    if (Audio* audio = engine().find_service<Audio>()) {
        audio->play_loop(engine(), Audio::Loop::ambience, ambience);
        audio->play_loop(engine(), Audio::Loop::music, music);
    }
}

void SeaSounds::on_destroy() {
    if (Audio* audio = engine().find_service<Audio>()) {
        audio->play_loop(engine(), Audio::Loop::ambience, {});
        audio->play_loop(engine(), Audio::Loop::music, {});
    }
}

}  // namespace fintide
