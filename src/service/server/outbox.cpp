#include "service/server/outbox.h"

#include <algorithm>

#include "service/protocol/batch.h"

namespace fintide::net {

// The floors keep the limit at 64 bytes or more and the slot count at 1 or more, as send() takes
// the peer id modulo that count.
Outbox::Outbox(ServerLink& link, bool batching, std::size_t datagram_bytes, std::uint32_t slots)
    : m_link(link),
      m_batching(batching),
      m_datagram_bytes(std::max<std::size_t>(datagram_bytes, 64)),
      m_dirty(std::max<std::uint32_t>(slots, 1)) {}

void Outbox::send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) {
    if (!m_batching) {
        ++m_packets;
        m_link.send(peer, channel, bytes);
        return;
    }
    const auto c = static_cast<std::size_t>(channel);
    Pending& p = m_pending[peer];
    const std::size_t framed = batch_length_bytes + bytes.size();
    if (batch_header_bytes + framed > m_datagram_bytes) {
        // Too big to share a datagram: it goes alone, after what was queued before it.
        emit(peer, p, channel);
        ++m_packets;
        m_link.send(peer, channel, bytes);
        return;
    }
    if (!p.frame[c].empty() && p.frame[c].size() + framed > m_datagram_bytes) {
        emit(peer, p, channel);
    }
    append_to_batch(p.frame[c], bytes);
    ++p.count[c];
    if (!p.listed) {
        if (p.slot == unknown_slot) {
            p.slot = m_link.send_phase(peer, slots()) % slots();
        }
        p.listed = true;
        m_dirty[p.slot].push_back(peer);
    }
}

void Outbox::send_many(std::span<const PeerId> peers, Channel channel,
                       std::span<const std::uint8_t> bytes) {
    if (!m_batching) {
        m_packets += peers.size();
        m_link.send_many(peers, channel, bytes);
        return;
    }
    for (PeerId peer : peers) {
        send(peer, channel, bytes);
    }
}

void Outbox::emit(PeerId peer, Pending& p, Channel channel) {
    const auto c = static_cast<std::size_t>(channel);
    std::vector<std::uint8_t>& frame = p.frame[c];
    if (frame.empty()) {
        return;
    }
    ++m_packets;
    if (p.count[c] == 1) {
        // A frame of one is sent as the bare message: three bytes fewer, same meaning.
        m_link.send(peer, channel,
                    std::span(frame).subspan(batch_header_bytes + batch_length_bytes));
    } else {
        m_link.send(peer, channel, frame);
    }
    frame.clear();  // keeps its capacity for the next tick
    p.count[c] = 0;
}

void Outbox::flush(PeerId peer) {
    Pending* p = m_pending.find(peer);
    if (!p) {
        return;
    }
    emit(peer, *p, Channel::reliable);
    emit(peer, *p, Channel::unreliable);
}

void Outbox::flush_all() {
    for (std::uint32_t slot = 0; slot < slots(); ++slot) {
        flush_slot(slot);
    }
}

void Outbox::flush_slot(std::uint32_t slot) {
    if (slot >= m_dirty.size()) {
        return;
    }
    for (PeerId peer : m_dirty[slot]) {
        if (Pending* p = m_pending.find(peer)) {
            emit(peer, *p, Channel::reliable);
            emit(peer, *p, Channel::unreliable);
            p->listed = false;
        }
    }
    m_dirty[slot].clear();
}

void Outbox::forget(PeerId peer) {
    // A stale id left in m_dirty finds no entry at the next flush.
    m_pending.erase(peer);
}

}  // namespace fintide::net
