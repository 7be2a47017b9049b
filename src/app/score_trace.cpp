#include "app/score_trace.h"

#include <chrono>

#include "match/room_properties.h"
#include "platform/core/engine.h"
#include "platform/network/network.h"

namespace fintide {

void ScoreTrace::step(Engine& engine) {
    Network* network = engine.find_service<Network>();
    if (!engine.trace().enabled() || !network || !network->in_room()) {
        m_scores.clear();
        return;
    }
    for (const NetworkPlayer& p : network->players()) {
        auto it = p.properties.find(room_key::kKills);
        if (it == p.properties.end() || it->second.type() != ValueType::int32) {
            continue;
        }
        const int kills = it->second.as_int();
        auto [seen, fresh] = m_scores.try_emplace(p.ref.actor, kills);
        if (!fresh && seen->second == kills) {
            continue;
        }
        seen->second = kills;
        // Wall time, so that traces of processes on one machine can be laid side by side
        // (the benchmark's score-to-scoreboard delay); game time differs per process.
        const auto wall = std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
        engine.trace().emit("score", {{"actor", p.ref.actor},
                                      {"kills", kills},
                                      {"own", p.is_local},
                                      {"first", fresh},
                                      {"wall_us", wall}});
    }
}

}  // namespace fintide
