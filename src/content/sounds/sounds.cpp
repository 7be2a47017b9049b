// Every clip is built from a few oscillators, filtered noise and envelopes, with a fixed
// noise seed so a clip sounds the same on every run.
#include "content/sounds/sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/audio/clip_library.h"
#include "platform/core/vec_math.h"

namespace fintide {

namespace {

constexpr float kRate = float(ClipLibrary::sample_rate);

class Noise {
public:
    explicit Noise(std::uint32_t seed) : m_state(seed) {}
    float next() {  // white, in [-1, 1]
        m_state = m_state * 1664525u + 1013904223u;
        return float(m_state >> 8) / float(1u << 23) - 1.0f;
    }

private:
    std::uint32_t m_state;
};

// One-pole low-pass: `cutoff` in Hz.
class LowPass {
public:
    explicit LowPass(float cutoff) : m_k(1.0f - std::exp(-kTwoPi * cutoff / kRate)) {}
    float operator()(float x) { return m_y += m_k * (x - m_y); }
    void set_cutoff(float cutoff) { m_k = 1.0f - std::exp(-kTwoPi * cutoff / kRate); }

private:
    float m_k;
    float m_y = 0.0f;
};

std::size_t samples_for(float seconds) {
    return static_cast<std::size_t>(seconds * kRate);
}

// Attack-decay envelope: rises in `attack` seconds, falls exponentially at `decay` per second.
float envelope(float t, float attack, float decay) {
    const float rise = attack > 0.0f ? std::min(t / attack, 1.0f) : 1.0f;
    return rise * std::exp(-decay * std::max(t - attack, 0.0f));
}

// A rush of water and a low growl; `pitch` varies the two attack clips.
ClipLibrary::Samples attack(float pitch, std::uint32_t seed) {
    ClipLibrary::Samples out(samples_for(0.55f));
    Noise noise(seed);
    LowPass rush(900.0f);
    float phase = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / kRate;
        rush.set_cutoff(400.0f + 2400.0f * envelope(t, 0.08f, 6.0f));
        const float whoosh = rush(noise.next()) * envelope(t, 0.06f, 5.0f);
        phase += kTwoPi * pitch * (1.0f + 0.3f * std::exp(-8.0f * t)) / kRate;
        const float growl = (std::sin(phase) + 0.4f * std::sin(phase * 2.03f)) *
                            (0.6f + 0.4f * std::sin(kTwoPi * 28.0f * t)) * envelope(t, 0.02f, 7.0f);
        out[i] = 0.7f * whoosh + 0.35f * growl;
    }
    return out;
}

// A breach: a rising swish that ends in a splash.
ClipLibrary::Samples jump() {
    ClipLibrary::Samples out(samples_for(0.7f));
    Noise noise(17);
    LowPass tone(600.0f);
    float phase = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / kRate;
        tone.set_cutoff(300.0f + 3000.0f * t);
        const float swish = tone(noise.next()) * envelope(t, 0.25f, 3.0f);
        phase += kTwoPi * (220.0f + 500.0f * t) / kRate;
        const float rise = 0.25f * std::sin(phase) * envelope(t, 0.05f, 4.0f);
        const float splash_t = t - 0.45f;
        const float splash =
            splash_t > 0.0f ? noise.next() * envelope(splash_t, 0.005f, 14.0f) : 0.0f;
        out[i] = 0.6f * swish + rise + 0.5f * splash;
    }
    return out;
}

// Teeth: a hard click, a crunch of noise and a low thump.
ClipLibrary::Samples bite() {
    ClipLibrary::Samples out(samples_for(0.3f));
    Noise noise(29);
    LowPass crunch(2500.0f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / kRate;
        const float snap = noise.next() * envelope(t, 0.0005f, 60.0f);
        const float grit = crunch(noise.next()) * envelope(t, 0.004f, 14.0f) *
                           (0.6f + 0.4f * std::sin(kTwoPi * 45.0f * t));
        const float thump =
            std::sin(kTwoPi * (90.0f - 120.0f * t) * t) * envelope(t, 0.003f, 18.0f);
        out[i] = 0.5f * snap + 0.6f * grit + 0.6f * thump;
    }
    return out;
}

// A gulp and a few bubbles.
ClipLibrary::Samples eat() {
    ClipLibrary::Samples out(samples_for(0.6f));
    float phase = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / kRate;
        phase += kTwoPi * (260.0f * std::exp(-3.0f * t) + 70.0f) / kRate;
        float v = 0.6f * std::sin(phase) * envelope(t, 0.01f, 6.0f);
        for (int b = 0; b < 3; ++b) {
            const float bt = t - 0.2f - 0.09f * float(b);
            if (bt > 0.0f) {
                const float f = 500.0f + 180.0f * float(b) + 2500.0f * bt;
                v += 0.25f * std::sin(kTwoPi * f * bt) * envelope(bt, 0.002f, 30.0f);
            }
        }
        out[i] = v;
    }
    return out;
}

