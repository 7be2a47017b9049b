#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "service/transport/link.h"

namespace fintide::net {

struct WebHostOptions {
    std::string host = "0.0.0.0";
    std::uint16_t port = 0;      // 0: any free one
    std::filesystem::path root;  // the files served; empty: every file request is a 404
    // The first request or the WebSocket handshake must arrive within this; an idle keep-alive
    // connection is closed after it.
    std::int64_t request_timeout_ms = 5000;
    // A client silent this long is dropped; the host pings it at half of it, which browsers
    // answer on their own. Within the 5 s player TTL, as for ENet.
    std::int64_t idle_timeout_ms = 4000;
    // Bytes waiting to be sent to one client: above `unreliable_queue_bytes` unreliable
    // messages are dropped (a newer one follows), above `send_queue_bytes` the client is closed.
    std::size_t send_queue_bytes = 1 << 20;
    std::size_t unreliable_queue_bytes = 64 << 10;
};

// HTTP and WebSocket on one TCP port: GET and HEAD serve the files below `root` (a
// precompressed FILE.br or FILE.gz instead, when the browser takes it), and path /ws takes
// WebSocket clients into the server, one binary message per service message. Driven by its
// server's thread through service(); nothing here runs on a thread of its own.
class WebSocketServerHost final : public ServerLink {
public:
    WebSocketServerHost();
    ~WebSocketServerHost() override;
    WebSocketServerHost(const WebSocketServerHost&) = delete;
    WebSocketServerHost& operator=(const WebSocketServerHost&) = delete;

    // The limits as for ENet: TCP connections at once (file requests included) up to a few
    // more than the sessions, new ones beyond closed unread; per address, connects a second
    // after a burst, and requests plus WebSocket messages a second as datagrams.
    bool open(const WebHostOptions& options, const HostLimits& limits, std::string& error);
    std::uint16_t port() const;
    // Another transport's socket: service() also returns as soon as it has something to read,
    // so one wait serves both transports.
    void watch_readable(int fd);
    // Waits up to `wait_ms` for anything to do, then does all that is ready, feeding `server`
    // with `now_ms`.
    void service(HostedServer& server, std::int64_t now_ms, int wait_ms);
    // After the server closed every client: runs the closing handshakes for up to `wait_ms`.
    void drain(int wait_ms);

    void send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) override;
    // One buffer, shared by all of `peers`' send queues.
    void send_many(std::span<const PeerId> peers, Channel channel,
                   std::span<const std::uint8_t> bytes) override;
    void disconnect(PeerId peer) override;

    // Same thread as service().
    const WebTransportStats& stats() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m;
};

}  // namespace fintide::net
