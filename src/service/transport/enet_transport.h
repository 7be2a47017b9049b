#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "service/transport/address_guard.h"
#include "service/transport/link.h"
#include "service/transport/peer_map.h"
#include "service/transport/socket_batch.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;
typedef struct _ENetAddress ENetAddress;
struct _ENetEvent;

namespace fintide::net {

// ENet's library state; safe to call from several threads and many times.
bool enet_ready();

// Peer timeouts. ENet pings a peer it has not heard from for ping_interval_ms (up to a tenth
// more, by connection: see configure_peer) and drops it when that goes unanswered for
// timeout_min_ms to timeout_max_ms, so a vanished client is noticed within about ping +
// timeout (the server host drops a peer silent for ping_interval_ms + timeout_max_ms):
// at most 4 s, within the 5 s player TTL the game asks rooms to keep. ENet's own 500 ms pings
// cost 4 datagrams a second per idle client, these 0.8. Each ping the server sends costs it
// more than anything else about an idle client (the kernel's send path), so the interval is
// long and the timeout short.
struct EnetTimeouts {
    std::uint32_t ping_interval_ms = 2500;
    std::uint32_t timeout_min_ms = 1000;
    std::uint32_t timeout_max_ms = 1500;
};
// A client pings less often than the server, so that the server's pings alone keep an idle
// connection alive: two datagrams per interval, not four when both sides' pings cross. Its
// timeout stays 2 s: a connect the server refused once (its rate limit) or lost gets through
// on ENet's second resend, about 1.5 s after the first try.
inline EnetTimeouts client_timeouts() {
    EnetTimeouts t;
    t.ping_interval_ms = 3500;
    t.timeout_max_ms = 2000;
    return t;
}

// A link's peer, on either side, once connected: `timeouts`, and none of ENet's dropping of
// unreliable packets while a round trip runs above its recent spread. That throttle is for a
// congested path, and it keeps dropping until a faster sample comes, a ping interval later: a
// server busy for a few milliseconds (shards sharing a core, a send tick's pass) cost 5 % of
// the clients' stream writes, and 3 % of the server's own forwards, at 700 to 900 rooms.
// Not before the connect event: ENet's handshake fails unless the other side echoes the
// throttle it was first sent.
void configure_peer(ENetPeer* peer, const EnetTimeouts& timeouts);

// One ENet host holds at most 4,095 peers. Slots beyond the session limit let the server
// answer "server full" itself and leave room for handshakes in flight.
inline constexpr std::size_t enet_max_peers = 4095;
inline constexpr std::size_t enet_spare_peers = 64;
inline constexpr std::size_t max_sessions_per_host = enet_max_peers - enet_spare_peers;

// The server's ENet host: channel 0 reliable ordered, channel 1 unreliable sequenced.
// Every datagram is screened before ENet spends anything on it: stray ones (no connect, no
// connection of ours) and those over their address's budget are dropped and counted, and a
// handshake that does not finish within `config.half_open_timeout_ms` frees its slot.
class EnetServerHost final : public ServerLink {
public:
    EnetServerHost() = default;
    ~EnetServerHost() override;
    // Binds `host` (e.g. "127.0.0.1" or "0.0.0.0") and `port` (0: any free one), with slots
    // for `limits.max_sessions` (at most max_sessions_per_host) and its per-address limits.
    bool open(const std::string& host, std::uint16_t port, const HostLimits& limits,
              EnetTimeouts timeouts = {});
    std::uint16_t port() const { return m_port; }
    // The UDP socket, for a wait shared with another transport; -1 before open().
    int socket_fd() const;
    // The last pass left datagrams to read: the next one should not wait.
    bool more_waiting() const { return m_more_waiting; }
    // Services the socket for up to `wait_ms`, feeding `server` with `now_ms()` times. Each
    // pass costs time per peer it visits (the due blocks of peers), so passes are spaced: when
    // batching, one per phase of the send tick while messages flow and up to 50 ms apart
    // while only ENet's pings and acks do (a quiet host visiting each block every 200 ms);
    // sending at once, not at all and 1 ms.
    void service(HostedServer& server, std::uint32_t wait_ms);
    // service() in its steps, for a thread that services several hosts (EnetHostGroup): when
    // the next pass is due; once awake at `woke_ns`, until when it may wait for a datagram;
    // then the pass, which waits for nothing. On clock_ns().
    std::int64_t next_pass_ns(const HostedServer& server) const;
    std::int64_t read_deadline_ns(const HostedServer& server, std::int64_t woke_ns,
                                  std::uint32_t wait_ms) const;
    void pass(HostedServer& server, std::int64_t woke_ns);
    static std::int64_t clock_ns();
    void flush();

