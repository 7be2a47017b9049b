#pragma once

#include <array>
#include <optional>
#include <string>

#include "values/value.h"

namespace fintide {

// The team scores as the master client counts them. Kills by two machines at once would each
// read the same score, so only one machine raises it; the count exists only while this client
// is the master (it then starts from the room's values).
class TeamScoreCount {
public:
    // A new round: both teams at 0.
    void restart() { m_scores = std::array<int, 2>{0, 0}; }
    // The master role moved: a new master counts on from the room's values.
    void forget() { m_scores.reset(); }
    // One point to team 0 or 1; the room's scores are read when the count has none yet. Gives
    // the team's new score.
    int add_point(int team, const ValueTable& room);

private:
    std::optional<std::array<int, 2>> m_scores;
};

// The room key of team 0's or 1's score.
const char* team_score_key(int team);
// Team 0 or 1 of `team_name`, or -1 when it is neither.
int team_index(const std::string& team_name, const std::string& first, const std::string& second);
// The room's two team scores, or nothing until both are there.
std::optional<std::array<int, 2>> room_team_scores(const ValueTable& room);

}  // namespace fintide
