#include "match/leader_board.h"

#include <utility>

#include "match/room_properties.h"

namespace fintide {

std::optional<int> kills_of(const NetworkPlayer& p) {
    auto it = p.properties.find(room_key::kKills);
    if (it == p.properties.end()) {
        return std::nullopt;
    }
    return it->second.as_int();
}

std::optional<int> int_property(const NetworkPlayer& p, const char* key) {
    auto it = p.properties.find(key);
    if (it == p.properties.end() || it->second.type() != ValueType::int32) {
        return std::nullopt;
    }
    return it->second.as_int();
}

std::optional<std::string> team_of(const NetworkPlayer& p) {
    auto it = p.properties.find(room_key::kTeamName);
    if (it == p.properties.end() || it->second.type() != ValueType::string) {
        return std::nullopt;
    }
    return it->second.as_string();
}

int kills_difference(const NetworkPlayer& a, const NetworkPlayer& b) {
    const std::optional<int> ka = kills_of(a);
    const std::optional<int> kb = kills_of(b);
    if (!ka || !kb) {
        return 0;
    }
    return *kb - *ka;
}

void sort_by_kills(std::vector<NetworkPlayer>& list) {
    // Insertion sort: "no kills" compares equal to everybody, which is no strict weak order,
    // so std::sort could run off the list; this only ever swaps neighbours.
    for (std::size_t i = 1; i < list.size(); ++i) {
        for (std::size_t j = i; j > 0 && kills_difference(list[j], list[j - 1]) < 0; --j) {
            std::swap(list[j], list[j - 1]);
        }
    }
}

}  // namespace fintide
