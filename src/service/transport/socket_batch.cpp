#include "service/transport/socket_batch.h"

#include <enet/enet.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

namespace fintide::net {
namespace {

thread_local SocketBatch* t_open = nullptr;

std::size_t total_bytes(const struct iovec* parts, std::size_t count) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < count; ++i) {
        n += parts[i].iov_len;
    }
    return n;
}

// One datagram, one call: what ENet does without a batch.
int send_one(int socket, const sockaddr_in* to, const struct iovec* parts, std::size_t count) {
    msghdr header{};
    if (to) {
        header.msg_name = const_cast<sockaddr_in*>(to);
        header.msg_namelen = sizeof *to;
    }
    header.msg_iov = const_cast<struct iovec*>(parts);
    header.msg_iovlen = count;
    const ssize_t sent = ::sendmsg(socket, &header, MSG_NOSIGNAL);
    if (sent < 0) {
        return errno == EWOULDBLOCK || errno == EAGAIN ? 0 : -1;
    }
    return static_cast<int>(sent);
}

int receive_one(int socket, sockaddr_in* from, struct iovec* parts, std::size_t count) {
    msghdr header{};
    if (from) {
        header.msg_name = from;
        header.msg_namelen = sizeof *from;
    }
    header.msg_iov = parts;
    header.msg_iovlen = count;
    const ssize_t got = ::recvmsg(socket, &header, MSG_NOSIGNAL);
    if (got < 0) {
        return errno == EWOULDBLOCK || errno == EAGAIN ? 0 : -1;
    }
    if (header.msg_flags & MSG_TRUNC) {
        return -1;
    }
    return static_cast<int>(got);
}

// Scatters `size` bytes over `parts`; what does not fit is cut, as the kernel would.
std::size_t scatter(const std::uint8_t* bytes, std::size_t size, const struct iovec* parts,
                    std::size_t count) {
    std::size_t done = 0;
    for (std::size_t i = 0; i < count && done < size; ++i) {
        const std::size_t n = std::min(parts[i].iov_len, size - done);
        std::memcpy(parts[i].iov_base, bytes + done, n);
        done += n;
    }
    return done;
}

sockaddr_in to_sockaddr(const ENetAddress& address) {
    sockaddr_in out{};
    out.sin_family = AF_INET;
    out.sin_port = htons(address.port);
    out.sin_addr.s_addr = address.host;
    return out;
}

}  // namespace

SocketBatch::SocketBatch(int socket)
    : m_socket(socket),
      m_send_bytes(new std::uint8_t[send_slots * send_slot_bytes]),
      m_send_headers(send_slots),
      m_send_parts(send_slots),
      m_send_to(send_slots),
      m_read_bytes(new std::uint8_t[read_slots * datagram_max_bytes]),
      m_read_headers(read_slots),
      m_read_parts(read_slots),
      m_read_from(read_slots) {}

int SocketBatch::queue(const sockaddr_in& to, const struct iovec* parts, std::size_t count) {
    const std::size_t size = total_bytes(parts, count);
    if (size > send_slot_bytes) {
        flush();  // keeps the order of what was queued before it
        return send_one(m_socket, &to, parts, count);
    }
    if (m_send_count == send_slots) {
        flush();
    }
    const std::size_t slot = m_send_count++;
    std::uint8_t* bytes = m_send_bytes.get() + slot * send_slot_bytes;
    for (std::size_t i = 0, at = 0; i < count; at += parts[i].iov_len, ++i) {
        std::memcpy(bytes + at, parts[i].iov_base, parts[i].iov_len);
    }
    m_send_to[slot] = to;
    m_send_parts[slot] = {bytes, size};
    mmsghdr& header = m_send_headers[slot];
    header = {};
    header.msg_hdr.msg_name = &m_send_to[slot];
    header.msg_hdr.msg_namelen = sizeof(sockaddr_in);
    header.msg_hdr.msg_iov = &m_send_parts[slot];
    header.msg_hdr.msg_iovlen = 1;
    return static_cast<int>(size);
}

