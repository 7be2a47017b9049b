#include "service/transport/enet_transport.h"

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <enet/enet.h>
#include <linux/sock_diag.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstddef>

#include "service/protocol/limits.h"
#include "service/transport/enet_memory.h"

namespace fintide::net {
namespace {

constexpr std::size_t channel_count = 2;
constexpr int socket_buffer_bytes = 4 << 20;
constexpr enet_uint32 enet_read_batch = 256;  // ENet's datagrams per read, fixed in the library
// A read that ends on its 256th datagram goes on to a send pass over every peer ENet counts,
// which are all of them then (see service()): ours ends one before, on the empty read that
// hides them. Else a burst of pings has all their acks sent at once, out of their phases.
constexpr enet_uint32 reads_per_call = enet_read_batch - 1;
// A pass reads on while connects and disconnects cut ENet's reads short (a rush of connects
// is answered at once) and for a few full reads more (a flood is drained as it comes); then
// the server gets its tick, and a shard sharing the core its turn. A pass that stops with
// more waiting is busy, so the next one follows at once.
constexpr int max_reads_per_pass = 64;
constexpr int max_full_reads_per_pass = 4;
// A quiet host's passes come at most this far apart: the first message after a lull waits no
// longer.
constexpr std::int64_t idle_pass_max_ms = 50;
// Each timeout's disconnect ends ENet's visit of the peers and another one follows; past this
// many, the rest wait for the next pass.
constexpr int max_visits_per_pass = 16;
// A pass visits the blocks of peer slots it has something for; a phase of the send tick owns
// whole blocks, and every block is visited this often whatever it has (ENet pings, resends
// and times out on its visits, and acknowledges what came in the while).
constexpr std::size_t peer_block = 16;
constexpr std::int64_t full_visit_ms = 50;
// A host that has seen no message for quiet_after_ms visits each block only every
// quiet_visit_ms at most: its visits then mostly find nothing to do (a ping due
// here and there), and they cost a cache miss or four per peer, thousands of peers, twenty
// times a second. A ping leaves up to that much later, well inside the timeout (see
// quiet_visit_period).
constexpr std::int64_t quiet_after_ms = 200;
constexpr std::int64_t quiet_visit_ms = 200;

// ENet's receive hook gives no user data: the host being serviced on this thread.
thread_local EnetServerHost* t_screening = nullptr;

int ENET_CALLBACK screen_datagram(ENetHost* host, ENetEvent* /*event*/) {
    if (!t_screening) {
        return 0;
    }
    return t_screening->screen(host->receivedAddress, host->receivedData, host->receivedDataLength)
               ? 0
               : 1;
}

std::int64_t steady_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

ENetPacket* make_packet(Channel channel, std::span<const std::uint8_t> bytes) {
    // Unreliable packets on their own channel are sequenced by ENet: late ones are dropped.
    const enet_uint32 flags = channel == Channel::reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
    return enet_packet_create(bytes.data(), bytes.size(), flags);
}

void apply_timeouts(ENetPeer* peer, const EnetTimeouts& t) {
    enet_peer_ping_interval(peer, t.ping_interval_ms);
    enet_peer_timeout(peer, 0, t.timeout_min_ms, t.timeout_max_ms);
}

}  // namespace

void configure_peer(ENetPeer* peer, const EnetTimeouts& timeouts) {
    apply_timeouts(peer, timeouts);
    // Up to a tenth longer, by connection: peers that connected together would otherwise
    // ping together for as long as they stay, thousands of pings and acks in one pass. Not
    // shorter: each ping costs an idle server more than anything else. And never more than a
    // quarter of the timeout: the server drops a peer silent for longer than the setting plus
    // the timeout, and a long interval's tenth would leave a live peer no time to answer.
    const enet_uint32 spread =
        std::min(timeouts.ping_interval_ms / 10, timeouts.timeout_max_ms / 4);
    if (spread > 0) {
        enet_peer_ping_interval(peer, timeouts.ping_interval_ms + peer->connectID % spread);
    }
    peer->packetThrottleDeceleration = 0;
}

bool enet_ready() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        ENetCallbacks callbacks{};
        callbacks.malloc = [](size_t size) { return enet_pool_alloc(size); };
        callbacks.free = [](void* memory) { enet_pool_free(memory); };
        ok = enet_initialize_with_callbacks(ENET_VERSION, &callbacks) == 0;
        if (ok) {
            std::atexit(enet_deinitialize);
        }
    });
    return ok;
}

