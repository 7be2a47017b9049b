#pragma once

#include <array>
#include <string>

namespace fintide {

class Engine;

// The engine's six quality levels; the game uses 3, 4 and 5.
class QualitySettings {
public:
    static constexpr std::array<const char*, 6> names{"Fastest", "Fast",      "Simple",
                                                      "Good",    "Beautiful", "Fantastic"};
    explicit QualitySettings(Engine& engine) : m_engine(engine) {}
    int level() const { return m_level; }
    void set_level(int level);  // clamped to 0..5; traced

private:
    Engine& m_engine;
    int m_level = 3;
};

}  // namespace fintide