void SocketBatch::flush() {
    std::size_t done = 0;
    while (done < m_send_count) {
        const int sent = ::sendmmsg(m_socket, m_send_headers.data() + done,
                                    static_cast<unsigned>(m_send_count - done), MSG_NOSIGNAL);
        if (sent > 0) {
            done += static_cast<std::size_t>(sent);
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && (errno == EWOULDBLOCK || errno == EAGAIN)) {
            break;  // the kernel's buffer is full: the rest is lost like any datagram
        } else {
            ++done;  // this one was refused (an address the kernel will not send to)
        }
    }
    m_send_count = 0;
}

int SocketBatch::take(sockaddr_in& from, const struct iovec* parts, std::size_t count) {
    if (m_reads_held || m_takes_left == 0) {
        return nothing_taken();
    }
    while (true) {
        if (m_read_next == m_read_count) {
            m_read_next = m_read_count = 0;
            for (std::size_t i = 0; i < read_slots; ++i) {
                m_read_parts[i] = {m_read_bytes.get() + i * datagram_max_bytes, datagram_max_bytes};
                mmsghdr& header = m_read_headers[i];
                header = {};
                header.msg_hdr.msg_name = &m_read_from[i];
                header.msg_hdr.msg_namelen = sizeof(sockaddr_in);
                header.msg_hdr.msg_iov = &m_read_parts[i];
                header.msg_hdr.msg_iovlen = 1;
            }
            const int got = ::recvmmsg(m_socket, m_read_headers.data(),
                                       static_cast<unsigned>(read_slots), MSG_DONTWAIT, nullptr);
            if (got < 0) {
                return errno == EWOULDBLOCK || errno == EAGAIN || errno == EINTR ? nothing_taken()
                                                                                 : -1;
            }
            if (got == 0) {
                return nothing_taken();
            }
            m_read_count = static_cast<std::size_t>(got);
        }
        const std::size_t slot = m_read_next++;
        const mmsghdr& header = m_read_headers[slot];
        if (header.msg_hdr.msg_flags & MSG_TRUNC) {
            ++m_oversized;
            continue;
        }
        from = m_read_from[slot];
        m_takes_left -= m_takes_left == no_limit ? 0 : 1;
        const std::size_t size =
            scatter(m_read_bytes.get() + slot * datagram_max_bytes, header.msg_len, parts, count);
        return static_cast<int>(size);
    }
}

SocketBatch::Scope::Scope(SocketBatch& batch) : m_batch(batch) {
    t_open = &batch;
}

SocketBatch::Scope::~Scope() {
    t_open = nullptr;
    m_batch.flush();
}

SocketBatch* SocketBatch::active(int socket) {
    return t_open && t_open->m_socket == socket ? t_open : nullptr;
}

}  // namespace fintide::net

// ENet's own socket calls, replaced for every ENet host in this program (the library calls
// them through its symbol table). Without an open batch for the socket they do what ENet's
// do: one datagram per call, 0 when the socket would block, -1 on an error or a datagram
// longer than the buffers.
static_assert(sizeof(ENetBuffer) == sizeof(struct iovec) &&
              offsetof(ENetBuffer, data) == offsetof(struct iovec, iov_base) &&
              offsetof(ENetBuffer, dataLength) == offsetof(struct iovec, iov_len));

int enet_socket_send(ENetSocket socket, const ENetAddress* address, const ENetBuffer* buffers,
                     size_t count) {
    using namespace fintide::net;
    const auto* parts = reinterpret_cast<const struct iovec*>(buffers);
    if (!address) {
        return send_one(socket, nullptr, parts, count);
    }
    const sockaddr_in to = to_sockaddr(*address);
    if (SocketBatch* batch = SocketBatch::active(socket)) {
        return batch->queue(to, parts, count);
    }
    return send_one(socket, &to, parts, count);
}

int enet_socket_receive(ENetSocket socket, ENetAddress* address, ENetBuffer* buffers,
                        size_t count) {
    using namespace fintide::net;
    auto* parts = reinterpret_cast<struct iovec*>(buffers);
    sockaddr_in from{};
    int got = 0;
    if (SocketBatch* batch = SocketBatch::active(socket)) {
        got = batch->take(from, parts, count);
    } else {
        got = receive_one(socket, &from, parts, count);
    }
    if (got > 0 && address) {
        address->host = from.sin_addr.s_addr;
        address->port = ntohs(from.sin_port);
    }
    return got;
}