// --- server host ---

EnetServerHost::~EnetServerHost() {
    if (m_host) {
        m_host->peerCount = m_peer_slots;  // ENet frees what it counts
        enet_host_flush(m_host);
        enet_host_destroy(m_host);
    }
}

bool EnetServerHost::open(const std::string& host, std::uint16_t port, const HostLimits& limits,
                          EnetTimeouts timeouts) {
    if (!enet_ready()) {
        return false;
    }
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, host.c_str()) != 0 &&
        enet_address_set_host(&address, host.c_str()) != 0) {
        return false;
    }
    address.port = port;
    const std::size_t sessions = std::min(limits.max_sessions, max_sessions_per_host);
    const std::size_t peers = std::min(sessions + enet_spare_peers, enet_max_peers);
    m_host = enet_host_create(&address, peers, channel_count, 0, 0);
    if (!m_host) {
        return false;
    }
    // ENet asks for 256 KiB; thousands of peers overflow that in a burst and the kernel drops
    // what does not fit. The kernel caps this at its own maximum.
    enet_socket_set_option(m_host->socket, ENET_SOCKOPT_RCVBUF, socket_buffer_bytes);
    enet_socket_set_option(m_host->socket, ENET_SOCKOPT_SNDBUF, socket_buffer_bytes);
    m_batch = std::make_unique<SocketBatch>(m_host->socket);
    m_batch->on_empty([](void* self) { static_cast<EnetServerHost*>(self)->m_host->peerCount = 0; },
                      this);
    // Bigger packets are dropped by ENet before they cost us reassembly memory. Smaller ones
    // over the server's own limit arrive, so that their sender is told (the server's rule).
    m_host->maximumPacketSize = transport_packet_bytes;
    // ENet's own cap per address counts handshakes too; a few above the server's lets the
    // server tell the next ones why they are refused.
    if (limits.max_connections_per_address > 0) {
        m_host->duplicatePeers = std::min(limits.max_connections_per_address + 8, peers);
    }
    m_host->intercept = screen_datagram;
    AddressBudget budget;
    budget.datagrams_per_second = limits.address_datagrams_per_second;
    budget.connects_per_second = limits.address_connects_per_second;
    budget.connect_burst =
        static_cast<std::uint32_t>(std::max<std::size_t>(limits.max_connections_per_address, 1));
    m_guard = AddressGuard(budget);
    m_half_open_ms = limits.half_open_timeout_ms;
    m_handshakes.assign(peers, Handshake{});
    m_heard_at.assign(peers, 0);
    m_due_blocks.assign((peers + peer_block * 64 - 1) / (peer_block * 64), 0);
    m_peer_slots = peers;
    fit_peer_range();
    ENetAddress bound{};
    if (enet_socket_get_address(m_host->socket, &bound) == 0) {
        m_port = bound.port;
    } else {
        m_port = port;
    }
    m_timeouts = timeouts;
    // A late ping eats into the timeout's margin for a live peer: at most a fifth of it.
    m_quiet_visit_ms =
        std::clamp<std::int64_t>(timeouts.timeout_min_ms / 5, full_visit_ms, quiet_visit_ms);
    m_start_ns = steady_ns();
    return true;
}

int EnetServerHost::socket_fd() const {
    return m_host ? static_cast<int>(m_host->socket) : -1;
}

std::int64_t EnetServerHost::now_ms() const {
    return (steady_ns() - m_start_ns) / 1'000'000;
}

