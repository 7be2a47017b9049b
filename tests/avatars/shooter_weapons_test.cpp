#include <gtest/gtest.h>

#include "avatars/shooter_room.h"
#include "platform/gui/widgets.h"
#include "platform/input/input.h"

namespace fintide::test {
namespace {

const Label* ammo_label(Object& avatar) {
    for (Object* part : avatar.children()) {
        if (part->name() == "shooter hud") {
            for (Object* widget : part->children()) {
                if (widget->name() == "ammo") {
                    return widget->get<Label>();
                }
            }
        }
    }
    return nullptr;
}

// Held fire empties the gun's load of 30 in under 5 s; it loads again by itself, firing nothing
// meanwhile, and "r" loads a part-spent one; the HUD counts along, blank for the machete.
TEST(ShooterWeapons, TheGunsLoadRunsOutAndIsLoadedAgain) {
    ShooterRoom room("TDM", {"TEAM A", "TEAM B"});
    ShooterGame& ann = room[0];
    // Firing past the arena's cover, at nothing that could burst and end her.
    room.place({{0, {30.0f, 0.3f, -30.0f}}});
    Object& avatar = *ann.avatar_of(ann);
    auto* hands = avatar.get<ShooterWeapons>();
    auto* controller = avatar.get<PlayerNetworkController>();
    const Label* ammo = ammo_label(avatar);
    ASSERT_NE(ammo, nullptr);
    EXPECT_EQ(hands->rounds(), 30);
    EXPECT_EQ(ammo->text(), "30");

    Input& input = ann.engine.service<Input>();
    input.press("space");
    room.seconds(1.0);
    EXPECT_LT(hands->rounds(), 30);
    EXPECT_GT(hands->rounds(), 20);
    EXPECT_EQ(ammo->text(), std::to_string(hands->rounds()));
    room.seconds(3.8);
    EXPECT_EQ(hands->rounds(), 0);
    EXPECT_TRUE(hands->reloading());
    EXPECT_EQ(ammo->text(), "...");
    room.frames(2);
    EXPECT_FALSE(controller->strileni);  // held, but nothing to fire
    input.release("space");
    room.seconds(1.6);
    EXPECT_EQ(hands->rounds(), 30);
    EXPECT_FALSE(hands->reloading());
    EXPECT_EQ(ammo->text(), "30");

    input.press("space");
    room.seconds(0.5);
    input.release("space");
    room.frames(2);
    EXPECT_LT(hands->rounds(), 30);
    input.press("r");
    room.frames(2);
    input.release("r");
    EXPECT_TRUE(hands->reloading());
    room.seconds(1.6);
    EXPECT_EQ(hands->rounds(), 30);

    input.press("1");
    room.frames(2);
    input.release("1");
    EXPECT_EQ(ammo->text(), "");
    EXPECT_EQ(ann.avatar_of(ann), &avatar);
}

}  // namespace
}  // namespace fintide::test
