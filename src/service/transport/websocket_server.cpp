#include "service/transport/websocket_server.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <optional>
#include <unordered_map>
#include <vector>

#include <utility>  // Boost 1.74's asio misses it under C++20

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "service/protocol/limits.h"
#include "service/transport/address_guard.h"
#include "service/transport/web_files.h"

namespace fintide::net {

// Outside the anonymous namespace: the host's Impl, which has external linkage, holds them.
class WebSession;

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;
using Request = http::request<http::empty_body>;

constexpr std::string_view websocket_path = "/ws";
// Connections beyond the sessions: file requests, and room for the server to say "full".
constexpr std::size_t spare_connections = 64;

std::chrono::milliseconds ms(std::int64_t value) {
    return std::chrono::milliseconds(value);
}

// As ENet keys an address (IPv4 as it sits in sin_addr), so that one address's ENet and
// WebSocket connections share its limits.
PeerAddress address_key(const asio::ip::address& address) {
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        return address_key(asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()));
    }
    if (address.is_v4()) {
        const auto bytes = address.to_v4().to_bytes();
        std::uint32_t key = 0;
        std::memcpy(&key, bytes.data(), 4);
        return key;
    }
    // IPv6: the /64 a host is usually given, kept apart from every IPv4 key.
    const auto bytes = address.to_v6().to_bytes();
    std::uint64_t key = 0;
    std::memcpy(&key, bytes.data(), 8);
    return key | (std::uint64_t{1} << 63) | 1;
}

// A coding named in Accept-Encoding; weights are not read (no browser refuses gzip or br
// with q=0).
bool accepts_encoding(std::string_view header, std::string_view coding) {
    for (std::size_t at = header.find(coding); at != std::string_view::npos;
         at = header.find(coding, at + 1)) {
        const bool starts = at == 0 || header[at - 1] == ' ' || header[at - 1] == ',';
        const std::size_t end = at + coding.size();
        if (starts && (end == header.size() ||
                       std::string_view(", ;").find(header[end]) != std::string_view::npos)) {
            return true;
        }
    }
    return false;
}

}  // namespace

struct WebSocketServerHost::Impl {
    asio::io_context io{1};  // first: destroyed last, after every connection it holds
    tcp::acceptor acceptor{io};
    asio::steady_timer accept_retry{io};
    std::optional<asio::posix::stream_descriptor> watched;
    bool watch_armed = false;
    WebHostOptions options;
    std::size_t max_connections = 0;
    AddressGuard guard;
    WebTransportStats stats;
    std::unordered_map<PeerId, std::shared_ptr<WebSession>> peers;
    std::vector<PeerId> lost;  // closed under the server: told at the end of the pass
    // Every TCP connection holds a copy; its count is the connections open.
    std::shared_ptr<char> connection_token = std::make_shared<char>();
    PeerId next_peer = 1;
    HostedServer* server = nullptr;  // while service() runs
    std::int64_t now_ms = 0;
    std::int64_t next_sweep_ms = 0;

    void accept();
    void on_accept(const beast::error_code& ec, tcp::socket socket);
    void arm_watch();
    std::size_t open_connections() const {
        return static_cast<std::size_t>(connection_token.use_count() - 1);
    }
    PeerId add(std::shared_ptr<WebSession> session);
    // The session ended without the server asking: it hears so at the end of this pass.
    void connection_lost(PeerId id);
};

// One WebSocket client, from its accepted handshake to its close.
class WebSession : public std::enable_shared_from_this<WebSession> {
public:
    WebSession(WebSocketServerHost::Impl& host, beast::tcp_stream stream, PeerAddress address,
               std::shared_ptr<char> token)
        : m_host(host), m_ws(std::move(stream)), m_address(address), m_token(std::move(token)) {}

    void start(Request request) {
        beast::get_lowest_layer(m_ws).expires_never();  // the stream's own timeouts take over
        websocket::stream_base::timeout timeout;
        timeout.handshake_timeout = ms(m_host.options.request_timeout_ms);
        timeout.idle_timeout = ms(m_host.options.idle_timeout_ms);
        timeout.keep_alive_pings = true;
        m_ws.set_option(timeout);
        // Bigger messages close the connection before they are buffered; smaller ones over the
        // server's own limit reach it, so that the client is told why (as over ENet).
        m_ws.read_message_max(transport_packet_bytes);
        m_ws.binary(true);
        m_ws.async_accept(
            request, [self = shared_from_this()](beast::error_code ec) { self->on_accept(ec); });
    }

