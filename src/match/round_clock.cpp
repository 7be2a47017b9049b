#include "match/round_clock.h"

#include <cmath>

#include <fmt/format.h>

namespace fintide {

float round_time_left(int duration, float start, float now) {
    return static_cast<float>(duration) - (now - start);
}

std::string clock_text(float seconds) {
    const float t = std::ceil(seconds);
    const int secs = static_cast<int>(std::floor(std::fmod(t, 60.0f)));
    const int mins = static_cast<int>(std::floor(std::fmod(t / 60.0f, 60.0f)));
    return fmt::format("{:02}:{:02}", mins, secs);
}

std::string round_result(bool team_match, int score1, int score2, const std::string& team1,
                         const std::string& team2, const std::string& leader) {
    if (!team_match) {
        return leader + " is Winner... Restarting";
    }
    if (score1 == score2) {
        return "Draw... Restarting";
    }
    return (score1 > score2 ? team1 : team2) + " Won... Restarting";
}

}  // namespace fintide
