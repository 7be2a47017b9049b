#include "service/transport/browser_websocket_link.h"

#ifdef __EMSCRIPTEN__

#include <emscripten/emscripten.h>
#include <emscripten/websocket.h>

namespace fintide::net {
namespace {

// Unsent bytes above which unreliable messages are dropped: a newer one follows soon.
constexpr unsigned long long unreliable_backlog_bytes = 64 * 1024;

EM_JS(char*, page_websocket_url, (), {
    const scheme = location.protocol == "https:" ? "wss://" : "ws://";
    return stringToNewUTF8(scheme + location.host + "/ws");
});

EM_BOOL opened(int, const EmscriptenWebSocketOpenEvent* event, void* link) {
    static_cast<BrowserWebSocketLink*>(link)->on_open(event->socket);
    return EM_TRUE;
}

EM_BOOL received(int, const EmscriptenWebSocketMessageEvent* event, void* link) {
    static_cast<BrowserWebSocketLink*>(link)->on_message(event->socket, event->data,
                                                         event->numBytes);
    return EM_TRUE;
}

EM_BOOL closed(int, const EmscriptenWebSocketCloseEvent* event, void* link) {
    static_cast<BrowserWebSocketLink*>(link)->on_close(event->socket);
    return EM_TRUE;
}

EM_BOOL failed(int, const EmscriptenWebSocketErrorEvent* event, void* link) {
    static_cast<BrowserWebSocketLink*>(link)->on_close(event->socket);
    return EM_TRUE;
}

}  // namespace

std::string browser_server_url() {
    char* url = page_websocket_url();
    std::string out(url);
    free(url);
    return out;
}

BrowserWebSocketLink::BrowserWebSocketLink(std::string url) : m_url(std::move(url)) {}

BrowserWebSocketLink::~BrowserWebSocketLink() {
    close_socket();
}

void BrowserWebSocketLink::connect() {
    if (m_socket > 0 || !emscripten_websocket_is_supported()) {
        return;
    }
    EmscriptenWebSocketCreateAttributes attributes;
    emscripten_websocket_init_create_attributes(&attributes);
    attributes.url = m_url.c_str();
    attributes.protocols = nullptr;
    const EMSCRIPTEN_WEBSOCKET_T socket = emscripten_websocket_new(&attributes);
    if (socket <= 0) {
        m_events.push_back({LinkEvent::Kind::disconnected, Channel::reliable, {}});
        return;
    }
    m_socket = socket;
    emscripten_websocket_set_onopen_callback(socket, this, opened);
    emscripten_websocket_set_onmessage_callback(socket, this, received);
    emscripten_websocket_set_onclose_callback(socket, this, closed);
    emscripten_websocket_set_onerror_callback(socket, this, failed);
}

void BrowserWebSocketLink::send(Channel channel, std::span<const std::uint8_t> bytes) {
    if (!m_open) {
        return;
    }
    if (channel == Channel::unreliable) {
        unsigned long long backlog = 0;
        emscripten_websocket_get_buffered_amount(m_socket, &backlog);
        if (backlog > unreliable_backlog_bytes) {
            return;
        }
    }
    emscripten_websocket_send_binary(m_socket, const_cast<std::uint8_t*>(bytes.data()),
                                     static_cast<std::uint32_t>(bytes.size()));
}

void BrowserWebSocketLink::disconnect() {
    if (m_socket > 0) {
        emscripten_websocket_close(m_socket, 1000, "bye");
        close_socket();  // what follows is not this link's news
    }
}

bool BrowserWebSocketLink::poll(LinkEvent& out) {
    if (m_events.empty()) {
        return false;
    }
    out = std::move(m_events.front());
    m_events.pop_front();
    return true;
}

bool BrowserWebSocketLink::retarget(const std::string& host, std::uint16_t port) {
    if (m_socket > 0) {
        emscripten_websocket_close(m_socket, 1000, "moving");
        close_socket();
    }
    m_events.clear();
    // scheme://host:port/path, keeping the scheme and the path.
    const std::size_t scheme_end = m_url.find("://");
    const std::string scheme = scheme_end == std::string::npos ? "ws" : m_url.substr(0, scheme_end);
    const std::size_t authority = scheme_end == std::string::npos ? 0 : scheme_end + 3;
    const std::size_t path_at = m_url.find('/', authority);
    const std::string path = path_at == std::string::npos ? "/ws" : m_url.substr(path_at);
    std::string old_host = m_url.substr(authority, path_at - authority);
    if (old_host.starts_with('[')) {
        old_host = old_host.substr(0, old_host.find(']') + 1);
    } else {
        old_host = old_host.substr(0, old_host.rfind(':'));
    }
    const std::string& target = host.empty() ? old_host : host;
    const bool bare_v6 = target.find(':') != std::string::npos && !target.starts_with('[');
    m_url = scheme + "://" + (bare_v6 ? "[" + target + "]" : target) + ":" + std::to_string(port) +
            path;
    return true;
}

void BrowserWebSocketLink::on_open(int socket) {
    if (socket == m_socket) {
        m_open = true;
        m_events.push_back({LinkEvent::Kind::connected, Channel::reliable, {}});
    }
}

void BrowserWebSocketLink::on_message(int socket, const std::uint8_t* data, std::uint32_t size) {
    if (socket == m_socket) {
        m_events.push_back({LinkEvent::Kind::received, Channel::reliable, {data, data + size}});
    }
}

void BrowserWebSocketLink::on_close(int socket) {
    if (socket == m_socket) {
        close_socket();
        m_events.push_back({LinkEvent::Kind::disconnected, Channel::reliable, {}});
    }
}

void BrowserWebSocketLink::close_socket() {
    if (m_socket > 0) {
        emscripten_websocket_delete(m_socket);
    }
    m_socket = 0;
    m_open = false;
}

}  // namespace fintide::net

#endif
