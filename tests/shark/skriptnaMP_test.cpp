#include "shark/skriptnaMP.h"

#include <gtest/gtest.h>

#include "content/online_content.h"
#include "match/online_room.h"
#include "shark/zralok.h"

namespace fintide::test {
namespace {

// Bob's copy of Ann's shark is Ann's to steer: on Bob's machine its controller, camera,
// listener and controls are off, and it glides after the pose Ann sends rather than jumping.
TEST(skriptnaMP, ACopyGlidesAfterItsOwnersPose) {
    OnlineRoom room(2);
    room.meet_as_sharks(60);
    Object* ann = room[0].room()->Player.get();
    Object* copy = room[1].owned_by(kOnlineShark, room[0].network->local_player());
    ASSERT_NE(ann, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(ann->get<zralok>()->enabled());
    EXPECT_FALSE(copy->get<zralok>()->enabled());
    for (const ObjectRef& part : ann->get<skriptnaMP>()->obj) {
        EXPECT_TRUE(part->active_self()) << part->name();
    }
    for (const ObjectRef& part : copy->get<skriptnaMP>()->obj) {
        EXPECT_FALSE(part->active_self()) << part->name();
    }

    const float from = copy->position().x;
    ann->set_position(ann->position() + Vec3(6.0f, 0.0f, 0.0f));
    room.frames(5);
    EXPECT_GT(copy->position().x - from, 0.5f);  // on its way ...
    EXPECT_LT(copy->position().x - from, 5.5f);  // ... not there yet
    room.seconds(2.0);
    EXPECT_LT(glm::distance(copy->position(), ann->position()), 0.05f);
}

}  // namespace
}  // namespace fintide::test