bool EnetServerHost::screen(const ENetAddress& from, const std::uint8_t* data, std::size_t size) {
    ++m_stats.datagrams_in;
    // ENet's header: a big-endian u16 of flags, session and peer id, then (flagged) the
    // sender's time. What ENet itself would drop, we drop first and count.
    if (size < 2) {
        ++m_stats.stray_datagrams;
        return false;
    }
    const unsigned raw = (static_cast<unsigned>(data[0]) << 8) | data[1];
    const unsigned flags = raw & ENET_PROTOCOL_HEADER_FLAG_MASK;
    const unsigned session =
        (raw & ENET_PROTOCOL_HEADER_SESSION_MASK) >> ENET_PROTOCOL_HEADER_SESSION_SHIFT;
    const unsigned peer_id =
        raw & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
    const std::size_t header = (flags & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME)
                                   ? sizeof(ENetProtocolHeader)
                                   : offsetof(ENetProtocolHeader, sentTime);
    // Nothing here compresses, so ENet drops compressed datagrams unread.
    if (size < header || (flags & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED)) {
        ++m_stats.stray_datagrams;
        return false;
    }
    // ENet sees its peers while it handles a datagram (see service()).
    m_host->peerCount = m_peer_range;
    const PeerAddress address = from.host;
    const std::int64_t now = m_screen_now_ms;
    if (peer_id == ENET_PROTOCOL_MAXIMUM_PEER_ID) {
        // No connection yet: only a connect may open one.
        if (size < header + sizeof(ENetProtocolConnect) ||
            (data[header] & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_CONNECT) {
            ++m_stats.stray_datagrams;
            return false;
        }
        if (!m_guard.allow_datagram(address, now)) {
            ++m_stats.flood_dropped;
            return false;
        }
        if (!m_guard.allow_connect(address, now)) {
            ++m_stats.connects_refused;
            return false;
        }
        if (m_peer_range < m_peer_slots) {
            ++m_peer_range;  // a free slot in range for it, however many come at once
            m_host->peerCount = m_peer_range;
        }
        // ENet answers it from a free slot of its choice on its next visit.
        m_visit_all = true;
        m_connect_screened = true;
        return true;
    }
    if (peer_id >= m_peer_range) {
        ++m_stats.stray_datagrams;
        return false;
    }
    const ENetPeer& peer = m_host->peers[peer_id];
    const bool closed =
        peer.state == ENET_PEER_STATE_DISCONNECTED || peer.state == ENET_PEER_STATE_ZOMBIE;
    const bool elsewhere = (from.host != peer.address.host || from.port != peer.address.port) &&
                           peer.address.host != ENET_HOST_BROADCAST;
    const bool old_session =
        peer.outgoingPeerID < ENET_PROTOCOL_MAXIMUM_PEER_ID && session != peer.incomingSessionID;
    if (closed || elsewhere || old_session) {
        ++m_stats.stray_datagrams;
        return false;
    }
    if (!m_guard.allow_datagram(address, now)) {
        ++m_stats.flood_dropped;
        return false;
    }
    m_heard.push_back(&m_host->peers[peer_id]);
    return true;
}

std::int64_t EnetServerHost::clock_ns() {
    return steady_ns();
}

std::int64_t EnetServerHost::next_pass_ns(const HostedServer& server) const {
    // Datagrams wait in the socket's buffer meanwhile; a pass takes all of them.
    // Sending each message at once promises low latency: then a pass waits for nothing
    // while messages flow and 1 ms when they do not. Batching has a send tick's slack: while
    // messages flow, what a pass reads waits for its peer's phase of the send tick anyway, so
    // one pass per phase reads it in time and visits ENet's peers a fifth as often as passes
    // 1 ms apart. When no message came, the gap doubles with each such pass, up to
    // idle_pass_max_ms, so that on a quiet server one pass takes the acks of many peers'
    // pings, while sparse traffic keeps its passes close.
    if (m_more_waiting) {
        return m_last_pass_ns;
    }
    if (server.sends_at_once()) {
        return m_last_pass_ns + (m_last_pass_busy ? 0 : 1'000'000LL);
    }
    if (m_last_pass_busy) {
        return m_start_ns + server.next_send_ms() * 1'000'000LL;
    }
    return m_last_pass_ns +
           std::min<std::int64_t>(std::int64_t{1} << m_idle_passes, idle_pass_max_ms) * 1'000'000LL;
}

std::int64_t EnetServerHost::read_deadline_ns(const HostedServer& server, std::int64_t woke_ns,
                                              std::uint32_t wait_ms) const {
    // The wait is ours, not ENet's: given a timeout, enet_host_service makes a whole pass for
    // every datagram that arrives within it. It ends in time for the next phase of the send
    // tick.
    if (!m_host || m_batch->reads_waiting()) {
        return woke_ns;
    }
    std::int64_t wait = wait_ms;
    if (!server.sends_at_once()) {
        const std::int64_t send_due_ns = m_start_ns + server.next_send_ms() * 1'000'000LL;
        wait = std::clamp<std::int64_t>((send_due_ns - woke_ns) / 1'000'000LL, 0, wait);
    }
    return woke_ns + wait * 1'000'000LL;
}

void EnetServerHost::service(HostedServer& server, std::uint32_t wait_ms) {
    if (!m_host) {
        return;
    }
    if (const std::int64_t wait = next_pass_ns(server) - steady_ns(); wait > 0) {
        std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
    } else {
        // Shards that share a core take turns pass by pass; without this each keeps the core
        // for the scheduler's whole slice while the other's datagrams wait, milliseconds.
        std::this_thread::yield();
    }
    const std::int64_t woke = steady_ns();
    if (const std::int64_t until = read_deadline_ns(server, woke, wait_ms); until > woke) {
        pollfd fd{m_host->socket, POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>((until - woke) / 1'000'000LL));
    }
    pass(server, woke);
}

void EnetServerHost::pass(HostedServer& server, std::int64_t woke_ns) {
    if (!m_host) {
        return;
    }
    m_last_pass_ns = woke_ns;
    const std::uint64_t sent_before = server.packets_sent();
    bool busy = false;
    // All the socket calls of a pass go in batches; what it reads ahead is taken next pass.
    SocketBatch::Scope batched(*m_batch);
    t_screening = this;
    ENetEvent event;
    // ENet visits every peer it counts twice in each enet_host_service and once more in a
    // flush; with thousands of peers the visits cost more than the datagrams. So ENet counts
    // no peers while it reads, but while it handles a datagram (screen() shows them, the
    // empty read hides them again), and the pass's one visit comes last, after the tick: it
    // sends what the pass queued, ENet's acks, pings and resends, and finds its timeouts.
    // ENet reads at most enet_read_batch datagrams a call, and a connect or disconnect ends
    // its read at once: while either cut it short, the socket may hold more, so read on now.
    // A flood of junk is read (and dropped) at the rate it comes, not a batch per pass.
    // Its bandwidth throttle, due once a second, would see no peers in a read: it runs here.
    enet_host_bandwidth_throttle(m_host);
    int round = 0;
    int full_reads = 0;
    for (; round < max_reads_per_pass; ++round) {
        m_screen_now_ms = now_ms();
        const enet_uint32 before = m_host->totalReceivedPackets;
        m_host->peerCount = 0;
        m_batch->limit_takes(reads_per_call);
        int got = enet_host_service(m_host, &event, 0);
        m_batch->limit_takes(SocketBatch::no_limit);
        m_host->peerCount = m_peer_range;
        const enet_uint32 read = m_host->totalReceivedPackets - before;
        const bool cut_short = got > 0 && (event.type == ENET_EVENT_TYPE_CONNECT ||
                                           event.type == ENET_EVENT_TYPE_DISCONNECT);
        while (got > 0) {
            busy = true;
            handle(server, event, m_screen_now_ms);
            got = enet_host_check_events(m_host, &event);
        }
        if (cut_short) {
            continue;
        }
        if (read < reads_per_call || ++full_reads >= max_full_reads_per_pass) {
            break;
        }
    }
    t_screening = nullptr;
    // What came in may be owed an ack, finish a handshake or a goodbye, or free ENet's window
    // for more of what it holds.
    const bool batching = !server.sends_at_once();
    for (ENetPeer* peer : m_heard) {
        m_heard_at[static_cast<std::size_t>(peer - m_host->peers)] = peer->lastReceiveTime;
        if (peer->state != ENET_PEER_STATE_CONNECTED || !enet_list_empty(&peer->outgoingCommands) ||
            (!enet_list_empty(&peer->acknowledgements) && !(batching && only_pings_owed(*peer)))) {
            mark_due(peer);
        }
    }
    m_heard.clear();
    // More is waiting: no pause before the next pass.
    m_more_waiting = round == max_reads_per_pass || full_reads >= max_full_reads_per_pass ||
                     m_batch->reads_waiting();
    if (const std::uint64_t oversized = m_batch->oversized(); oversized != m_oversized_seen) {
        m_stats.datagrams_in += oversized - m_oversized_seen;
        m_stats.stray_datagrams += oversized - m_oversized_seen;
        m_oversized_seen = oversized;
    }
    busy = busy || m_more_waiting;
    const std::int64_t now = now_ms();
    drop_silent(server);
    if (now >= m_next_sweep_ms) {
        m_next_sweep_ms = now + 100;
        // Only connects open handshakes: with none in flight, nothing to look for.
        if (m_connect_screened || m_stats.half_open > 0) {
            m_connect_screened = false;
            sweep_half_open(now);
        }
        fit_peer_range();
    }
    if (now >= m_next_guard_sweep_ms) {
        m_next_guard_sweep_ms = now + 1000;
        m_guard.sweep(now);
        m_stats.addresses = m_guard.tracked();
        read_kernel_drops();
    }
    server.tick(now);
    busy = busy || server.packets_sent() != sent_before;
    if (busy) {
        m_last_busy_ms = now;
    }
    visit_peers(server);
    m_last_pass_busy = busy;
    if (m_more_waiting || (busy && !server.sends_at_once())) {
        m_idle_passes = 0;
    } else if (!busy && !server.sends_at_once()) {
        m_idle_passes = std::min(m_idle_passes + 1, 6);
    }
}

bool EnetServerHost::only_pings_owed(ENetPeer& peer) {
    for (ENetListIterator it = enet_list_begin(&peer.acknowledgements);
         it != enet_list_end(&peer.acknowledgements); it = enet_list_next(it)) {
        const auto* ack = reinterpret_cast<const ENetAcknowledgement*>(it);
        if ((ack->command.header.command & ENET_PROTOCOL_COMMAND_MASK) !=
            ENET_PROTOCOL_COMMAND_PING) {
            return false;
        }
    }
    return true;
}

void EnetServerHost::mark_due(const ENetPeer* peer) {
    const auto block = static_cast<std::size_t>(peer - m_host->peers) / peer_block;
    m_due_blocks[block / 64] |= std::uint64_t{1} << (block % 64);
}

void EnetServerHost::mark_all_due() {
    std::fill(m_due_blocks.begin(), m_due_blocks.end(), ~std::uint64_t{0});
}

void EnetServerHost::mark_rolling_due(std::size_t blocks) {
    // Every block each period, a share of them each pass: visited all at once, the peers'
    // pings fall due together and stay so, and a pass every 2.5 s sends thousands.
    const std::int64_t now = now_ms();
    const std::int64_t elapsed = now - m_last_roll_ms;
    const std::int64_t period =
        now - m_last_busy_ms >= quiet_after_ms ? m_quiet_visit_ms : full_visit_ms;
    m_last_roll_ms = now;
    if (m_visit_all || elapsed >= period || blocks == 0) {
        m_visit_all = false;
        m_roll_credit = 0;
        mark_all_due();
        return;
    }
    m_roll_credit += elapsed * static_cast<std::int64_t>(blocks);
    const auto count = static_cast<std::size_t>(m_roll_credit / period);
    m_roll_credit -= static_cast<std::int64_t>(count) * period;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t b = (m_roll_next + i) % blocks;
        m_due_blocks[b / 64] |= std::uint64_t{1} << (b % 64);
    }
    m_roll_next = (m_roll_next + count) % blocks;
}

