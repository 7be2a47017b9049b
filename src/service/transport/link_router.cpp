#include "service/transport/link_router.h"

namespace fintide::net {

void LinkRouter::send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) {
    link_of(peer).send(peer, channel, bytes);
}

void LinkRouter::send_many(std::span<const PeerId> peers, Channel channel,
                           std::span<const std::uint8_t> bytes) {
    m_split[0].clear();
    m_split[1].clear();
    for (PeerId peer : peers) {
        m_split[is_web_peer(peer) ? 1 : 0].push_back(peer);
    }
    if (!m_split[0].empty()) {
        m_datagrams.send_many(m_split[0], channel, bytes);
    }
    if (!m_split[1].empty()) {
        m_web.send_many(m_split[1], channel, bytes);
    }
}

void LinkRouter::disconnect(PeerId peer) {
    link_of(peer).disconnect(peer);
}

}  // namespace fintide::net
