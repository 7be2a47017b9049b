#pragma once

#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/audio.h"

namespace fintide {

class Engine;

// Sound through the SDL audio device: each play takes a free voice of a small mixer (or the
// oldest one when all are busy) with the ClipLibrary service's samples, at the source's volume
// times master_volume. Without a device it logs once and stays silent; plays are still traced.
class SdlAudio : public Audio {
public:
    static constexpr int kVoices = 8;

    explicit SdlAudio(Engine& engine);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void play(const AudioSource& source, const SoundClip& clip) override;
    void play_loop(Engine& engine, Loop loop, const SoundClip& clip) override;
    void volumes_changed() override;
    bool has_device() const { return m_device != 0; }

private:
    struct Voice {
        std::shared_ptr<const std::vector<float>> samples;  // shared: a replaced clip stays alive
        std::size_t position = 0;
        float gain = 0.0f;
        std::uint64_t started = 0;
    };
    float loop_gain(Loop loop) const;
    static void callback(void* self, unsigned char* stream, int bytes);
    void mix(float* out, int frames);

    Engine& m_engine;
    std::uint32_t m_device = 0;
    // Touched by the device thread: only with the device locked.
    std::array<Voice, kVoices> m_voices;
    std::array<Voice, 2> m_loops;  // by Loop; they wrap around instead of ending
    std::uint64_t m_started = 0;
    std::set<std::string> m_unknown_logged;
};

}  // namespace fintide
