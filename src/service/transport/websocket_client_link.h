#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "service/transport/link.h"

namespace fintide::net {

// A native client's WebSocket connection to fintide-server's web port (ws://HOST:PORT/ws):
// what tools and tests use to be a browser player. Like the ENet link, it does its work in
// poll() and never blocks.
class WebSocketClientLink final : public ClientLink {
public:
    WebSocketClientLink(std::string host, std::uint16_t port, std::string path = "/ws");
    ~WebSocketClientLink() override;
    WebSocketClientLink(const WebSocketClientLink&) = delete;
    WebSocketClientLink& operator=(const WebSocketClientLink&) = delete;

    void connect() override;
    void send(Channel channel, std::span<const std::uint8_t> bytes) override;
    void disconnect() override;
    bool poll(LinkEvent& out) override;
    bool retarget(const std::string& host, std::uint16_t port) override;

    struct Impl;

private:
    std::unique_ptr<Impl> m;
};

}  // namespace fintide::net
