#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "values/value.h"

namespace fintide {

class Engine;

// One timed input of a scenario file (JSON lines; see the README).
struct ScenarioInput {
    enum class Kind : std::uint8_t {
        key_tap,
        key_down,
        key_up,
        axis,
        axis_clear,
        joystick,
        button,
        pointer,
        gui
    };
    double t = 0.0;  // seconds of run time (unscaled) from the start
    Kind kind = Kind::key_tap;
    std::string name;  // key, axis, object or caption
    float value = 0.0f;
    Vec3 vector{0.0f};
    bool down = false;
    int line = 0;
};

struct ScenarioParse {
    std::vector<ScenarioInput> inputs;  // sorted by time, stable
    std::string error;                  // "FILE:LINE: reason", empty on success
};

ScenarioParse parse_scenario(const std::string& text, const std::string& file_name);
ScenarioParse load_scenario(const std::filesystem::path& file);

// Feeds the inputs that are due at `run_time` into the engine, between two frames.
class ScenarioPlayer {
public:
    explicit ScenarioPlayer(std::vector<ScenarioInput> inputs) : m_inputs(std::move(inputs)) {}
    void feed(Engine& engine, double run_time);
    bool finished() const { return m_next >= m_inputs.size() && m_release.empty(); }

private:
    void apply(Engine& engine, const ScenarioInput& input);

    std::vector<ScenarioInput> m_inputs;
    std::size_t m_next = 0;
    std::vector<std::string> m_release;  // taps released on the following frame
};

}  // namespace fintide
