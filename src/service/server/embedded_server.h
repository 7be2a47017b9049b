#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "service/server/server_config.h"
#include "service/server/server_stats.h"

namespace fintide::net {

// The same service the fintide-server program runs, inside the game's process on loopback:
// the default when no server address is set. It runs on its own thread and shares nothing
// with the game but the socket.
class EmbeddedServer {
public:
    EmbeddedServer();
    ~EmbeddedServer();
    EmbeddedServer(const EmbeddedServer&) = delete;
    EmbeddedServer& operator=(const EmbeddedServer&) = delete;

    // Binds 127.0.0.1:`port` (0: a free port) and starts serving; false if it cannot bind.
    bool start(ServerConfig config = {}, std::uint16_t port = 0);
    void stop();
    bool running() const { return m_thread.joinable(); }
    std::uint16_t port() const { return m_port; }

private:
    struct State;
    std::unique_ptr<State> m_state;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::uint16_t m_port = 0;
};

}  // namespace fintide::net
