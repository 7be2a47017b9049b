#pragma once

#include <cstdint>
#include <map>

namespace fintide {

class Engine;

// Traces each player's score ("Kills") as the room's scoreboard shows it: once when first
// seen, then at each change. Bots and the browser's page write it, so that tests and benchmarks
// can see, from outside, what each player sees.
class ScoreTrace {
public:
    // Call once a frame; does nothing while the trace is off or there is no room.
    void step(Engine& engine);

private:
    std::map<std::int32_t, int> m_scores;  // actor -> "Kills" last seen
};

}  // namespace fintide
