#pragma once

#include "platform/network/local_server.h"
#include "service/server/embedded_server.h"

namespace fintide {

// The embedded service on loopback, as the game's network binding starts it.
class EmbeddedLocalServer final : public LocalServer {
public:
    std::uint16_t start() override {
        if (!m_server.running() && !m_server.start()) {
            return 0;
        }
        return m_server.port();
    }
    std::uint16_t port() const override { return m_server.running() ? m_server.port() : 0; }

private:
    net::EmbeddedServer m_server;
};

}  // namespace fintide
