#include "service/transport/websocket_client_link.h"

#include <chrono>
#include <deque>
#include <vector>

#include <utility>  // Boost 1.74's asio misses it under C++20

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "service/protocol/limits.h"

namespace fintide::net {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;

constexpr auto connect_timeout = std::chrono::seconds(5);

}  // namespace

struct WebSocketClientLink::Impl {
    // One connection attempt and its life; the link forgets it on retarget or disconnect, and
    // its late callbacks then report nothing.
    struct Connection : std::enable_shared_from_this<Connection> {
        explicit Connection(Impl& link) : owner(link), resolver(link.io), ws(link.io) {}
        Impl& owner;
        tcp::resolver resolver;
        websocket::stream<beast::tcp_stream> ws;
        beast::flat_buffer in;
        std::deque<Bytes> queue;
        bool open = false;
        bool writing = false;
        bool closing = false;

        bool current() const { return owner.current.get() == this; }
        void start(const std::string& host, std::uint16_t port, const std::string& path);
        void connect(const tcp::resolver::results_type& results, std::string authority,
                     std::string path);
        void handshake(const std::string& authority, const std::string& path);
        void failed();
        void read();
        void write_next();
        void close();
    };

    asio::io_context io{1};
    std::string host;
    std::uint16_t port = 0;
    std::string path;
    std::shared_ptr<Connection> current;
    std::deque<LinkEvent> events;
};

void WebSocketClientLink::Impl::Connection::start(const std::string& host, std::uint16_t port,
                                                  const std::string& path) {
    resolver.async_resolve(host, std::to_string(port),
                           [self = shared_from_this(), host, port, path](
                               beast::error_code ec, tcp::resolver::results_type results) {
                               if (ec) {
                                   return self->failed();
                               }
                               self->connect(results, host + ":" + std::to_string(port), path);
                           });
}

void WebSocketClientLink::Impl::Connection::connect(const tcp::resolver::results_type& results,
                                                    std::string authority, std::string path) {
    beast::get_lowest_layer(ws).expires_after(connect_timeout);
    beast::get_lowest_layer(ws).async_connect(
        results,
        [self = shared_from_this(), authority, path](beast::error_code ec, const tcp::endpoint&) {
            if (ec) {
                return self->failed();
            }
            self->handshake(authority, path);
        });
}

void WebSocketClientLink::Impl::Connection::handshake(const std::string& authority,
                                                      const std::string& path) {
    beast::error_code ignored;
    beast::get_lowest_layer(ws).socket().set_option(tcp::no_delay(true), ignored);
    ws.read_message_max(transport_packet_bytes);
    ws.binary(true);
    ws.async_handshake(authority, path, [self = shared_from_this()](beast::error_code ec) {
        if (ec) {
            return self->failed();
        }
        beast::get_lowest_layer(self->ws).expires_never();
        self->ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
        self->open = true;
        if (self->current()) {
            self->owner.events.push_back({LinkEvent::Kind::connected, Channel::reliable, {}});
        }
        self->read();
        if (!self->queue.empty()) {
            self->write_next();
        }
    });
}

void WebSocketClientLink::Impl::Connection::failed() {
    if (current()) {
        owner.events.push_back({LinkEvent::Kind::disconnected, Channel::reliable, {}});
        owner.current.reset();
    }
    beast::error_code ignored;
    beast::get_lowest_layer(ws).socket().close(ignored);
}

void WebSocketClientLink::Impl::Connection::read() {
    ws.async_read(in, [self = shared_from_this()](beast::error_code ec, std::size_t) {
        if (ec) {
            return self->failed();
        }
        if (self->current()) {
            const auto data = self->in.cdata();
            const auto* begin = static_cast<const std::uint8_t*>(data.data());
            self->owner.events.push_back(
                {LinkEvent::Kind::received, Channel::reliable, {begin, begin + data.size()}});
        }
        self->in.clear();
        self->read();
    });
}

void WebSocketClientLink::Impl::Connection::write_next() {
    writing = true;
    ws.async_write(asio::buffer(*queue.front()),
                   [self = shared_from_this()](beast::error_code ec, std::size_t) {
                       self->writing = false;
                       if (ec) {
                           return self->failed();
                       }
                       self->queue.pop_front();
                       if (!self->queue.empty()) {
                           self->write_next();
                       } else if (self->closing) {
                           self->close();
                       }
                   });
}

void WebSocketClientLink::Impl::Connection::close() {
    closing = true;
    if (writing) {
        return;  // after the queue
    }
    if (!open) {
        beast::error_code ignored;
        beast::get_lowest_layer(ws).socket().close(ignored);
        return;
    }
    ws.async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code) {
        beast::error_code ignored;
        beast::get_lowest_layer(self->ws).socket().close(ignored);
    });
}

WebSocketClientLink::WebSocketClientLink(std::string host, std::uint16_t port, std::string path)
    : m(std::make_unique<Impl>()) {
    m->host = std::move(host);
    m->port = port;
    m->path = std::move(path);
}

WebSocketClientLink::~WebSocketClientLink() {
    if (m->current) {
        beast::error_code ignored;
        beast::get_lowest_layer(m->current->ws).socket().close(ignored);
        m->current.reset();
    }
}

void WebSocketClientLink::connect() {
    if (m->current) {
        return;
    }
    m->current = std::make_shared<Impl::Connection>(*m);
    m->current->start(m->host, m->port, m->path);
}

void WebSocketClientLink::send(Channel /*channel*/, std::span<const std::uint8_t> bytes) {
    if (!m->current || m->current->closing) {
        return;
    }
    Impl::Connection& c = *m->current;
    c.queue.push_back(
        std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end()));
    if (c.open && !c.writing) {
        c.write_next();
    }
}

void WebSocketClientLink::disconnect() {
    if (m->current) {
        const auto c = std::move(m->current);  // its events are no longer ours
        c->close();
        m->io.poll();
    }
}

bool WebSocketClientLink::poll(LinkEvent& out) {
    if (m->io.stopped()) {
        m->io.restart();
    }
    m->io.poll();
    if (m->events.empty()) {
        return false;
    }
    out = std::move(m->events.front());
    m->events.pop_front();
    return true;
}

bool WebSocketClientLink::retarget(const std::string& host, std::uint16_t port) {
    if (m->current) {
        beast::error_code ignored;
        beast::get_lowest_layer(m->current->ws).socket().close(ignored);
        m->current.reset();
    }
    m->events.clear();
    if (!host.empty()) {
        m->host = host;
    }
    m->port = port;
    return true;
}

}  // namespace fintide::net
