#pragma once

// The browser's WebSocket, for the game built with emscripten; there is nothing of it in a
// native build.
#ifdef __EMSCRIPTEN__

#include <cstdint>
#include <deque>
#include <string>

#include "service/transport/link.h"

namespace fintide::net {

// ws://HOST:PORT/ws of the server that served the page (wss:// when the page came over https).
std::string browser_server_url();

// A connection through the browser's WebSocket object. The browser calls back between frames
// (the game's loop never blocks), and poll() hands on what the callbacks queued. Channels are
// one: WebSocket is reliable and ordered; an unreliable message is dropped instead while the
// browser still holds more than a few kilobytes unsent.
class BrowserWebSocketLink final : public ClientLink {
public:
    explicit BrowserWebSocketLink(std::string url);
    ~BrowserWebSocketLink() override;
    BrowserWebSocketLink(const BrowserWebSocketLink&) = delete;
    BrowserWebSocketLink& operator=(const BrowserWebSocketLink&) = delete;

    void connect() override;
    void send(Channel channel, std::span<const std::uint8_t> bytes) override;
    void disconnect() override;
    bool poll(LinkEvent& out) override;
    // Same scheme and path, at `host` (empty: the same one) and `port`.
    bool retarget(const std::string& host, std::uint16_t port) override;

    // For the browser's callbacks.
    void on_open(int socket);
    void on_message(int socket, const std::uint8_t* data, std::uint32_t size);
    void on_close(int socket);

private:
    void close_socket();
    std::string m_url;
    int m_socket = 0;  // the browser's handle; 0: none
    bool m_open = false;
    std::deque<LinkEvent> m_events;
};

}  // namespace fintide::net

#endif
