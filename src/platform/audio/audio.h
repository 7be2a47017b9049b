#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"

namespace fintide {

// A sound clip by name; the clips themselves are synthesized by the audio back end.
struct SoundClip {
    std::string name;
    bool valid() const { return !name.empty(); }
};

// Plays clips at its object. Playback is the back end's; the null back end only traces.
class AudioSource : public Component {
public:
    SoundClip clip;
    float volume = 1.0f;
    void play();  // `clip`
    void play_one_shot(const SoundClip& clip);
};

// The audio back end. The null one (headless) records plays in the trace and is silent.
class Audio {
public:
    virtual ~Audio() = default;
    virtual void play(const AudioSource& source, const SoundClip& clip);
    // Two endless loops beside the one-shot sounds, one per kind: the sea's ambience (under
    // the effects volume) and the music (under the music volume). An invalid clip stops it.
    // The null back end traces a start.
    enum class Loop : std::uint8_t { ambience, music };
    virtual void play_loop(Engine& engine, Loop loop, const SoundClip& clip);
    // Call after changing a volume, so the loops playing take it.
    virtual void volumes_changed() {}
    float master_volume = 1.0f;
    float effects_volume = 1.0f;  // the game's sounds, under the master volume
    float music_volume = 1.0f;    // music and ambience, under the master volume
};

}  // namespace fintide
