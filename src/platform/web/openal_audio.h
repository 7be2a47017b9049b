#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "platform/audio/audio.h"

namespace fintide {

class Engine;

// Sound through the browser's audio, by OpenAL: each clip of the ClipLibrary service becomes
// one buffer the first time it plays, and each play takes a free voice (or the one that has
// played longest), as the desktop's mixer does. Without a device it logs once and stays
// silent; plays are still traced.
class OpenAlAudio : public Audio {
public:
    static constexpr int kVoices = 8;

    explicit OpenAlAudio(Engine& engine);
    ~OpenAlAudio() override;
    OpenAlAudio(const OpenAlAudio&) = delete;
    OpenAlAudio& operator=(const OpenAlAudio&) = delete;

    void play(const AudioSource& source, const SoundClip& clip) override;
    void play_loop(Engine& engine, Loop loop, const SoundClip& clip) override;
    void volumes_changed() override;

private:
    unsigned buffer_for(const std::string& name);  // 0 for unknown clips
    float loop_gain(Loop loop) const;

    Engine& m_engine;
    void* m_device = nullptr;
    void* m_context = nullptr;
    std::array<unsigned, kVoices> m_voices{};
    std::array<std::uint64_t, kVoices> m_started{};
    std::uint64_t m_plays = 0;
    std::array<unsigned, 2> m_loops{};  // by Loop
    std::array<std::string, 2> m_loop_clips;
    std::map<std::string, unsigned> m_buffers;
    std::set<std::string> m_unknown_logged;
};

}  // namespace fintide