std::uint32_t EnetServerHost::send_phase(PeerId peer, std::uint32_t phases) const {
    ENetPeer* const* to = m_peers.find(peer);
    if (!to || phases == 0) {
        return phases == 0 ? 0 : peer % phases;
    }
    const auto slot = static_cast<std::size_t>(*to - m_host->peers);
    return static_cast<std::uint32_t>((slot / peer_block) % phases);
}

void EnetServerHost::visit_peers(HostedServer& server) {
    // Reads wait for the next pass, so the service's second visit, after its read, counts no
    // peers. ENet visits every peer it counts on each call, a cache miss each, while a pass of
    // a send tick has something for a tenth of them: so it counts only a run of due blocks at
    // a time. A timeout's disconnect ends a visit early: the run is visited again, and what
    // the server says to it marks the blocks it goes to.
    const std::size_t blocks = (m_peer_range + peer_block - 1) / peer_block;
    mark_rolling_due(blocks);
    m_batch->hold_reads(true);
    const auto due = [&](std::size_t b) { return (m_due_blocks[b / 64] >> (b % 64)) & 1u; };
    const auto set_due = [&](std::size_t b, bool on) {
        const std::uint64_t bit = std::uint64_t{1} << (b % 64);
        m_due_blocks[b / 64] = on ? (m_due_blocks[b / 64] | bit) : (m_due_blocks[b / 64] & ~bit);
    };
    int cut_short = 0;
    for (std::size_t block = 0; block < blocks && cut_short < max_visits_per_pass;) {
        if (!due(block)) {
            ++block;
            continue;
        }
        std::size_t end = block;
        for (; end < blocks && due(end); ++end) {
            set_due(end, false);
        }
        if (visit_slots(server, block * peer_block, std::min(end * peer_block, m_peer_range))) {
            block = end;
            continue;
        }
        // Cut short: this run again, and what the events made the server send may lie in
        // blocks already passed.
        ++cut_short;
        for (std::size_t b = block; b < end; ++b) {
            set_due(b, true);
        }
        block = 0;
    }
    m_batch->hold_reads(false);
    // Out of range now: nobody there to visit.
    for (std::size_t b = blocks; b < m_due_blocks.size() * 64; ++b) {
        set_due(b, false);
    }
}

