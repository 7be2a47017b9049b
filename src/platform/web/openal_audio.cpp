#include "platform/web/openal_audio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/audio/clip_library.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace fintide {

namespace {
float unit(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}
}  // namespace

OpenAlAudio::OpenAlAudio(Engine& engine) : m_engine(engine) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        log::warn("audio: no sound device; the game plays on silently");
        return;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        log::warn("audio: no sound context; the game plays on silently");
        if (context) {
            alcDestroyContext(context);
        }
        alcCloseDevice(device);
        return;
    }
    m_device = device;
    m_context = context;
    alGenSources(kVoices, m_voices.data());
    alGenSources(2, m_loops.data());
    for (unsigned loop : m_loops) {
        alSourcei(loop, AL_LOOPING, AL_TRUE);
    }
    log::info("audio: OpenAL, {} voices", kVoices);
}

OpenAlAudio::~OpenAlAudio() {
    if (!m_context) {
        return;
    }
    alDeleteSources(kVoices, m_voices.data());
    alDeleteSources(2, m_loops.data());
    for (const auto& [name, buffer] : m_buffers) {
        alDeleteBuffers(1, &buffer);
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(m_context));
    alcCloseDevice(static_cast<ALCdevice*>(m_device));
}

unsigned OpenAlAudio::buffer_for(const std::string& name) {
    if (auto it = m_buffers.find(name); it != m_buffers.end()) {
        return it->second;
    }
    ClipLibrary* library = m_engine.find_service<ClipLibrary>();
    std::shared_ptr<const std::vector<float>> samples = library ? library->find(name) : nullptr;
    if (!samples || samples->empty()) {
        if (m_unknown_logged.insert(name).second) {
            log::warn("audio: no clip named \"{}\"; register it in the ClipLibrary", name);
        }
        return 0;
    }
    // 16-bit: what every OpenAL has; the library's samples are already within [-1, 1].
    std::vector<std::int16_t> pcm(samples->size());
    std::transform(samples->begin(), samples->end(), pcm.begin(),
                   [](float s) { return std::int16_t(std::lround(s * 32767.0f)); });
    unsigned buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), ALsizei(pcm.size() * sizeof(std::int16_t)),
                 ClipLibrary::sample_rate);
    m_buffers[name] = buffer;
    return buffer;
}

void OpenAlAudio::play(const AudioSource& source, const SoundClip& clip) {
    Audio::play(source, clip);  // the trace reads the same as a headless run's
    if (!m_context || !clip.valid()) {
        return;
    }
    const unsigned buffer = buffer_for(clip.name);
    if (buffer == 0) {
        return;
    }
    std::size_t voice = 0;
    for (std::size_t i = 0; i < m_voices.size(); ++i) {
        ALint state = AL_STOPPED;
        alGetSourcei(m_voices[i], AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) {
            voice = i;
            break;
        }
        if (m_started[i] < m_started[voice]) {
            voice = i;
        }
    }
    const unsigned s = m_voices[voice];
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, ALint(buffer));
    alSourcef(s, AL_GAIN, unit(source.volume) * unit(master_volume) * unit(effects_volume));
    alSourcePlay(s);
    m_started[voice] = ++m_plays;
}

float OpenAlAudio::loop_gain(Loop loop) const {
    return unit(master_volume) * unit(loop == Loop::music ? music_volume : effects_volume);
}

void OpenAlAudio::play_loop(Engine& engine, Loop loop, const SoundClip& clip) {
    Audio::play_loop(engine, loop, clip);
    if (!m_context) {
        return;
    }
    const std::size_t i = std::size_t(loop);
    const std::string name = clip.valid() ? clip.name : std::string();
    const unsigned s = m_loops[i];
    if (name != m_loop_clips[i]) {
        alSourceStop(s);
        const unsigned buffer = name.empty() ? 0 : buffer_for(name);
        alSourcei(s, AL_BUFFER, ALint(buffer));
        m_loop_clips[i] = buffer ? name : std::string();
        if (buffer) {
            alSourcePlay(s);
        }
    }
    alSourcef(s, AL_GAIN, loop_gain(loop));
}

void OpenAlAudio::volumes_changed() {
    if (!m_context) {
        return;
    }
    alSourcef(m_loops[0], AL_GAIN, loop_gain(Loop::ambience));
    alSourcef(m_loops[1], AL_GAIN, loop_gain(Loop::music));
}

}  // namespace fintide
