#include "shark/hud_panels.h"

#include "platform/core/object.h"

namespace fintide {

void set_shown(const ObjectRef& object, bool shown) {
    if (object) {
        object->set_active(shown);
    }
}

void show_panel(const std::array<ObjectRef, 4>& panels, std::size_t panel, bool shown) {
    set_shown(panels[3], !shown);
    set_shown(panels[panel], shown);
}

void show_play_controls(const std::array<ObjectRef, 4>& panels,
                        const std::array<ObjectRef, 2>& controls, bool shown) {
    set_shown(panels[1], shown);
    set_shown(controls[0], shown);
    set_shown(controls[1], shown);
}

}  // namespace fintide