bool EnetServerHost::visit_slots(HostedServer& server, std::size_t first, std::size_t last) {
    ENetPeer* const all = m_host->peers;
    m_host->peers = all + first;
    m_host->peerCount = last - first;
    ENetEvent event;
    const int got = enet_host_service(m_host, &event, 0);
    m_host->peers = all;
    m_host->peerCount = m_peer_range;
    if (got <= 0) {
        return true;
    }
    handle(server, event, now_ms());
    for (int more = enet_host_check_events(m_host, &event); more > 0;
         more = enet_host_check_events(m_host, &event)) {
        handle(server, event, now_ms());
    }
    return false;
}

void EnetServerHost::sweep_half_open(std::int64_t now) {
    // ENet retransmits its handshake answer for up to 30 s to a connect that is never
    // acknowledged, holding a slot all that time; our own limit is much shorter.
    // Every slot in use, handshakes too, lies within the range ENet counts.
    std::uint64_t half_open = 0;
    for (std::size_t i = 0; i < m_peer_range; ++i) {
        ENetPeer& peer = m_host->peers[i];
        Handshake& h = m_handshakes[i];
        if (peer.state != ENET_PEER_STATE_ACKNOWLEDGING_CONNECT &&
            peer.state != ENET_PEER_STATE_CONNECTION_PENDING) {
            h.since_ms = -1;
            continue;
        }
        if (h.since_ms < 0 || h.connect_id != peer.connectID) {
            h = {peer.connectID, now};  // a new handshake in this slot
        } else if (now - h.since_ms >= m_half_open_ms) {
            enet_peer_reset(&peer);
            h.since_ms = -1;
            ++m_stats.half_open_expired;
            continue;
        }
        ++half_open;
    }
    m_stats.half_open = half_open;
}

