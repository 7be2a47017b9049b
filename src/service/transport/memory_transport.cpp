#include "service/transport/memory_transport.h"

#include <algorithm>

namespace fintide::net {

class MemoryNetwork::ClientEnd final : public ClientLink {
public:
    ClientEnd(MemoryNetwork* net, PeerId id, std::uint16_t port, PeerAddress address)
        : m_net(net), m_id(id), m_port(port), m_address(address) {}
    ~ClientEnd() override {
        if (m_net) {
            if (m_open) {
                m_net->post(true, m_port, m_id, Kind::disconnect, Channel::reliable, {}, 0);
            }
            // Packets still in flight to this id then find no client in deliver_due() and are
            // dropped instead of reaching a destroyed object.
            m_net->m_clients.erase(m_id);
        }
    }

    void connect() override {
        if (!m_net || m_open || m_connecting) {
            return;
        }
        // The first connect() uses the id from make_client(). A later one takes the next free
        // number, so packets still addressed to the old id no longer reach this client.
        if (m_used) {
            // A new connection is a new peer, as it is to a real transport; the server may
            // still hold the old one until it notices the drop.
            m_net->m_clients.erase(m_id);
            m_id = m_net->m_next_peer++;
            m_net->m_clients[m_id] = this;
        }
        m_used = true;
        m_connecting = true;
        m_net->post(true, m_port, m_id, Kind::connect, Channel::reliable, {}, 0);
    }
    void send(Channel channel, std::span<const std::uint8_t> bytes) override {
        // Bytes sent before the connect has been answered are dropped, not held back until it is.
        if (m_net && m_open) {
            m_net->post(true, m_port, m_id, Kind::data, channel, bytes, 0);
        }
    }
    void disconnect() override {
        if (m_net && (m_open || m_connecting)) {
            m_net->post(true, m_port, m_id, Kind::disconnect, Channel::reliable, {}, 0);
        }
        // Closing at once means that data still on its way is ignored by arrived(), and that the
        // caller gets no disconnected event for its own goodbye.
        close();
    }
    bool retarget(const std::string& /*host*/, std::uint16_t port) override {
        // Must come before m_port changes: the goodbye takes its port from m_port, and
        // deliver_due() ignores one sent to a port that does not hold this peer.
        disconnect();
        m_port = port;
        m_used = true;  // the next connect() is a new peer
        return true;
    }
    bool poll(LinkEvent& out) override {
        if (m_inbox.empty()) {
            return false;
        }
        out = std::move(m_inbox.front());
        m_inbox.pop_front();
        return true;
    }
    std::int32_t transport_rtt_ms() const override {
        return m_net ? static_cast<std::int32_t>(2 * m_net->m_options.latency_ms) : -1;
    }

