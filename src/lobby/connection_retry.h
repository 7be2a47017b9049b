#pragma once

namespace fintide {

class Engine;
class Network;

// The lobbies' reconnection while the service cannot be reached: a try at once, then one
// every 3 s of game time; a connection of the lobby's version already on its way is left to
// finish.
class ConnectionRetry {
public:
    void step(Engine& engine, Network& network, const char* game_version);
    // Call once connected, so the next loss of connection tries again at once.
    void reset() { m_started = false; }

private:
    double m_counter = 0.0;
    bool m_started = false;
};

}  // namespace fintide