    void send(const Bytes& bytes, Channel channel) {
        if (m_closing) {
            return;
        }
        if (channel == Channel::unreliable && m_queued > m_host.options.unreliable_queue_bytes) {
            ++m_host.stats.unreliable_dropped;
            return;
        }
        if (m_queued + bytes->size() > m_host.options.send_queue_bytes) {
            ++m_host.stats.slow_closed;
            m_host.connection_lost(m_id);
            close_now();
            return;
        }
        m_queue.push_back(bytes);
        m_queued += bytes->size();
        if (!m_writing) {
            write_next();
        }
    }

    // The server closes it: what is queued leaves first, then the closing handshake.
    void finish() {
        m_closing = true;
        if (!m_writing) {
            close_handshake();
        }
    }

    void close_now() {
        m_closing = true;
        beast::error_code ignored;
        beast::get_lowest_layer(m_ws).socket().close(ignored);
    }

private:
    void on_accept(const beast::error_code& ec) {
        if (ec) {
            if (ec == beast::error::timeout) {
                ++m_host.stats.half_open_expired;
            }
            return;  // the last reference goes with this handler
        }
        m_id = m_host.add(shared_from_this());
        m_host.server->peer_connected(m_id, m_host.now_ms, m_address);
        read();
    }

    void read() {
        m_ws.async_read(m_in, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            self->on_read(ec);
        });
    }

    void on_read(const beast::error_code& ec) {
        if (ec) {
            if (ec == websocket::error::message_too_big) {
                ++m_host.stats.oversized;
            }
            m_host.connection_lost(m_id);
            close_now();
            return;
        }
        if (m_closing) {
            m_in.clear();  // the server is done with it; reading on completes the close
            read();
            return;
        }
        if (!m_host.guard.allow_datagram(m_address, m_host.now_ms)) {
            ++m_host.stats.flood_closed;
            m_host.connection_lost(m_id);
            close_now();
            return;
        }
        const auto data = m_in.cdata();
        m_host.server->peer_received(
            m_id, Channel::reliable,
            std::span(static_cast<const std::uint8_t*>(data.data()), data.size()), m_host.now_ms);
        m_in.clear();
        read();
    }

    void write_next() {
        m_writing = true;
        const Bytes& front = m_queue.front();
        m_ws.async_write(
            asio::buffer(*front),
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_write(ec); });
    }

    void on_write(const beast::error_code& ec) {
        m_writing = false;
        if (ec) {
            m_host.connection_lost(m_id);
            close_now();
            return;
        }
        m_queued -= m_queue.front()->size();
        m_queue.pop_front();
        if (!m_queue.empty()) {
            write_next();
        } else if (m_closing) {
            close_handshake();
        }
    }

    void close_handshake() {
        if (!beast::get_lowest_layer(m_ws).socket().is_open() || !m_ws.is_open()) {
            return;
        }
        m_ws.async_close(websocket::close_code::normal,
                         [self = shared_from_this()](beast::error_code) { self->close_now(); });
    }

    WebSocketServerHost::Impl& m_host;
    websocket::stream<beast::tcp_stream> m_ws;
    PeerAddress m_address;
    std::shared_ptr<char> m_token;
    PeerId m_id = 0;
    beast::flat_buffer m_in;
    std::deque<Bytes> m_queue;
    std::size_t m_queued = 0;
    bool m_writing = false;
    bool m_closing = false;
};

namespace {

// A TCP connection before it is a WebSocket: file requests, then perhaps the upgrade.
class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
public:
    HttpConnection(WebSocketServerHost::Impl& host, tcp::socket socket, PeerAddress address)
        : m_host(host),
          m_stream(std::move(socket)),
          m_address(address),
          m_token(host.connection_token) {}

