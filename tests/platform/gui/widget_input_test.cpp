#include <gtest/gtest.h>

#include "platform/ads/ads.h"
#include "platform/core/engine.h"
#include "platform/gui/gui.h"
#include "platform/gui/widget_input.h"
#include "platform/input/input.h"
#include "platform/input/virtual_joystick.h"

namespace fintide {
namespace {

// A screen of twice the reference size: every reference pixel is two real ones.
constexpr int kW = 2560, kH = 1440;

struct WidgetInputTest : ::testing::Test {
    Engine engine;
    Input& input = engine.add_service(std::make_unique<Input>());
    Ads& ads = engine.add_service(std::make_unique<Ads>(engine));
    Gui& gui = engine.add_service(std::make_unique<Gui>(engine));  // holds the open card
    WidgetInput& widgets = engine.add_service(std::make_unique<WidgetInput>());

    template <class T>
    T& widget(const char* name, Vec3 anchor, Vec3 offset, Vec3 size, int depth = 0) {
        auto& w = engine.create_object(name).add<T>();
        w.anchor = anchor;
        w.offset = offset;
        w.size = size;
        w.depth = depth;
        return w;
    }
    // One frame of pointer at `p` (real pixels) with the button as given.
    void frame(Vec3 p, bool down) {
        input.set_pointer(p);
        input.set_pointer_button(down);
        input.begin_frame(engine);
        widgets.update(engine, kW, kH);
    }
    void click(Vec3 p) {
        frame(p, true);
        frame(p, false);
    }
};

TEST(ScreenLayout, AnchorsAndScalesUniformly) {
    Widget w;
    w.anchor = {1.0f, 1.0f, 0.0f};
    w.offset = {-210.0f, -210.0f, 0.0f};
    w.size = {170.0f, 170.0f, 0.0f};
    // A wide screen scales by its height and keeps the widget square, in its corner.
    const ScreenRect r = widget_rect(w, 1920, 720);
    EXPECT_FLOAT_EQ(r.x, 1920.0f - 210.0f);
    EXPECT_FLOAT_EQ(r.w, r.h);
    const ScreenRect small = widget_rect(w, 640, 480);
    EXPECT_FLOAT_EQ(small.w, 85.0f);
    EXPECT_FLOAT_EQ(small.x, 640.0f - 105.0f);
}

TEST_F(WidgetInputTest, ToggleFlipsOnlyWhenReleasedOnIt) {
    auto& toggle = widget<Toggle>("sound", {0, 0, 0}, {100, 100, 0}, {200, 50, 0});
    click({250, 250, 0});  // reference (125, 125): inside
    EXPECT_TRUE(toggle.value());
    frame({250, 250, 0}, true);
    frame({2000, 1000, 0}, false);  // dragged off before letting go
    EXPECT_TRUE(toggle.value());
    click({100, 100, 0});  // reference (50, 50): outside
    EXPECT_TRUE(toggle.value());
}

TEST_F(WidgetInputTest, SliderFollowsADragThatBeganOnIt) {
    auto& slider = widget<Slider>("quality", {0, 0, 0}, {0, 0, 0}, {500, 40, 0});
    slider.min = 3;
    slider.max = 5;
    slider.steps = 2;
    frame({0, 40, 0}, true);
    EXPECT_FLOAT_EQ(slider.value(), 3.0f);
    frame({990, 900, 0}, false);  // still the slider's drag, though off it
    EXPECT_FLOAT_EQ(slider.value(), 5.0f);
    frame({500, 40, 0}, false);  // released: no longer follows
    EXPECT_FLOAT_EQ(slider.value(), 5.0f);
}

TEST_F(WidgetInputTest, TopmostWidgetTakesTheClick) {
    auto& below = widget<Toggle>("below", {0.5f, 0.5f, 0}, {-100, -100, 0}, {200, 200, 0}, 0);
    auto& above = widget<Toggle>("above", {0.5f, 0.5f, 0}, {-50, -50, 0}, {100, 100, 0}, 5);
    click({kW / 2.0f, kH / 2.0f, 0});
    EXPECT_TRUE(above.value());
    EXPECT_FALSE(below.value());
    above.object().set_active(false);  // hidden widgets take nothing
    click({kW / 2.0f, kH / 2.0f, 0});
    EXPECT_TRUE(below.value());
}

TEST_F(WidgetInputTest, AdCardIsModalAndClosesOnItsButton) {
    ads.present_cards = true;
    auto& toggle = widget<Toggle>("under the card", {0.5f, 0.5f, 0}, {-50, -50, 0}, {100, 100, 0});
    ads.network1_initialize("id");
    ads.network1_show();
    ASSERT_TRUE(ads.card_open());
    click({kW / 2.0f, kH / 2.0f, 0});
    EXPECT_FALSE(toggle.value());
    EXPECT_TRUE(ads.card_open());
    click(ad_close_rect(kW, kH).center());
    EXPECT_FALSE(ads.card_open());
}

TEST_F(WidgetInputTest, JoystickSitsOnItsSprite) {
    Object& o = engine.create_object("joystick");
    auto& stick = o.add<VirtualJoystick>();
    auto& sprite = o.add<Sprite>();
    sprite.anchor = {0, 1, 0};
    sprite.offset = {50, -270, 0};
    sprite.size = {220, 220, 0};
    widgets.update(engine, kW, kH);
    EXPECT_FLOAT_EQ(stick.screen_center.x, 320.0f);
    EXPECT_FLOAT_EQ(stick.screen_center.y, kH - 320.0f);
    EXPECT_FLOAT_EQ(stick.screen_radius, 220.0f);
}

// A GUI window over the left half of the screen, as the lobby lies over the menu.
class HalfScreenWindow : public Behaviour {
public:
    void on_gui() override {
        Gui& gui = engine().service<Gui>();
        gui.begin_window(7, {0, 0, kW / 2.0f, float(kH)}, "LOBBY");
        gui.label("ROOMS");
        gui.end_window();
    }
};

TEST_F(WidgetInputTest, GuiWindowKeepsThePointerFromWidgetsUnderIt) {
    engine.add_service(std::make_unique<Gui>(engine));
    auto& under = widget<Toggle>("under the window", {0, 0, 0}, {100, 100, 0}, {200, 50, 0});
    auto& beside = widget<Toggle>("beside it", {1, 0, 0}, {-300, 100, 0}, {200, 50, 0});
    engine.create_object("lobby").add<HalfScreenWindow>();
    engine.step(0.02f);  // one GUI pass, so the window's place is known
    click({250, 250, 0});
    EXPECT_FALSE(under.value());
    click({kW - 500.0f, 250, 0});
    EXPECT_TRUE(beside.value());
}

}  // namespace
}  // namespace fintide
