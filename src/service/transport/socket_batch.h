#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <sys/socket.h>

#include <netinet/in.h>

namespace fintide::net {

// ENet sends and reads one datagram per system call, and on a busy server the calls cost
// more than anything else it does. While a Scope is open on a thread, ENet's socket calls for
// that socket go through this batch instead: sends are queued and leave together (sendmmsg)
// when the scope closes or the queue fills, and reads are taken many at a time (recvmmsg)
// and handed to ENet one by one. Other sockets, and every thread without a scope, get ENet's
// usual one call per datagram. Same thread as the scope's owner.
class SocketBatch {
public:
    static constexpr std::size_t send_slots = 64;
    // ENet's datagrams fit its MTU of 1,392 bytes; a longer one is sent alone.
    static constexpr std::size_t send_slot_bytes = 1500;
    static constexpr std::size_t read_slots = 32;
    // ENet's largest datagram; a longer one is dropped and counted.
    static constexpr std::size_t datagram_max_bytes = 4096;

    explicit SocketBatch(int socket = -1);
    SocketBatch(const SocketBatch&) = delete;
    SocketBatch& operator=(const SocketBatch&) = delete;

    int socket() const { return m_socket; }
    // Datagrams read from the socket that ENet has not taken yet: the socket may look empty
    // while these wait.
    bool reads_waiting() const { return m_read_next < m_read_count; }
    // Datagrams longer than datagram_max_bytes, dropped unread since start.
    std::uint64_t oversized() const { return m_oversized; }

    // Copies out one datagram gathered from `parts` for `to`; the queue leaves when full or
    // at flush(). Returns the bytes taken, as a send would (-1: the socket failed).
    int queue(const sockaddr_in& to, const struct iovec* parts, std::size_t count);
    // Sends all that is queued. A datagram the kernel refuses is lost, as one sent alone
    // would be; ENet resends what must arrive.
    void flush();
    // The next datagram into `parts`, its sender into `from`: its size, 0 when none is
    // waiting, -1 on a socket error.
    int take(sockaddr_in& from, const struct iovec* parts, std::size_t count);
    // While held, take() finds nothing, without asking the kernel: what waits is read later.
    void hold_reads(bool held) { m_reads_held = held; }
    // take() finds nothing once it has taken `count` more datagrams, until the next limit.
    static constexpr std::size_t no_limit = ~std::size_t{0};
    void limit_takes(std::size_t count) { m_takes_left = count; }
    // Called whenever take() finds nothing, where ENet's read of a pass ends.
    void on_empty(void (*hook)(void* context), void* context) {
        m_on_empty = hook;
        m_on_empty_context = context;
    }

    // Routes this thread's ENet calls on the batch's socket through it while open; flushes
    // when closed. Scopes do not nest.
    class Scope {
    public:
        explicit Scope(SocketBatch& batch);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        SocketBatch& m_batch;
    };
    // The batch open on this thread for `socket`, or nullptr.
    static SocketBatch* active(int socket);

private:
    int m_socket;
    // Allocated, not cleared: only the slots a busy pass fills are ever touched.
    std::unique_ptr<std::uint8_t[]> m_send_bytes;  // send_slots × send_slot_bytes
    std::vector<mmsghdr> m_send_headers;
    std::vector<iovec> m_send_parts;
    std::vector<sockaddr_in> m_send_to;
    std::size_t m_send_count = 0;

    std::unique_ptr<std::uint8_t[]> m_read_bytes;  // read_slots × datagram_max_bytes
    std::vector<mmsghdr> m_read_headers;
    std::vector<iovec> m_read_parts;
    std::vector<sockaddr_in> m_read_from;
    std::size_t m_read_count = 0;
    std::size_t m_read_next = 0;
    std::uint64_t m_oversized = 0;
    bool m_reads_held = false;
    std::size_t m_takes_left = no_limit;
    void (*m_on_empty)(void*) = nullptr;
    void* m_on_empty_context = nullptr;
    int nothing_taken() {
        if (m_on_empty) {
            m_on_empty(m_on_empty_context);
        }
        return 0;
    }
};

}  // namespace fintide::net