void EnetServerHost::fit_peer_range() {
    // ENet visits every peer it counts on every pass, and most of a host's 4,095 slots are
    // free: it counts only up to the last slot in use, plus spares. It gives a connect the
    // lowest free slot, so slots in use stay low; screen() widens the range for each connect.
    // Slots beyond the range are free: ENet picks only among those it counts.
    std::size_t used = 0;
    for (std::size_t i = m_peer_range; i > 0; --i) {
        if (m_host->peers[i - 1].state != ENET_PEER_STATE_DISCONNECTED) {
            used = i;
            break;
        }
    }
    m_peer_range = std::min(m_peer_slots, used + enet_spare_peers);
    m_host->peerCount = m_peer_range;
}

void EnetServerHost::read_kernel_drops() {
#ifdef SO_MEMINFO
    std::uint32_t info[SK_MEMINFO_VARS] = {};
    socklen_t size = sizeof info;
    if (::getsockopt(m_host->socket, SOL_SOCKET, SO_MEMINFO, info, &size) == 0 &&
        size >= sizeof(std::uint32_t) * (SK_MEMINFO_DROPS + 1)) {
        m_stats.kernel_drops = info[SK_MEMINFO_DROPS];
    }
#endif
}

void EnetServerHost::handle(HostedServer& server, ENetEvent& event, std::int64_t now) {
    switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT: {
            const PeerId id = m_next++;
            event.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
            configure_peer(event.peer, m_timeouts);
            m_heard_at[static_cast<std::size_t>(event.peer - m_host->peers)] =
                event.peer->lastReceiveTime;
            m_peers[id] = event.peer;
            server.peer_connected(id, now, event.peer->address.host);
            break;
        }
        case ENET_EVENT_TYPE_RECEIVE: {
            const auto id = static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(event.peer->data));
            if (id != 0) {
                const Channel channel =
                    event.channelID == 0 ? Channel::reliable : Channel::unreliable;
                server.peer_received(id, channel,
                                     std::span(event.packet->data, event.packet->dataLength), now);
            }
            enet_packet_destroy(event.packet);
            break;
        }
        case ENET_EVENT_TYPE_DISCONNECT: {
            const auto id = static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(event.peer->data));
            event.peer->data = nullptr;
            if (id != 0 && m_peers.erase(id)) {
                server.peer_disconnected(id, now);
            }
            break;
        }
        case ENET_EVENT_TYPE_NONE:
            break;
    }
}

