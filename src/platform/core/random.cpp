/*
 * Draws uniform numbers from one shared engine, so each draw shifts those that follow; an empty
 * range returns min without touching the engine.
 */
#include "platform/core/random.h"

namespace fintide {

std::uint64_t Random::entropy_seed() {
    std::random_device device;
    return (std::uint64_t(device()) << 32) ^ std::uint64_t(device());
}

int Random::range_int(int min, int max) {
    if (max <= min) {
        return min;
    }
    // This distribution includes both bounds, so (0, 3) gives 0, 1 or 2.
    std::uniform_int_distribution<int> dist(min, max - 1);
    return dist(m_engine);
}

float Random::range_float(float min, float max) {
    if (max <= min) {
        return min;
    }
    // uniform_real_distribution is half-open; stepping past max makes max reachable.
    std::uniform_real_distribution<float> dist(min, std::nextafter(max, max + 1.0f));
    float v = dist(m_engine);
    return v > max ? max : v;
}

}  // namespace fintide
