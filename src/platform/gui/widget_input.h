#pragma once

#include <vector>

#include "platform/core/engine_system.h"
#include "platform/core/ref.h"
#include "platform/gui/screen_layout.h"
#include "platform/gui/widgets.h"

namespace fintide {

class Engine;

// Every shown widget in draw order: by depth, then creation order (later on top).
std::vector<Widget*> shown_widgets(Engine& engine);

// The pointer on the widget kit, the same with a window and without: a button or toggle acts
// when the pointer goes down and up on it, a slider follows a drag that began on it, the ad
// card's close button closes the card, and each on-screen joystick sits on its sprite. It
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

private:
    static void place_joysticks(Engine& engine, int width, int height);

    Widget* m_hovered = nullptr;
    Ref<Widget> m_pressed;
    Ref<Slider> m_dragged;
};

}  // namespace fintide