    void start() { read(true); }

private:
    void read(bool first) {
        m_first = first;
        m_parser.emplace();
        m_parser->header_limit(8 * 1024);
        m_stream.expires_after(ms(m_host.options.request_timeout_ms));
        http::async_read(
            m_stream, m_buffer, *m_parser,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_read(ec); });
    }

    void on_read(const beast::error_code& ec) {
        if (ec) {
            if (ec == beast::error::timeout && m_first) {
                ++m_host.stats.half_open_expired;
            }
            close();
            return;
        }
        if (!m_host.guard.allow_datagram(m_address, m_host.now_ms)) {
            ++m_host.stats.flood_closed;
            close();
            return;
        }
        Request& request = m_parser->get();
        const std::string_view target = request.target();
        const std::string_view path = target.substr(0, target.find('?'));
        if (websocket::is_upgrade(request) && path == websocket_path) {
            auto session = std::make_shared<WebSession>(m_host, std::move(m_stream), m_address,
                                                        std::move(m_token));
            session->start(m_parser->release());
            return;
        }
        ++m_host.stats.http_requests;
        serve(request);
    }

    void serve(const Request& request) {
        if (request.method() != http::verb::get && request.method() != http::verb::head) {
            return refuse(request, http::status::method_not_allowed, "GET or HEAD only\n");
        }
        if (websocket::is_upgrade(request)) {
            return refuse(request, http::status::not_found, "WebSocket clients connect to /ws\n");
        }
        const auto file = resolve_web_path(m_host.options.root, request.target());
        if (!file) {
            return refuse(request, http::status::forbidden, "not a file of this server\n");
        }
        std::error_code fs_error;
        if (m_host.options.root.empty() || !std::filesystem::is_regular_file(*file, fs_error)) {
            return refuse(request, http::status::not_found, "no such file\n");
        }
        // A precompressed twin is the same file, smaller on the wire.
        std::filesystem::path sent = *file;
        std::string_view encoding;
        const std::string_view accepted = request[http::field::accept_encoding];
        for (const std::string_view coding : {std::string_view("br"), std::string_view("gzip")}) {
            auto twin = *file;
            twin += coding == "br" ? ".br" : ".gz";
            if (accepts_encoding(accepted, coding) &&
                std::filesystem::is_regular_file(twin, fs_error)) {
                sent = twin;
                encoding = coding;
                break;
            }
        }
        http::file_body::value_type body;
        beast::error_code ec;
        body.open(sent.c_str(), beast::file_mode::scan, ec);
        if (ec) {
            return refuse(request, http::status::not_found, "no such file\n");
        }
        auto response = std::make_shared<http::response<http::file_body>>();
        response->result(http::status::ok);
        response->version(request.version());
        response->set(http::field::content_type, web_content_type(*file));
        response->set(http::field::cache_control, "no-cache");
        response->set(http::field::vary, "Accept-Encoding");
        response->set("X-Content-Type-Options", "nosniff");
        if (!encoding.empty()) {
            response->set(http::field::content_encoding, encoding);
        }
        response->keep_alive(request.keep_alive());
        response->content_length(body.size());
        if (request.method() == http::verb::get) {
            response->body() = std::move(body);
            write(response, request.keep_alive());
        } else {
            auto head = std::make_shared<http::response<http::empty_body>>(response->base());
            write(head, request.keep_alive());
        }
    }

    void refuse(const Request& request, http::status status, std::string_view text) {
        ++m_host.stats.http_refused;
        auto response =
            std::make_shared<http::response<http::string_body>>(status, request.version());
        response->set(http::field::content_type, "text/plain; charset=utf-8");
        response->keep_alive(request.keep_alive());
        if (request.method() != http::verb::head) {
            response->body() = std::string(text);
        }
        response->prepare_payload();
        write(response, request.keep_alive());
    }

    template <class Response>
    void write(const std::shared_ptr<Response>& response, bool keep_alive) {
        m_stream.expires_after(ms(m_host.options.request_timeout_ms + 120'000));
        http::async_write(
            m_stream, *response,
            [self = shared_from_this(), response, keep_alive](beast::error_code ec, std::size_t) {
                if (ec || !keep_alive) {
                    self->close();
                } else {
                    self->read(false);
                }
            });
    }

    void close() {
        beast::error_code ignored;
        m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        m_stream.close();
    }

    WebSocketServerHost::Impl& m_host;
    beast::tcp_stream m_stream;
    PeerAddress m_address;
    std::shared_ptr<char> m_token;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::empty_body>> m_parser;
    bool m_first = true;
};

}  // namespace

void WebSocketServerHost::Impl::accept() {
    acceptor.async_accept(
        [this](beast::error_code ec, tcp::socket socket) { on_accept(ec, std::move(socket)); });
}

void WebSocketServerHost::Impl::on_accept(const beast::error_code& ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted) {
        return;
    }
    if (ec) {
        // Out of descriptors, say: try again shortly rather than spin on the failure.
        accept_retry.expires_after(ms(50));
        accept_retry.async_wait([this](beast::error_code wait_ec) {
            if (!wait_ec) {
                accept();
            }
        });
        return;
    }
    accept();
    beast::error_code endpoint_ec;
    const auto remote = socket.remote_endpoint(endpoint_ec);
    if (endpoint_ec) {
        return;
    }
    const PeerAddress address = address_key(remote.address());
    if (open_connections() >= max_connections || !guard.allow_connect(address, now_ms)) {
        ++stats.connects_refused;
        return;  // the socket closes as it goes
    }
    socket.set_option(tcp::no_delay(true), endpoint_ec);
    std::make_shared<HttpConnection>(*this, std::move(socket), address)->start();
}

void WebSocketServerHost::Impl::arm_watch() {
    if (!watched || watch_armed) {
        return;
    }
    watch_armed = true;
    watched->async_wait(asio::posix::descriptor_base::wait_read,
                        [this](beast::error_code) { watch_armed = false; });
}