    void send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) override;
    // One packet, counted by reference, for all of `peers`.
    void send_many(std::span<const PeerId> peers, Channel channel,
                   std::span<const std::uint8_t> bytes) override;
    void disconnect(PeerId peer) override;
    // By ENet peer slot, in blocks of neighbours: a pass visits only the blocks it sent to.
    std::uint32_t send_phase(PeerId peer, std::uint32_t phases) const override;

    // Milliseconds since this host opened; the server's clock.
    std::int64_t now_ms() const;
    // Same thread as service().
    const TransportStats& stats() const { return m_stats; }

    // ENet's receive hook; public for the C callback only. True: let ENet have it.
    bool screen(const ENetAddress& from, const std::uint8_t* data, std::size_t size);

private:
    struct Handshake {
        std::uint32_t connect_id = 0;
        std::int64_t since_ms = -1;  // -1: not half-open at the last sweep
    };
    ENetHost* m_host = nullptr;
    std::size_t m_peer_slots = 0;          // ENet's peers allocated
    std::size_t m_peer_range = 0;          // the slots ENet counts (peerCount) when it may see them
    std::unique_ptr<SocketBatch> m_batch;  // on m_host's socket
    std::uint64_t m_oversized_seen = 0;    // of m_batch->oversized(), counted as stray
    std::uint16_t m_port = 0;
    EnetTimeouts m_timeouts;
    PeerMap<ENetPeer*> m_peers;  // the server's; each one's `data` holds its id
    PeerId m_next = 1;
    std::int64_t m_start_ns = 0;
    std::int64_t m_last_pass_ns = 0;
    bool m_last_pass_busy = true;
    bool m_more_waiting = false;        // the last pass stopped reading with datagrams left
    int m_idle_passes = 0;              // passes in a row that saw no message
    std::int64_t m_last_busy_ms = 0;    // the last pass that saw or sent a message
    std::int64_t m_quiet_visit_ms = 0;  // how often a quiet host visits each block
    std::int64_t m_next_silence_check_ms = 0;
    std::int64_t m_next_sweep_ms = 0;
    std::int64_t m_next_guard_sweep_ms = 0;
    std::int64_t m_screen_now_ms = 0;  // the time screen() meters with, set before each read
    std::int64_t m_half_open_ms = 2000;
    AddressGuard m_guard;
    std::vector<Handshake> m_handshakes;  // by peer slot
    bool m_connect_screened = false;      // since the last half-open sweep
    // By peer slot: ENet's lastReceiveTime as of the pass that last read from the peer.
    std::vector<std::uint32_t> m_heard_at;
    // Blocks of peer slots that ENet must visit this pass (something to send or acknowledge);
    // every block is visited at least each full_visit_ms (a quiet host's m_quiet_visit_ms) for
    // its pings, resends and timeouts.
    std::vector<std::uint64_t> m_due_blocks;
    std::vector<ENetPeer*> m_heard;  // peers this pass's reads fed, perhaps owed an ack
    // A share of the blocks each pass, from m_roll_next on, all of them each period.
    std::size_t m_roll_next = 0;
    std::int64_t m_roll_credit = 0;  // block-milliseconds not yet visited for
    std::int64_t m_last_roll_ms = 0;
    bool m_visit_all = true;  // a connect waits: ENet answers it from a slot of its choice
    TransportStats m_stats;
    void drop_silent(HostedServer& server);
    void sweep_half_open(std::int64_t now);
    void fit_peer_range();
    void read_kernel_drops();
    void handle(HostedServer& server, _ENetEvent& event, std::int64_t now);
    void mark_due(const ENetPeer* peer);
    // The acks the peer is owed are all for pings: they can wait for its next visit.
    static bool only_pings_owed(ENetPeer& peer);
    void mark_all_due();
    void mark_rolling_due(std::size_t blocks);
    // ENet's visit of the pass to the peers due: sends, acks, pings, resends, timeouts.
    void visit_peers(HostedServer& server);
    // One ENet send pass over slots [first, last); false when an event cut it short.
    bool visit_slots(HostedServer& server, std::size_t first, std::size_t last);
};

// A client's ENet connection to host:port.
class EnetClientLink final : public ClientLink {
public:
    EnetClientLink(std::string host, std::uint16_t port, EnetTimeouts timeouts = client_timeouts());
    ~EnetClientLink() override;
    void connect() override;
    void send(Channel channel, std::span<const std::uint8_t> bytes) override;
    void disconnect() override;
    bool poll(LinkEvent& out) override;
    bool retarget(const std::string& host, std::uint16_t port) override;
    std::int32_t transport_rtt_ms() const override;

private:
    std::string m_address;
    std::uint16_t m_port;
    EnetTimeouts m_timeouts;
    ENetHost* m_host = nullptr;
    ENetPeer* m_peer = nullptr;
};

}  // namespace fintide::net
