/*
 * Runs the component on a simulated clock and checks just before and just after five seconds
 * whether its object still exists. The cases cover play offline, an object owned by this device
 * and one owned by another player. The room's destroys counter shows how many removals were made,
 * and a last test leaves out the NetworkView.
 */
#include "shark/destroy.h"

#include <gtest/gtest.h>

#include "platform/network/network.h"
#include "support/test_room.h"

namespace fintide::test {
namespace {

struct OwnerCase {
    bool in_room;
    int owner;  // of the object; this device is actor 1
    bool removed;
};

void PrintTo(const OwnerCase& c, std::ostream* out) {
    *out << (c.in_room ? "in a room" : "offline") << ", owner " << c.owner;
}

class DestroyAfterFive : public testing::TestWithParam<OwnerCase> {};

TEST_P(DestroyAfterFive, RemovesItsObjectFiveSecondsOnOnlyWhenItIsMine) {
    RoomEngine room;
    room.room.joined = GetParam().in_room;
    Object& o = room.engine.create_object("remains");
    o.add<NetworkView>().owner = PlayerRef{GetParam().owner};
    o.add<destroy>();
    // Turns false once the object is gone. The plain reference o would dangle by then, so the
    // checks use this one.
    const ObjectRef ref = o.ref();

    room.run_for(4.9);
    EXPECT_TRUE(ref);
    EXPECT_EQ(room.room.destroys, 0);
    room.run_for(0.2);
    EXPECT_EQ(bool(ref), !GetParam().removed);
    EXPECT_EQ(room.room.destroys, GetParam().removed ? 1 : 0);
    // Ten seconds more show that a removal is not repeated and that another player's object is not
    // removed late.
    room.run_for(10.0);
    EXPECT_EQ(room.room.destroys, GetParam().removed ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Owners, DestroyAfterFive,
                         testing::Values(OwnerCase{false, 0, true},  // offline: always mine
                                         OwnerCase{true, 1, true}, OwnerCase{true, 2, false}));

TEST(Destroy, WithoutANetworkViewNothingIsRemoved) {
    RoomEngine room;
    Object& o = room.engine.create_object("plain");
    o.add<destroy>();
    const ObjectRef ref = o.ref();
    room.run_for(6.0);
    EXPECT_TRUE(ref);
}

}  // namespace
}  // namespace fintide::test
