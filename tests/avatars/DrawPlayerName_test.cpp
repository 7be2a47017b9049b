#include "avatars/DrawPlayerName.h"

#include <gtest/gtest.h>

#include "avatars/shooter_room.h"
#include "platform/gui/gui.h"
#include "support/screen_audit.h"

namespace fintide::test {
namespace {

// The tag rises with distance up to 55 px above the projected point.
TEST(DrawPlayerName, TagRectRisesWithDistance) {
    const float screen_h = 600.0f;
    const std::pair<float, float> cases[] = {
        {10.0f, 35.0f}, {50.0f / 3.0f, 55.0f}, {100.0f, 55.0f}, {1.0f, 8.0f}};
    for (const auto& [z, above] : cases) {
        const Rect r = DrawPlayerName::tag_rect({400.0f, 200.0f, z}, screen_h);
        EXPECT_FLOAT_EQ(r.y, screen_h - 200.0f - above) << z;
        EXPECT_FLOAT_EQ(r.x, 300.0f);
        EXPECT_FLOAT_EQ(r.width, 200.0f);
        EXPECT_FLOAT_EQ(r.height, 30.0f);
    }
}

// The copies are named after their owners; the tag sits above the head.
TEST(DrawPlayerName, CopiesCarryTheirOwnersNames) {
    ShooterRoom room("TDM", {"TEAM A", "TEAM A"});
    EXPECT_EQ(room[1].avatar_of(room[0])->name(), "Ann");
    EXPECT_EQ(room[0].avatar_of(room[1])->name(), "Bob");
    EXPECT_TRUE(room[0].avatar_of(room[1])->get<DrawPlayerName>()->enabled());
    auto* own = room[0].avatar_of(room[0])->get<DrawPlayerName>();
    EXPECT_EQ(own->positionDisplay->name(), "name tag point");
}

// A HUD panel of the test's: an empty box at `rect`, drawn after the tags in the pass.
class PanelOver : public Behaviour {
public:
    Rect rect;
    void on_gui() override { engine().service<Gui>().box(rect, ""); }
};

const ControlRecord* tag_of(Gui& gui, const std::string& name) {
    for (const ControlRecord& c : gui.controls()) {
        if (c.caption == name && c.depth == DrawPlayerName::kDepth) {
            return &c;
        }
    }
    return nullptr;
}

// A tag that would lie under a HUD panel (the scoreboard, the kill feed) is not drawn: the
// panels are translucent, and a name read through a row of scores is text over text.
TEST(DrawPlayerName, NoTagUnderAHudPanel) {
    ShooterRoom room("TDM", {"TEAM A", "TEAM A"});
    Engine& ann = room[0].engine;
    ann.add_service(std::make_unique<Gui>(ann));
    // Bob stands 15 m before Ann's eyes.
    const Object& her = *room[0].room()->Player;
    room[1].room()->Player->set_position(her.position() + her.forward() * 15.0f);
    room.frames(30);
    Gui& gui = ann.service<Gui>();
    const ControlRecord* tag = tag_of(gui, "Bob");
    ASSERT_NE(tag, nullptr);
    auto& panel = ann.create_object("hud panel").add<PanelOver>();
    panel.rect = {tag->rect.x + 50, tag->rect.y, 100, 30};
    room.frames(3);
    EXPECT_EQ(tag_of(gui, "Bob"), nullptr);
    for (const std::string& fault : audit_screen(ann)) {
        ADD_FAILURE() << fault;
    }
    // Out from under it, he is named again.
    panel.rect.y += 200;
    room.frames(3);
    EXPECT_NE(tag_of(gui, "Bob"), nullptr);
}

}  // namespace
}  // namespace fintide::test
