#include "platform/web/control_rect.h"

#include "platform/core/engine.h"
#include "platform/gui/gui.h"
#include "platform/gui/widget_input.h"
#include "platform/gui/widgets.h"
#include "platform/web/canvas_window.h"

namespace fintide {

std::optional<ScreenRect> control_rect(Engine& engine, const CanvasWindow& window,
                                       const std::string& name) {
    std::optional<ScreenRect> pixels;
    // In a room every player's copy of the touch controls bears the same name, the others'
    // hidden: the control is the one that takes the pointer.
    for (Object* object : engine.objects()) {
        const Widget* widget = object->name() == name ? object->get<Widget>() : nullptr;
        if (widget && WidgetInput::takes_pointer(*widget) && widget->is_active_and_enabled()) {
            pixels = widget_rect(*widget, window.width(), window.height());
            break;
        }
    }
    if (!pixels) {
        const Gui* gui = engine.find_service<Gui>();
        const ControlRecord* control = gui ? gui->find(name) : nullptr;
        if (control && control->enabled && !control->visible.empty()) {
            const Rect& r = control->visible;
            pixels = ScreenRect{r.x, r.y, r.width, r.height};
        }
    }
    if (!pixels) {
        return std::nullopt;
    }
    return window.to_css(*pixels);
}

}  // namespace fintide
