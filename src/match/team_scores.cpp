#include "match/team_scores.h"

#include "match/room_properties.h"

namespace fintide {

int TeamScoreCount::add_point(int team, const ValueTable& room) {
    if (!m_scores) {
        const auto start = [&](const char* key) {
            auto it = room.find(key);
            return it != room.end() && it->second.type() == ValueType::int32 ? it->second.as_int()
                                                                             : 0;
        };
        m_scores = std::array<int, 2>{start(room_key::kTeam1Score), start(room_key::kTeam2Score)};
    }
    return ++(*m_scores)[std::size_t(team)];
}

const char* team_score_key(int team) {
    return team == 0 ? room_key::kTeam1Score : room_key::kTeam2Score;
}

int team_index(const std::string& team_name, const std::string& first, const std::string& second) {
    return team_name == first ? 0 : team_name == second ? 1 : -1;
}

std::optional<std::array<int, 2>> room_team_scores(const ValueTable& room) {
    auto a = room.find(room_key::kTeam1Score);
    auto b = room.find(room_key::kTeam2Score);
    if (a == room.end() || b == room.end()) {
        return std::nullopt;
    }
    const int first = a->second.as_int();
    const int second = b->second.as_int();
    return std::array<int, 2>{first, second};
}

}  // namespace fintide
