#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/audio.h"

namespace fintide {

class Engine;

// Sound through the browser's audio, by OpenAL: each clip of the ClipLibrary service becomes
// one buffer the first time it plays, and each play takes a free voice (or the one that has
// played longest), as the desktop's mixer does. The device opens when open_device() is called
// (the browser takes a while, and the first frame does not wait for sound); the loops asked
// for and the sounds played before then start as it opens. Without a device it logs once and
// stays silent; plays are still traced.
class OpenAlAudio : public Audio {
public:
    static constexpr int kVoices = 8;

    explicit OpenAlAudio(Engine& engine) : m_engine(engine) {}
    ~OpenAlAudio() override;
    void open_device();  // once; again does nothing
    OpenAlAudio(const OpenAlAudio&) = delete;
    OpenAlAudio& operator=(const OpenAlAudio&) = delete;

    void play(const AudioSource& source, const SoundClip& clip) override;
    void play_loop(Engine& engine, Loop loop, const SoundClip& clip) override;
    void volumes_changed() override;

private:
    unsigned buffer_for(const std::string& name);  // 0 for unknown clips
    float loop_gain(Loop loop) const;
    void start(float volume, const SoundClip& clip);
    void start_loop(Loop loop, const std::string& name);

    Engine& m_engine;
    bool m_opened = false;  // open_device() was called, with or without a device
    // Until then: the plays asked for (oldest first, the voices' worth at most) and the loops.
    std::vector<std::pair<float, SoundClip>> m_early_plays;  // volume, clip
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
