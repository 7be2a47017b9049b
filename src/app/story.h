#pragma once

#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

namespace fintide {

// Tells a run as a player would: tasks, bites, kills, level-ups, adverts, starvation.
// Fed with trace lines.
class Story {
public:
    explicit Story(std::ostream& out) : m_out(out) {}
    void on_event(const nlohmann::json& line);

    int bites() const { return m_bites; }
    int kills() const { return m_kills; }
    int level_ups() const { return m_level_ups; }

private:
    void say(double t, const std::string& text);

    std::ostream& m_out;
    std::string m_last_bitten;
    std::string m_level_text;
    unsigned long long m_last_frame = 0;
    int m_bites = 0;
    int m_kills = 0;
    int m_level_ups = 0;
};

}  // namespace fintide
