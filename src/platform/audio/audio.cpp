/*
 * Turns play requests into trace records. An AudioSource drops an empty clip or a disabled source,
 * then hands over to the Audio service, whose base versions only emit a "sound" event.
 */
#include "platform/audio/audio.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace fintide {

void AudioSource::play() {
    play_one_shot(clip);
}

void AudioSource::play_one_shot(const SoundClip& one_shot) {
    if (!one_shot.valid()) {
        return;
    }
    if (!is_active_and_enabled()) {
        log::debug("sound {} on {} not played: its source is disabled or inactive", one_shot.name,
                   object().name());
        return;
    }
    // Without an Audio service the request is dropped silently.
    if (Audio* audio = engine().find_service<Audio>()) {
        audio->play(*this, one_shot);
    }
}

// Overrides replace this body, so a back end has to do its own check for empty clips.
void Audio::play(const AudioSource& source, const SoundClip& clip) {
    if (!clip.valid()) {
        return;
    }
    source.engine().trace().emit("sound",
                                 {{"object", source.object().name()}, {"clip", clip.name}});
}

void Audio::play_loop(Engine& engine, Loop loop, const SoundClip& clip) {
    // Only a start is traced: a stop comes while a scene, or the whole engine, goes away.
    if (clip.valid()) {
        const char* kind = loop == Loop::music ? "music" : "ambience";
        engine.trace().emit("sound", {{"object", kind}, {"clip", clip.name}});
    }
}

}  // namespace fintide