    // From the network.
    void arrived(Kind kind, Channel channel, std::vector<std::uint8_t> bytes) {
        // Each case checks the state first, so a late packet changes nothing: a connect answer
        // that arrives after disconnect() does not reopen the link.
        switch (kind) {
            case Kind::connect:
                if (m_connecting) {
                    m_connecting = false;
                    m_open = true;
                    m_inbox.push_back({LinkEvent::Kind::connected, Channel::reliable, {}});
                }
                break;
            case Kind::data:
                if (m_open) {
                    m_inbox.push_back({LinkEvent::Kind::received, channel, std::move(bytes)});
                }
                break;
            case Kind::disconnect:
                if (m_open || m_connecting) {
                    close();
                    m_inbox.push_back({LinkEvent::Kind::disconnected, Channel::reliable, {}});
                }
                break;
        }
    }
    void close() {
        m_open = false;
        m_connecting = false;
    }
    // Called when the network is destroyed first; from then on connect() and send() do nothing and
    // the destructor leaves the network alone.
    void detach() { m_net = nullptr; }
    PeerId id() const { return m_id; }
    std::uint16_t port() const { return m_port; }
    PeerAddress address() const { return m_address; }

private:
    MemoryNetwork* m_net;
    PeerId m_id;
    std::uint16_t m_port;
    PeerAddress m_address;
    bool m_open = false;
    bool m_connecting = false;
    bool m_used = false;
    std::deque<LinkEvent> m_inbox;
};

MemoryNetwork::MemoryNetwork(Options options) : m_options(options), m_random(options.seed) {}

MemoryNetwork::~MemoryNetwork() {
    for (auto& [id, client] : m_clients) {
        client->detach();
    }
}

// Creates the endpoint on first use, so server_link() can be called before there is a server. The
// endpoint stays at one address, which keeps the link reference valid for the server built on it.
MemoryNetwork::Endpoint& MemoryNetwork::endpoint(std::uint16_t port) {
    auto& slot = m_servers[port];
    if (!slot) {
        slot = std::make_unique<Endpoint>(*this);
    }
    return *slot;
}

std::unique_ptr<ClientLink> MemoryNetwork::make_client(std::uint16_t port, PeerAddress address) {
    auto client = std::make_unique<ClientEnd>(this, m_next_peer++, port, address);
    m_clients[client->id()] = client.get();
    return client;
}

void MemoryNetwork::ServerEnd::send(PeerId peer, Channel channel,
                                    std::span<const std::uint8_t> bytes) {
    m_net.post(false, 0, peer, Kind::data, channel, bytes, 0);
}

// With the entry gone, data or a goodbye still on its way from this peer fails the check in
// deliver_due(), so the server hears nothing more from it.
void MemoryNetwork::ServerEnd::disconnect(PeerId peer) {
    // The server forgets the peer now; the client hears after the data already in flight.
    m_net.m_server_sees.erase(peer);
    m_net.post(false, 0, peer, Kind::disconnect, Channel::reliable, {}, 0);
}

// `link` must come from make_client(), as the cast is unchecked. The client is told directly, past
// the queue; the server gets a notice only if it had already seen the connect.
void MemoryNetwork::cut(ClientLink& link, std::int64_t notice_ms) {
    auto& client = static_cast<ClientEnd&>(link);
    const PeerId id = client.id();
    // Everything in flight either way is lost with the connection.
    std::erase_if(m_in_flight, [&](const Packet& p) { return p.peer == id; });
    client.arrived(Kind::disconnect, Channel::reliable, {});
    if (auto it = m_server_sees.find(id); it != m_server_sees.end()) {
        // post() adds the latency back, so the notice falls due exactly notice_ms from now: with
        // latency 50 and notice 5000 the delay is 4950 and the due time m_now + 5000.
        post(true, it->second, id, Kind::disconnect, Channel::reliable, {},
             notice_ms - m_options.latency_ms);
    }
}

void MemoryNetwork::post(bool to_server, std::uint16_t port, PeerId peer, Kind kind,
                         Channel channel, std::span<const std::uint8_t> bytes, std::int64_t delay) {
    // Counted before the checks below, so oversized and lost packets are included.
    if (!to_server && kind == Kind::data) {
        ++m_to_clients;
    }
    if (kind == Kind::data && bytes.size() > m_options.max_packet_bytes) {
        ++m_too_big;
        return;
    }
    // The generator is drawn from only for unreliable data and only when loss is set, so other
    // traffic does not shift the seeded sequence of losses.
    if (kind == Kind::data && channel == Channel::unreliable && m_options.loss > 0.0) {
        std::uniform_real_distribution<double> coin(0.0, 1.0);
        if (coin(m_random) < m_options.loss) {
            ++m_lost;
            return;
        }
    }
    Packet p;
    p.due = m_now + std::max<std::int64_t>(0, m_options.latency_ms + delay);
    // Breaks ties between packets due in the same millisecond, so they arrive in the order they
    // were posted.
    p.order = m_order++;
    p.to_server = to_server;
    p.port = port;
    p.peer = peer;
    p.kind = kind;
    p.channel = channel;
    p.bytes.assign(bytes.begin(), bytes.end());
    // Constant latency keeps the queue sorted when appending, except for cut() notices.
    auto at = std::upper_bound(m_in_flight.begin(), m_in_flight.end(), p,
                               [](const Packet& a, const Packet& b) {
                                   return a.due != b.due ? a.due < b.due : a.order < b.order;
                               });
    m_in_flight.insert(at, std::move(p));
}

void MemoryNetwork::deliver_due() {
    while (!m_in_flight.empty() && m_in_flight.front().due <= m_now) {
        Packet p = std::move(m_in_flight.front());
        m_in_flight.pop_front();
        if (p.to_server) {
            auto at = m_servers.find(p.port);
            HostedServer* server = at == m_servers.end() ? nullptr : at->second->server;
            if (!server) {
                continue;  // nobody listens there: a connect is never answered
            }
            switch (p.kind) {
                case Kind::connect:
                    m_server_sees[p.peer] = p.port;
                    // The handshake's answer: the client learns it is connected, before
                    // anything the server sends it (a refusal, at once, included).
                    post(false, 0, p.peer, Kind::connect, Channel::reliable, {}, 0);
                    server->peer_connected(p.peer, m_now, address_of(p.peer));
                    break;
                case Kind::data:
                    if (auto it = m_server_sees.find(p.peer);
                        it != m_server_sees.end() && it->second == p.port) {
                        server->peer_received(p.peer, p.channel, p.bytes, m_now);
                    }
                    break;
                case Kind::disconnect:
                    if (auto it = m_server_sees.find(p.peer);
                        it != m_server_sees.end() && it->second == p.port) {
                        m_server_sees.erase(it);
                        server->peer_disconnected(p.peer, m_now);
                    }
                    break;
            }
        } else if (auto it = m_clients.find(p.peer); it != m_clients.end()) {
            it->second->arrived(p.kind, p.channel, std::move(p.bytes));
        }
    }
}

PeerAddress MemoryNetwork::address_of(PeerId peer) const {
    auto it = m_clients.find(peer);
    return it == m_clients.end() ? 0 : it->second->address();
}

// Each step delivers before it ticks, so a tick sees the packets of its own millisecond. With
// latency 50, a connect() at time 0 reaches the server at 50 and is answered at the client at 100.
void MemoryNetwork::advance(std::int64_t ms) {
    for (std::int64_t i = 0; i < ms; ++i) {
        ++m_now;
        deliver_due();
        for (auto& [port, end] : m_servers) {
            if (end->server) {
                end->server->tick(m_now);
            }
        }
    }
}

}  // namespace fintide::net
