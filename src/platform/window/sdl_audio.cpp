/*
 * Mixes short sounds and two loops into one mono float stream. The game thread looks up samples
 * and works out gains, then locks the device just long enough to change a voice; SDL's audio
 * thread calls callback(), which runs mix() over the same voices. The device id doubles as the
 * on/off state: while it is 0, playing only reaches the base class.
 */
#include "platform/window/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/clip_library.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace fintide {

SdlAudio::SdlAudio(Engine& engine) : m_engine(engine) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log::warn("audio: no sound ({}); the game plays on silently", SDL_GetError());
        return;
    }
    SDL_AudioSpec want{};
    want.freq = ClipLibrary::sample_rate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 512;  // about 12 ms: a bite is heard with the bite
    want.callback = &SdlAudio::callback;
    want.userdata = this;
    SDL_AudioSpec got{};
    // The last argument allows no changes to the format, so SDL converts if the hardware differs
    // and mix() can rely on mono floats at the library's rate.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    if (m_device == 0) {
        log::warn("audio: cannot open a sound device ({}); the game plays on silently",
                  SDL_GetError());
        // Balances the init here, because the destructor quits the subsystem only when a device
        // was opened.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // SDL opens devices paused; without this the callback would not run.
    SDL_PauseAudioDevice(m_device, 0);
    log::info("audio: {} Hz, {} voices", got.freq, kVoices);
}

SdlAudio::~SdlAudio() {
    if (m_device != 0) {
        SDL_CloseAudioDevice(m_device);  // stops the callback before the voices go
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudio::play(const AudioSource& source, const SoundClip& clip) {
    Audio::play(source, clip);  // the trace reads the same as a headless run's
    if (m_device == 0 || !clip.valid()) {
        return;
    }
    ClipLibrary* library = m_engine.find_service<ClipLibrary>();
    std::shared_ptr<const std::vector<float>> samples =
        library ? library->find(clip.name) : nullptr;
    if (!samples || samples->empty()) {
        // insert() reports whether the name is new, so a missing clip is logged once and not on
        // each play.
        if (m_unknown_logged.insert(clip.name).second) {
            log::warn("audio: no clip named \"{}\"; register it in the ClipLibrary", clip.name);
        }
        return;
    }
    const float volume =
        std::isfinite(source.volume) ? std::clamp(source.volume, 0.0f, 1.0f) : 0.0f;
    // A NaN would pass through clamp and spoil the whole mix, so it counts as silence.
    const auto unit = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
    const float master = unit(master_volume) * unit(effects_volume);
    SDL_LockAudioDevice(m_device);
    // A free voice, or the one that has played longest.
    Voice* voice = &m_voices[0];
    for (Voice& v : m_voices) {
        if (!v.samples) {
            voice = &v;
            break;
        }
        // A lower start number means an older voice. With all eight busy on numbers 5 to 12, the
        // voice holding 5 is replaced.
        if (v.started < voice->started) {
            voice = &v;
        }
    }
    voice->samples = std::move(samples);
    voice->position = 0;
    voice->gain = volume * master;
    voice->started = ++m_started;
    SDL_UnlockAudioDevice(m_device);
}

float SdlAudio::loop_gain(Loop loop) const {
    const auto unit = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
    return unit(master_volume) * unit(loop == Loop::music ? music_volume : effects_volume);
}

// Asking for the clip that is already looping keeps its position and only refreshes the gain. An
// invalid or unknown clip leaves null samples, which stops the loop.
void SdlAudio::play_loop(Engine& engine, Loop loop, const SoundClip& clip) {
    Audio::play_loop(engine, loop, clip);
    if (m_device == 0) {
        return;
    }
    ClipLibrary* library = m_engine.find_service<ClipLibrary>();
    std::shared_ptr<const std::vector<float>> samples =
        clip.valid() && library ? library->find(clip.name) : nullptr;
    // mix() reads a loop's sample before checking the length, so an empty clip must not get that
    // far.
    if (samples && samples->empty()) {
        samples.reset();
    }
    SDL_LockAudioDevice(m_device);
    Voice& v = m_loops[std::size_t(loop)];
    if (v.samples != samples) {
        v.samples = std::move(samples);
        v.position = 0;
    }
    v.gain = loop_gain(loop);
    SDL_UnlockAudioDevice(m_device);
}

// Only the loops follow a volume change; one-shot sounds keep the gain they started with.
void SdlAudio::volumes_changed() {
    if (m_device == 0) {
        return;
    }
    SDL_LockAudioDevice(m_device);
    m_loops[0].gain = loop_gain(Loop::ambience);
    m_loops[1].gain = loop_gain(Loop::music);
    SDL_UnlockAudioDevice(m_device);
}

void SdlAudio::callback(void* self, unsigned char* stream, int bytes) {
    static_cast<SdlAudio*>(self)->mix(reinterpret_cast<float*>(stream), bytes / int(sizeof(float)));
}

void SdlAudio::mix(float* out, int frames) {
    std::fill(out, out + frames, 0.0f);
    for (Voice& v : m_voices) {
        if (!v.samples) {
            continue;
        }
        const std::vector<float>& s = *v.samples;
        // Cannot wrap below zero, since a voice is released as soon as its position reaches the
        // end.
        const std::size_t n = std::min(std::size_t(frames), s.size() - v.position);
        for (std::size_t i = 0; i < n; ++i) {
            out[i] += s[v.position + i] * v.gain;
        }
        v.position += n;
        if (v.position >= s.size()) {
            v.samples.reset();  // freed on the device thread only if the library dropped it too
        }
    }
    for (Voice& v : m_loops) {
        if (!v.samples) {
            continue;
        }
        const std::vector<float>& s = *v.samples;
        for (int i = 0; i < frames; ++i) {
            out[i] += s[v.position] * v.gain;
            v.position = v.position + 1 < s.size() ? v.position + 1 : 0;
        }
    }
    // Several loud voices at once: bend softly instead of wrapping.
    for (int i = 0; i < frames; ++i) {
        // Up to 0.8 the signal is untouched; above that tanh squeezes it towards 1. The curve
        // leaves 0.8 with slope 0.2 * 5 = 1, so there is no kink. A sum of 1.0 becomes about 0.95.
        const float x = out[i];
        out[i] = std::abs(x) <= 0.8f
                     ? x
                     : std::copysign(0.8f + 0.2f * std::tanh((std::abs(x) - 0.8f) * 5.0f), x);
    }
}

}  // namespace fintide