void EnetServerHost::drop_silent(HostedServer& server) {
    // ENet notices a dead peer only when a retransmission falls due, which its slowly
    // converging round-trip estimate makes 3 to 6 s after the last word: too close to a 5 s
    // player TTL. Silence longer than a ping interval plus the timeout is a drop.
    const std::int64_t now = now_ms();
    if (now < m_next_silence_check_ms) {
        return;
    }
    m_next_silence_check_ms = now + 250;
    const enet_uint32 limit = m_timeouts.ping_interval_ms + m_timeouts.timeout_max_ms;
    const enet_uint32 clock = enet_time_get();
    // A receive stamped after `clock` wraps the difference: ENet's own rule says "none".
    const auto silent = [&](enet_uint32 heard) {
        const enet_uint32 since = clock - heard;
        return since > limit && since < 86'400'000;
    };
    // The peers that carry an id are the server's (m_peers), all within ENet's range. Their
    // last receive times are kept beside them (m_heard_at, never later than ENet's own), so
    // that only the peers that look silent there cost a look at ENet's peer.
    for (std::size_t i = 0; i < m_host->peerCount; ++i) {
        if (!silent(m_heard_at[i])) {
            continue;
        }
        ENetPeer& peer = m_host->peers[i];
        const auto id = static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(peer.data));
        m_heard_at[i] = id == 0 ? clock : peer.lastReceiveTime;
        if (id == 0 || !silent(peer.lastReceiveTime)) {
            continue;
        }
        peer.data = nullptr;
        enet_peer_reset(&peer);
        m_peers.erase(id);
        server.peer_disconnected(id, now);
    }
}

void EnetServerHost::flush() {
    if (m_host) {
        SocketBatch::Scope batched(*m_batch);
        enet_host_flush(m_host);
    }
}

void EnetServerHost::send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) {
    ENetPeer** to = m_peers.find(peer);
    if (!to) {
        return;
    }
    ENetPacket* packet = make_packet(channel, bytes);
    if (enet_peer_send(*to, channel == Channel::reliable ? 0 : 1, packet) != 0) {
        enet_packet_destroy(packet);
        return;
    }
    mark_due(*to);
}

