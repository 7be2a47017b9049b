#include "avatars/pause_hidden_hud.h"

#include "match/RoomMultiplayerMenu.h"
#include "match/room_screens.h"
#include "platform/core/engine.h"
#include "platform/gui/screen_layout.h"
#include "platform/render/renderer.h"

namespace fintide {

void PauseHiddenHud::on_start() {
    for (Object* up = engine().find_with_tag("Network"); up; up = up->parent()) {
        if (up->get<RoomMultiplayerMenu>()) {
            m_room = up->get_ref<RoomMultiplayerMenu>();
            return;
        }
    }
}

void PauseHiddenHud::on_update() {
    const Renderer* renderer = engine().find_service<Renderer>();
    if (!m_room || !renderer) {
        return;
    }
    const int width = renderer->screen_width();
    const int height = renderer->screen_height();
    const Vec2 screen{float(width), float(height)};
    for (Object* child : object().children()) {
        for (const auto& c : child->components()) {
            if (auto* w = dynamic_cast<Widget*>(c.get())) {
                const ScreenRect r = widget_rect(*w, width, height);
                w->set_enabled(!under_pause_window(*m_room, screen, {r.x, r.y, r.w, r.h}));
            }
        }
    }
}

}  // namespace fintide