PeerId WebSocketServerHost::Impl::add(std::shared_ptr<WebSession> session) {
    const PeerId id = web_peer_bit | next_peer++;
    peers.emplace(id, std::move(session));
    ++stats.connections;
    return id;
}

void WebSocketServerHost::Impl::connection_lost(PeerId id) {
    if (id != 0 && peers.erase(id) > 0) {
        lost.push_back(id);
    }
}

WebSocketServerHost::WebSocketServerHost() : m(std::make_unique<Impl>()) {}

WebSocketServerHost::~WebSocketServerHost() = default;

bool WebSocketServerHost::open(const WebHostOptions& options, const HostLimits& limits,
                               std::string& error) {
    m->options = options;
    m->max_connections = limits.max_sessions + spare_connections;
    AddressBudget budget;
    budget.datagrams_per_second = limits.address_datagrams_per_second;
    budget.connects_per_second = limits.address_connects_per_second;
    budget.connect_burst =
        static_cast<std::uint32_t>(std::max<std::size_t>(limits.max_connections_per_address, 1));
    m->guard = AddressGuard(budget);
    beast::error_code ec;
    const auto address = asio::ip::make_address(options.host, ec);
    if (ec) {
        error = "not an address: " + options.host;
        return false;
    }
    const tcp::endpoint endpoint(address, options.port);
    m->acceptor.open(endpoint.protocol(), ec);
    if (!ec) {
        m->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
        m->acceptor.bind(endpoint, ec);
    }
    if (!ec) {
        m->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    }
    if (ec) {
        error = ec.message();
        return false;
    }
    m->accept();
    return true;
}

std::uint16_t WebSocketServerHost::port() const {
    beast::error_code ec;
    const auto endpoint = m->acceptor.local_endpoint(ec);
    return ec ? 0 : endpoint.port();
}

void WebSocketServerHost::watch_readable(int fd) {
    const int copy = ::dup(fd);  // the descriptor object closes its own; the owner keeps fd
    if (copy >= 0) {
        m->watched.emplace(m->io, copy);
    }
}

void WebSocketServerHost::service(HostedServer& server, std::int64_t now_ms, int wait_ms) {
    m->server = &server;
    m->now_ms = now_ms;
    if (m->io.stopped()) {
        m->io.restart();
    }
    m->arm_watch();
    // One handler, or the wait: then everything else that is ready.
    if (wait_ms > 0 && m->io.run_one_for(ms(wait_ms)) > 0) {
        m->io.poll();
    } else if (wait_ms <= 0) {
        m->io.poll();
    }
    // Telling the server may close others (a room's last player): told in the same pass.
    for (std::size_t i = 0; i < m->lost.size(); ++i) {
        server.peer_disconnected(m->lost[i], now_ms);
    }
    m->lost.clear();
    if (now_ms >= m->next_sweep_ms) {
        m->next_sweep_ms = now_ms + 1000;
        m->guard.sweep(now_ms);
    }
    m->stats.open = m->peers.size();
    m->server = nullptr;
}

void WebSocketServerHost::drain(int wait_ms) {
    const auto end = std::chrono::steady_clock::now() + ms(wait_ms);
    m->acceptor.close();
    if (m->io.stopped()) {
        m->io.restart();
    }
    while (m->open_connections() > 0 && std::chrono::steady_clock::now() < end) {
        m->io.run_one_for(ms(10));
    }
    m->stats.open = m->peers.size();
}

void WebSocketServerHost::send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) {
    const auto it = m->peers.find(peer);
    if (it != m->peers.end()) {
        // Copied: the caller's buffer is reused while the write is in flight.
        it->second->send(
            std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end()), channel);
    }
}

void WebSocketServerHost::send_many(std::span<const PeerId> peers, Channel channel,
                                    std::span<const std::uint8_t> bytes) {
    Bytes shared;
    for (PeerId peer : peers) {
        const auto it = m->peers.find(peer);
        if (it == m->peers.end()) {
            continue;
        }
        if (!shared) {
            shared = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
        }
        // send() may close a slow client, which erases it from `peers`: hold it meanwhile.
        const std::shared_ptr<WebSession> session = it->second;
        session->send(shared, channel);
    }
}

void WebSocketServerHost::disconnect(PeerId peer) {
    const auto it = m->peers.find(peer);
    if (it == m->peers.end()) {
        return;
    }
    const std::shared_ptr<WebSession> session = it->second;
    m->peers.erase(it);  // its close is not the server's news
    session->finish();
}

const WebTransportStats& WebSocketServerHost::stats() const {
    return m->stats;
}

}  // namespace fintide::net