void EnetServerHost::send_many(std::span<const PeerId> peers, Channel channel,
                               std::span<const std::uint8_t> bytes) {
    ENetPacket* packet = nullptr;
    for (PeerId peer : peers) {
        ENetPeer** to = m_peers.find(peer);
        if (!to) {
            continue;
        }
        if (!packet && !(packet = make_packet(channel, bytes))) {
            return;
        }
        if (enet_peer_send(*to, channel == Channel::reliable ? 0 : 1, packet) == 0) {
            mark_due(*to);
        }
    }
    // No peer took it (all gone, or each refused it): nobody else will free it.
    if (packet && packet->referenceCount == 0) {
        enet_packet_destroy(packet);
    }
}

void EnetServerHost::disconnect(PeerId peer) {
    ENetPeer** to = m_peers.find(peer);
    if (!to) {
        return;
    }
    ENetPeer* gone = *to;
    m_peers.erase(peer);
    gone->data = nullptr;  // its disconnect event is not the server's news
    enet_peer_disconnect_later(gone, 0);
    mark_due(gone);
}

// --- client link ---

EnetClientLink::EnetClientLink(std::string host, std::uint16_t port, EnetTimeouts timeouts)
    : m_address(std::move(host)), m_port(port), m_timeouts(timeouts) {}

EnetClientLink::~EnetClientLink() {
    if (m_peer) {
        enet_peer_disconnect_now(m_peer, 0);
    }
    if (m_host) {
        enet_host_destroy(m_host);
    }
}

void EnetClientLink::connect() {
    if (m_peer || !enet_ready()) {
        return;
    }
    if (!m_host) {
        m_host = enet_host_create(nullptr, 1, channel_count, 0, 0);
        if (!m_host) {
            return;
        }
    }
    ENetAddress address{};
    if (enet_address_set_host(&address, m_address.c_str()) != 0) {
        return;
    }
    address.port = m_port;
    m_peer = enet_host_connect(m_host, &address, channel_count, 0);
    if (m_peer) {
        apply_timeouts(m_peer, m_timeouts);  // the handshake's; the rest once connected
    }
}

void EnetClientLink::send(Channel channel, std::span<const std::uint8_t> bytes) {
    if (!m_peer) {
        return;
    }
    ENetPacket* packet = make_packet(channel, bytes);
    if (enet_peer_send(m_peer, channel == Channel::reliable ? 0 : 1, packet) != 0) {
        enet_packet_destroy(packet);
    }
}

void EnetClientLink::disconnect() {
    if (m_peer) {
        enet_peer_disconnect_later(m_peer, 0);
        enet_host_flush(m_host);
        m_peer = nullptr;  // ENet finishes the goodbye on the next service, or never
    }
}

bool EnetClientLink::poll(LinkEvent& out) {
    if (!m_host) {
        return false;
    }
    ENetEvent event;
    while (enet_host_service(m_host, &event, 0) > 0) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                if (event.peer == m_peer) {
                    configure_peer(m_peer, m_timeouts);
                    out = {LinkEvent::Kind::connected, Channel::reliable, {}};
                    return true;
                }
                break;
            case ENET_EVENT_TYPE_RECEIVE: {
                const bool ours = event.peer == m_peer;
                if (ours) {
                    out.kind = LinkEvent::Kind::received;
                    out.channel = event.channelID == 0 ? Channel::reliable : Channel::unreliable;
                    out.data.assign(event.packet->data,
                                    event.packet->data + event.packet->dataLength);
                }
                enet_packet_destroy(event.packet);
                if (ours) {
                    return true;
                }
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT:
                if (event.peer == m_peer) {
                    m_peer = nullptr;
                    out = {LinkEvent::Kind::disconnected, Channel::reliable, {}};
                    return true;
                }
                break;
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    }
    return false;
}

bool EnetClientLink::retarget(const std::string& host, std::uint16_t port) {
    if (m_peer) {
        // The old server hears a disconnect at once (or notices the silence); the peer slot
        // of our one-peer host is free again for the next connect().
        enet_peer_disconnect_now(m_peer, 0);
        m_peer = nullptr;
    }
    if (!host.empty()) {
        m_address = host;
    }
    m_port = port;
    return true;
}

std::int32_t EnetClientLink::transport_rtt_ms() const {
    return m_peer ? static_cast<std::int32_t>(m_peer->roundTripTime) : -1;
}

}  // namespace fintide::net
