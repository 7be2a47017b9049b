#include "shark/prenosinfa2.h"

#include <gtest/gtest.h>

#include "content/online_content.h"
#include "match/online_room.h"

namespace fintide::test {
namespace {

// Nothing a remote player sends changes another player's score: not a transfer started on
// its copy of the shark, not a forged call naming the owner as sender.
TEST(prenosinfa2, ScoreChangesOnlyOnTheOwnersOwnTransfer) {
    OnlineRoom room(2);
    room.meet_as_sharks(60);
    Object* ann_on_bob = room[1].owned_by(kOnlineShark, room[0].network->local_player());
    ASSERT_NE(ann_on_bob, nullptr);
    ASSERT_FALSE(ann_on_bob->get<NetworkView>()->is_mine());
    ann_on_bob->get<prenosinfa2>()->prenos(40);
    ann_on_bob->get<NetworkView>()->rpc("doSkore", RpcTarget::all,
                                        {Value(40), Value(room[0].network->local_player())});
    room.frames(10);
    for (auto& g : room.games) {
        EXPECT_EQ(g->seen("Ann", "Kills"), "0");
        EXPECT_EQ(g->seen("Bob", "Kills"), "0");
    }
    room[0].own_avatar<prenosinfa2>()->prenos(25);
    room.frames(5);
    EXPECT_EQ(room[1].seen("Ann", "Kills"), "25");
}

}  // namespace
}  // namespace fintide::test
