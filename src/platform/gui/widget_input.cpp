#include "platform/gui/widget_input.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/gui/gui.h"
#include "platform/input/input.h"
#include "platform/input/virtual_joystick.h"
#include "platform/render/renderer.h"

namespace fintide {

namespace {

// True when `p` lies on a window of the immediate-mode GUI's last pass.
bool pointer_on_gui_window(const Engine& engine, Vec3 p) {
    if (const Gui* gui = engine.find_service<Gui>()) {
        for (const ControlRecord& c : gui->controls()) {
            // Controls with a negative window index don't count, so the pointer still reaches
            // widgets beneath them.
            if (c.window >= 0 && c.visible.contains({p.x, p.y})) {
                return true;
            }
        }
    }
    return false;
}

// A joystick that shares its object with a sprite sits where that sprite is drawn, so its
// touch area follows the screen's size.
ScreenRect joystick_rect(const VirtualJoystick& stick, int width, int height) {
    if (const Sprite* sprite = stick.object().get<Sprite>()) {
        return widget_rect(*sprite, width, height);
    }
    const float r = stick.screen_radius;
    return {stick.screen_center.x - r, stick.screen_center.y - r, 2 * r, 2 * r};
}

bool overlap(const ScreenRect& a, const ScreenRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

}  // namespace

// Walks the whole scene, unlike update(), which filters the kept list.
std::vector<Widget*> shown_widgets(Engine& engine) {
    std::vector<Widget*> out;
    for (Object* object : engine.objects()) {
        if (!object->active_in_hierarchy() || object->is_destroyed()) {
            continue;
        }
        for (const auto& c : object->components()) {
            if (auto* w = dynamic_cast<Widget*>(c.get()); w && w->enabled()) {
                out.push_back(w);
            }
        }
    }
    // Stable, so equal depths keep their walk order: A at 1, B at 0 and C at 1 become B, A, C,
    // with C on top.
    std::stable_sort(out.begin(), out.end(),
                     [](const Widget* a, const Widget* b) { return a->depth < b->depth; });
    return out;
}

std::vector<ScreenRect> touch_control_rects(Engine& engine, int width, int height) {
    std::vector<ScreenRect> controls;
    for (Behaviour* b : engine.behaviours()) {
        if (auto* stick = dynamic_cast<VirtualJoystick*>(b);
            stick && stick->is_active_and_enabled()) {
            controls.push_back(joystick_rect(*stick, width, height));
        }
    }
    const std::vector<Widget*> shown = shown_widgets(engine);
    for (const Widget* w : shown) {
        if (WidgetInput::takes_pointer(*w)) {
            controls.push_back(widget_rect(*w, width, height));
        }
    }
    const std::size_t direct = controls.size();
    for (const Widget* w : shown) {
        const ScreenRect r = widget_rect(*w, width, height);
        const bool by_one = std::any_of(controls.begin(), controls.begin() + std::ptrdiff_t(direct),
                                        [&](const ScreenRect& c) { return overlap(r, c); });
        if (by_one && !WidgetInput::takes_pointer(*w)) {
            controls.push_back(r);
        }
    }
    return controls;
}

void WidgetInput::gui(Engine& engine) {
    const Renderer* renderer = engine.find_service<Renderer>();
    // Without a renderer the screen is the reference size, where ui_scale is 1.
    const int width = renderer ? std::max(renderer->screen_width(), 1) : 1280;
    const int height = renderer ? std::max(renderer->screen_height(), 1) : 720;
    update(engine, width, height);
}

// The lists hold plain pointers and own nothing, so object_destroyed must remove them again.
void WidgetInput::component_added(Component& component) {
    if (auto* widget = dynamic_cast<Widget*>(&component)) {
        m_widgets.push_back(widget);
    }
    if (auto* stick = dynamic_cast<VirtualJoystick*>(&component)) {
        m_sticks.push_back(stick);
    }
}

void WidgetInput::object_destroyed(Object& object) {
    std::erase_if(m_widgets, [&](const Widget* w) { return &w->object() == &object; });
    std::erase_if(m_sticks, [&](const VirtualJoystick* j) { return &j->object() == &object; });
    if (m_hovered && &m_hovered->object() == &object) {
        m_hovered = nullptr;
    }
}

void WidgetInput::update(Engine& engine, int width, int height) {
    for (VirtualJoystick* stick : m_sticks) {
        const ScreenRect r = joystick_rect(*stick, width, height);
        stick->screen_center = r.center();
        stick->screen_radius = std::min(r.w, r.h) * 0.5f;
    }
    const Input* input = engine.find_service<Input>();
    if (!input) {
        return;
    }
    const Vec3 p = input->pointer();
    const Gui* gui = engine.find_service<Gui>();
    if (ModalLayer* modal = gui ? gui->modal() : nullptr) {
        // Nothing under a modal layer takes the pointer.
        m_pressed = {};
        m_dragged = {};
        m_hovered = nullptr;
        if (input->pointer_up()) {
            modal->modal_pointer_up(p, width, height);
        }
        return;
    }
    // Shown ones in draw order: by depth, then attachment order (later on top).
    std::vector<Widget*> widgets;
    for (Widget* w : m_widgets) {
        if (w->enabled() && w->object().active_in_hierarchy() && !w->object().is_destroyed()) {
            widgets.push_back(w);
        }
    }
    std::stable_sort(widgets.begin(), widgets.end(),
                     [](const Widget* a, const Widget* b) { return a->depth < b->depth; });
    m_hovered = nullptr;
    // A GUI window (the lobby) lies above the widget kit: a click on it is not also a
    // click on the menu button under it.
    const bool over_window = pointer_on_gui_window(engine, p);
    for (auto it = widgets.rbegin(); !over_window && it != widgets.rend(); ++it) {
        if (takes_pointer(**it) && widget_rect(**it, width, height).contains(p)) {
            m_hovered = *it;
            break;
        }
    }
    if (input->pointer_down()) {
        m_pressed = {};
        m_dragged = {};
        if (m_hovered) {
            if (auto* slider = dynamic_cast<Slider*>(m_hovered)) {
                m_dragged = Ref<Slider>(m_hovered->object().weak_from_this(), slider);
            } else {
                m_pressed = Ref<Widget>(m_hovered->object().weak_from_this(), m_hovered);
            }
        }
    }
    if (Slider* slider = m_dragged.get()) {
        const ScreenRect r = widget_rect(*slider, width, height);
        const float t = r.w > 0 ? std::clamp((p.x - r.x) / r.w, 0.0f, 1.0f) : 0.0f;
        slider->set_value(slider->min + t * (slider->max - slider->min));
        if (!input->pointer_held()) {
            m_dragged = {};
        }
    }
    if (input->pointer_up()) {
        Widget* pressed = m_pressed.get();
        m_pressed = {};
        if (pressed && pressed == m_hovered) {
            if (auto* button = dynamic_cast<Button*>(pressed)) {
                button->press();
            } else if (auto* toggle = dynamic_cast<Toggle*>(pressed)) {
                toggle->set_value(!toggle->value());
            }
        }
    }
}

bool WidgetInput::takes_pointer(const Widget& w) {
    // A button that isn't interactable lets the pointer through to whatever lies under it.
    if (auto* button = dynamic_cast<const Button*>(&w)) {
        return button->interactable;
    }
    return dynamic_cast<const Slider*>(&w) || dynamic_cast<const Toggle*>(&w);
}

}  // namespace fintide
