#pragma once

#include <vector>

#include "platform/core/engine_system.h"
#include "platform/core/ref.h"
#include "platform/gui/screen_layout.h"
#include "platform/gui/widgets.h"

namespace fintide {

class Engine;
class VirtualJoystick;

// Every shown widget in draw order: by depth, then creation order (later on top).
std::vector<Widget*> shown_widgets(Engine& engine);

// Where the touch controls are on a `width` × `height` screen: each active joystick, each shown
// widget that takes the pointer, and each shown widget that lies under or over one of those
// (a bar's backdrop). What a window is to keep clear of.
std::vector<ScreenRect> touch_control_rects(Engine& engine, int width, int height);

// The pointer on the widget kit, the same with a window and without: a button or toggle acts
// when the pointer goes down and up on it, a slider follows a drag that began on it, an open
// modal layer (the ad card) takes the pointer's release, and each on-screen joystick sits on
// its sprite. It
// takes the Input service's pointer in the GUI phase, after the immediate-mode GUI's pass
// (whose windows lie above the widgets) and before anything paints, on the Renderer's screen.
class WidgetInput : public EngineSystem {
public:
    void gui(Engine& engine) override;
    // The same, on a screen of `width` × `height` pixels.
    void update(Engine& engine, int width, int height);

    // For drawing: the widget under the pointer, and the one held down. Valid until the
    // next update; compare only, never dereference after the scene changed.
    const Widget* hovered() const { return m_hovered; }
    const Widget* pressed() const { return m_pressed.get(); }

    static bool takes_pointer(const Widget& w);

    // Widgets and joysticks are kept as they come and go, so a frame costs what the screen
    // holds, not what the scene holds. Add the system before the scene's objects.
    void component_added(Component& component) override;
    void object_destroyed(Object& object) override;

private:
    std::vector<Widget*> m_widgets;  // in the order they were attached
    std::vector<VirtualJoystick*> m_sticks;
    Widget* m_hovered = nullptr;
    Ref<Widget> m_pressed;
    Ref<Slider> m_dragged;
};

}  // namespace fintide
