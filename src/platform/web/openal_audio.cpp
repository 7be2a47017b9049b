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

void OpenAlAudio::open_device() {
    if (m_opened) {
        return;
    }
    m_opened = true;
    const std::vector<std::pair<float, SoundClip>> early = std::move(m_early_plays);
    m_early_plays.clear();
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
    for (const Loop loop : {Loop::ambience, Loop::music}) {
        start_loop(loop, m_loop_clips[std::size_t(loop)]);
    }
    for (const auto& [volume, clip] : early) {
        start(volume, clip);
    }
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
    if (!clip.valid()) {
        return;
    }
    if (!m_opened) {
        if (m_early_plays.size() == std::size_t(kVoices)) {
            m_early_plays.erase(m_early_plays.begin());  // the voices would have cut it off too
        }
        m_early_plays.emplace_back(source.volume, clip);
        return;
    }
    start(source.volume, clip);
}

void OpenAlAudio::start(float volume, const SoundClip& clip) {
    if (!m_context) {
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
    alSourcef(s, AL_GAIN, unit(volume) * unit(master_volume) * unit(effects_volume));
    alSourcePlay(s);
    m_started[voice] = ++m_plays;
}

float OpenAlAudio::loop_gain(Loop loop) const {
    return unit(master_volume) * unit(loop == Loop::music ? music_volume : effects_volume);
}

void OpenAlAudio::play_loop(Engine& engine, Loop loop, const SoundClip& clip) {
    Audio::play_loop(engine, loop, clip);
    const std::string name = clip.valid() ? clip.name : std::string();
    if (!m_context) {
        m_loop_clips[std::size_t(loop)] = name;  // what starts when the device opens
        return;
    }
    if (name != m_loop_clips[std::size_t(loop)]) {
        start_loop(loop, name);
    }
    alSourcef(m_loops[std::size_t(loop)], AL_GAIN, loop_gain(loop));
}

void OpenAlAudio::start_loop(Loop loop, const std::string& name) {
    const std::size_t i = std::size_t(loop);
    const unsigned s = m_loops[i];
    alSourceStop(s);
    const unsigned buffer = name.empty() ? 0 : buffer_for(name);
    alSourcei(s, AL_BUFFER, ALint(buffer));
    m_loop_clips[i] = buffer ? name : std::string();
    alSourcef(s, AL_GAIN, loop_gain(loop));
    if (buffer) {
        alSourcePlay(s);
    }
}

void OpenAlAudio::volumes_changed() {
    if (!m_context) {
        return;
    }
    alSourcef(m_loops[0], AL_GAIN, loop_gain(Loop::ambience));
    alSourcef(m_loops[1], AL_GAIN, loop_gain(Loop::music));
}

}  // namespace fintide