// A short, soft tick for menu buttons.
ClipLibrary::Samples click() {
    ClipLibrary::Samples out(samples_for(0.06f));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / kRate;
        out[i] = 0.5f * std::sin(kTwoPi * 1800.0f * t) * envelope(t, 0.001f, 80.0f) +
                 0.3f * std::sin(kTwoPi * 900.0f * t) * envelope(t, 0.001f, 50.0f);
    }
    return out;
}

// Lub-dub: two low thumps, the second softer, for the hunger warning.
ClipLibrary::Samples heartbeat() {
    ClipLibrary::Samples out(samples_for(0.5f));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / kRate;
        float v = 0.0f;
        for (const auto& [start, gain] : {std::pair{0.0f, 0.8f}, std::pair{0.22f, 0.55f}}) {
            const float bt = t - start;
            if (bt > 0.0f) {
                const float f = 55.0f + 40.0f * std::exp(-25.0f * bt);
                v += gain * std::sin(kTwoPi * f * bt) * envelope(bt, 0.008f, 18.0f);
            }
        }
        out[i] = v;
    }
    return out;
}

// Three rising notes for a level-up.
ClipLibrary::Samples level_up() {
    ClipLibrary::Samples out(samples_for(0.75f));
    const float notes[3] = {523.25f, 659.25f, 783.99f};
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / kRate;
        float v = 0.0f;
        for (int n = 0; n < 3; ++n) {
            const float nt = t - 0.12f * float(n);
            if (nt > 0.0f) {
                v += 0.3f *
                     (std::sin(kTwoPi * notes[n] * nt) +
                      0.3f * std::sin(kTwoPi * 2.0f * notes[n] * nt)) *
                     envelope(nt, 0.01f, n == 2 ? 3.5f : 9.0f);
            }
        }
        out[i] = v;
    }
    return out;
}

// The loop's end fades into its start, so it wraps around without a click.
ClipLibrary::Samples seamless(ClipLibrary::Samples long_take, std::size_t fade) {
    const std::size_t n = long_take.size() - fade;
    for (std::size_t i = 0; i < fade; ++i) {
        const float t = float(i) / float(fade);
        long_take[i] = long_take[i] * t + long_take[n + i] * (1.0f - t);
    }
    long_take.resize(n);
    return long_take;
}

// Under water: a slow swell of filtered noise over a low hum, 8 s around.
ClipLibrary::Samples sea_ambience() {
    const std::size_t fade = samples_for(1.0f);
    ClipLibrary::Samples out(samples_for(8.0f) + fade);
    Noise noise(11);
    LowPass deep(260.0f), deeper(90.0f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / kRate;
        const float swell = 0.6f + 0.4f * std::sin(kTwoPi * t / 8.0f);
        const float hum = 0.05f * std::sin(kTwoPi * 55.0f * t) * (0.7f + 0.3f * std::sin(t));
        out[i] = 0.5f * deep(noise.next()) * swell + 0.6f * deeper(noise.next()) + hum;
    }
    return seamless(std::move(out), fade);
}

// A calm 8 s round of four chords (A minor, F, C, G), soft sine pads of our own.
ClipLibrary::Samples sea_music() {
    constexpr float kChords[4][3] = {{220.00f, 261.63f, 329.63f},
                                     {174.61f, 220.00f, 261.63f},
                                     {196.00f, 261.63f, 329.63f},
                                     {196.00f, 246.94f, 293.66f}};
    ClipLibrary::Samples out(samples_for(8.0f));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / kRate;
        const int chord = std::min(3, int(t / 2.0f));
        const float local = t - 2.0f * float(chord);
        // Rises and falls within its two seconds, so chord joins and the loop's end are quiet.
        const float shape = std::sin(3.14159265f * local / 2.0f);
        float v = 0.0f;
        for (float f : kChords[chord]) {
            v += std::sin(kTwoPi * f * t) + 0.25f * std::sin(kTwoPi * 2.0f * f * t);
        }
        out[i] = 0.08f * v * shape * shape;
    }
    return out;
}

}  // namespace

void register_sounds(ClipLibrary& library) {
    library.add("attack1", [] { return attack(110.0f, 3); });
    library.add("attack2", [] { return attack(82.0f, 5); });
    library.add("jump", jump);
    library.add("bite", bite);
    library.add("eat", eat);
    library.add("click", click);
    library.add("heartbeat", heartbeat);
    library.add("levelup", level_up);
    library.add("sea ambience", sea_ambience);
    library.add("sea music", sea_music);
}

}  // namespace fintide
