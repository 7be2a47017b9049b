#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

#include "service/transport/peer_map.h"

using namespace fintide::net;

TEST(PeerMap, AgreesWithAMapThroughInsertsAndErasesOfIdsInSequenceAndScattered) {
    for (const bool sequential : {true, false}) {
        PeerMap<int> map;
        std::unordered_map<PeerId, int> expected;
        std::mt19937 random(sequential ? 1 : 2);
        PeerId next_id = 1;
        for (int step = 0; step < 60'000; ++step) {
            // New ids in sequence (as the transports give them) or anywhere; old ones erased
            // at random, so that erasing shifts entries across the array's wrap.
            const PeerId id = sequential ? next_id++ : random() % 5000 + 1;
            if (random() % 3 != 0) {
                map[id] = step;
                expected[id] = step;
            } else {
                const PeerId gone = random() % (sequential ? next_id : 5001);
                EXPECT_EQ(map.erase(gone), expected.erase(gone) > 0);
            }
            if (sequential && expected.size() > 3000) {
                // Keep the population moving like connections that come and go.
                const PeerId oldest = next_id - 6000;
                map.erase(oldest);
                expected.erase(oldest);
            }
        }
        ASSERT_EQ(map.size(), expected.size());
        for (PeerId id = 0; id < next_id + 5001; ++id) {
            const auto it = expected.find(id);
            int* found = map.find(id);
            ASSERT_EQ(found != nullptr, it != expected.end()) << id;
            if (found) {
                EXPECT_EQ(*found, it->second) << id;
            }
        }
    }
}
