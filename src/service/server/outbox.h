#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "service/transport/link.h"
#include "service/transport/peer_map.h"

namespace fintide::net {

// What the server sends in one send tick, per peer and channel, leaves as batch frames of at
// most `datagram_bytes` each, so a peer that is sent twenty messages in a tick costs one
// datagram instead of twenty. Order within a channel is kept: a message too big for a frame
// goes alone, after the frame queued before it. Without batching every message goes at once.
//
// Peers are spread over `slots` phases of the send tick (as the link groups them), and each
// phase is flushed in turn, so the datagrams of thousands of peers leave spread over the tick
// rather than in one burst that would hold the last peer's for the time it takes to send them
// all.
class Outbox {
public:
    Outbox(ServerLink& link, bool batching, std::size_t datagram_bytes, std::uint32_t slots = 1);

    void send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes);
    void send_many(std::span<const PeerId> peers, Channel channel,
                   std::span<const std::uint8_t> bytes);
    // Sends what is queued for `peer` now: before a disconnect, or ahead of the tick for an
    // answer whose delay would be seen (a pong's round trip, a join's wait).
    void flush(PeerId peer);
    void flush_all();
    // Sends what is queued for the peers of phase `slot` (0 to slots - 1).
    void flush_slot(std::uint32_t slot);
    std::uint32_t slots() const { return static_cast<std::uint32_t>(m_dirty.size()); }
    // The peer is gone: its queue is dropped unsent.
    void forget(PeerId peer);

    bool batching() const { return m_batching; }
    // Packets handed to the link, batched or not.
    std::uint64_t packets() const { return m_packets; }

private:
    struct Pending {
        std::vector<std::uint8_t> frame[2];  // by channel; empty: nothing queued
        std::uint32_t count[2] = {0, 0};
        bool listed = false;                // in its slot's m_dirty list
        std::uint32_t slot = unknown_slot;  // its phase, asked of the link once
    };
    static constexpr std::uint32_t unknown_slot = ~std::uint32_t{0};
    void emit(PeerId peer, Pending& p, Channel channel);

    ServerLink& m_link;
    bool m_batching;
    std::size_t m_datagram_bytes;
    PeerMap<Pending> m_pending;
    std::vector<std::vector<PeerId>> m_dirty;  // by slot: peers with something queued, once each
    std::uint64_t m_packets = 0;
};

}  // namespace fintide::net
