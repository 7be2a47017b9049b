#include "service/server/embedded_server.h"

#include "service/server/directory.h"
#include "service/server/server.h"
#include "service/transport/enet_transport.h"

namespace fintide::net {

struct EmbeddedServer::State {
    explicit State(ServerConfig config) : server(std::move(config), host, directory) {}
    // Order matters: `server` is built last, from a host and directory that already exist, and
    // destroyed first.
    MemoryDirectory directory;
    EnetServerHost host;
    Server server;
};

EmbeddedServer::EmbeddedServer() = default;

EmbeddedServer::~EmbeddedServer() {
    stop();
}

bool EmbeddedServer::start(ServerConfig config, std::uint16_t port) {
    if (running()) {
        return true;
    }
    auto state = std::make_unique<State>(config);
    if (!state->host.open("127.0.0.1", port, config.host_limits())) {
        return false;
    }
    m_port = state->host.port();
    m_state = std::move(state);
    m_stop = false;
    m_thread = std::thread([this] {
        State& s = *m_state;
        while (!m_stop) {
            s.host.service(s.server, 5);
        }
        s.server.shutdown();
        s.host.flush();
    });
    return true;
}

void EmbeddedServer::stop() {
    if (!running()) {
        return;
    }
    m_stop = true;
    m_thread.join();
    m_state.reset();
}

}  // namespace fintide::net
