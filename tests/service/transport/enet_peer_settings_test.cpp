// Unit: the ENet peer settings both sides of a link apply once connected.
#include <gtest/gtest.h>

#include <enet/enet.h>

#include <algorithm>

#include "service/transport/enet_transport.h"

using namespace fintide::net;

TEST(EnetPeerSettings, ALivePeersSpreadPingStaysWithinTheSilenceItIsDroppedFor) {
    // The server drops a peer silent for its ping interval plus the timeout; each peer's
    // interval is spread above the setting, and a quiet server looks at it up to 200 ms late.
    // Regression: with a long interval and a short timeout (--ping-ms 10000 --timeout-ms 500)
    // the spread alone outran the timeout, and live clients were dropped.
    const EnetTimeouts cases[] = {
        {2500, 1000, 1500}, {3500, 1000, 2000}, {10000, 500, 500},
        {60000, 500, 500},  {100, 500, 500},
    };
    for (const EnetTimeouts& t : cases) {
        enet_uint32 lowest = ~enet_uint32{0};
        enet_uint32 highest = 0;
        for (enet_uint32 id = 0; id < 20000; id += 7) {
            ENetPeer peer{};
            peer.connectID = id;
            configure_peer(&peer, t);
            lowest = std::min(lowest, peer.pingInterval);
            highest = std::max(highest, peer.pingInterval);
        }
        EXPECT_EQ(lowest, t.ping_interval_ms) << "ping " << t.ping_interval_ms;
        EXPECT_LT(highest + 200, t.ping_interval_ms + t.timeout_max_ms)
            << "ping " << t.ping_interval_ms << ", timeout " << t.timeout_max_ms;
        // Spread at all: peers that came together must not ping together.
        EXPECT_GT(highest, lowest) << "ping " << t.ping_interval_ms;
    }
}
