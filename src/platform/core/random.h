#pragma once

#include <cstdint>
#include <random>

namespace fintide {

// The engine's one random generator. Seed it for repeatable runs.
class Random {
public:
    explicit Random(std::uint64_t seed = 1) : m_engine(seed) {}

    void seed(std::uint64_t seed) { m_engine.seed(seed); }
    // A seed from the system's entropy: what a player's run starts from, so that two installs
    // do not draw the same names and numbers.
    static std::uint64_t entropy_seed();

    // An integer in [min, max): max is excluded. Returns min when the range is empty.
    int range_int(int min, int max);
    // A float in [min, max]: both ends are included.
    float range_float(float min, float max);

private:
    std::mt19937_64 m_engine;
};

}  // namespace fintide
