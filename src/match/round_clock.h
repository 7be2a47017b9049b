#pragma once

#include <string>

namespace fintide {

// The round clock runs on the service's time, so that every client of a room ends the round
// together.
constexpr double kRoundStartGrace = 0.3;  // seconds after set-up before the clock may end it
constexpr double kResultSeconds = 5.0;    // the result shows this long; then the round restarts

// Seconds left of a round of `duration` seconds that began at server time `start`; 0 or less
// once it is over.
float round_time_left(int duration, float start, float now);
// "mm:ss" of a remaining time, rounded up to whole seconds; minutes wrap at 60.
std::string clock_text(float seconds);
// The line over the screen at the round's end: the winning team or a draw in a team match,
// the leading player otherwise.
std::string round_result(bool team_match, int score1, int score2, const std::string& team1,
                         const std::string& team2, const std::string& leader);

}  // namespace fintide
