#include "lobby/connection_retry.h"

#include "platform/core/engine.h"
#include "platform/network/network.h"

namespace fintide {

void ConnectionRetry::step(Engine& engine, Network& network, const char* game_version) {
    const double now = engine.game_time();
    if (!m_started || now <= 3.0) {
        m_counter = now <= 3.0 ? 0.0 : now - engine.delta_time();
        m_started = now > 3.0;
    }
    while (m_counter < now) {
        m_counter += 3.0;
        network.connect(game_version);  // nothing while this version's connection is on its way
    }
}

}  // namespace fintide
