#pragma once

#include <vector>

#include "service/transport/link.h"

namespace fintide::net {

// One server fed by two transports: each peer's messages leave through the one it came in
// on, told apart by web_peer_bit.
class LinkRouter final : public ServerLink {
public:
    LinkRouter(ServerLink& datagrams, ServerLink& web) : m_datagrams(datagrams), m_web(web) {}
    void send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) override;
    void send_many(std::span<const PeerId> peers, Channel channel,
                   std::span<const std::uint8_t> bytes) override;
    void disconnect(PeerId peer) override;
    std::uint32_t send_phase(PeerId peer, std::uint32_t phases) const override {
        return link_of(peer).send_phase(peer, phases);
    }

private:
    ServerLink& link_of(PeerId peer) const { return is_web_peer(peer) ? m_web : m_datagrams; }
    ServerLink& m_datagrams;
    ServerLink& m_web;
    std::vector<PeerId> m_split[2];  // reused, so that a broadcast allocates nothing
};

}  // namespace fintide::net
