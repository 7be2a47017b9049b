#include "shark/prey_marker.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/engine.h"
#include "platform/gui/screen_layout.h"
#include "platform/gui/widgets.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "shark/task_prey.h"

namespace fintide {

Object* PreyMarker::nearest() const {
    const Object* hunter = shark.get();
    const Object* task = zvirata.get();
    return hunter && task ? nearest_task_prey(*task, hunter->position()) : nullptr;
}

std::string PreyMarker::arrow_for(float x, float y) {
    // Sectors of 45° from the right, clockwise on screen (y grows downwards).
    static const char* const kArrows[8] = {"→", "↘", "↓", "↙", "←", "↖", "↑", "↗"};
    const float a = std::atan2(y, x);
    int sector = int(std::lround(a / (3.14159265f / 4.0f)));
    sector = ((sector % 8) + 8) % 8;
    return kArrows[sector];
}

void PreyMarker::on_late_update() {
    Label* label = arrow.get();
    if (!label) {
        return;
    }
    Object* prey = nearest();
    const Camera* camera = Camera::main(engine());
    const Renderer* renderer = engine().find_service<Renderer>();
    bool show = false;
    if (prey && camera && renderer) {
        const float w = float(renderer->screen_width());
        const float h = float(renderer->screen_height());
        const auto in_view = [&](const Object& o) {
            const Vec3 q = camera->world_to_screen(o.position(), w, h);
            return q.z > camera->near_clip && q.z < camera->far_clip && q.x >= 0 && q.x <= w &&
                   q.y >= 0 && q.y <= h;
        };
        bool any_in_view = false;
        for (const Object* other : zvirata->children()) {
            const Collider* body = other->get<Collider>();
            any_in_view = any_in_view || (body && body->enabled() && in_view(*other));
        }
        const Vec3 p = camera->world_to_screen(prey->position(), w, h);
        if (!any_in_view) {
            show = true;
            // Behind the camera the projection turns over: point the other way, and down,
            // since the prey is behind the shark.
            float dx = p.x - w * 0.5f;
            float dy = p.y - h * 0.5f;
            if (p.z <= 0.0f) {
                dx = -dx;
                dy = std::abs(dy) + h;
            }
            const float k = ui_scale(w, h);
            const float left = margin * k, right = w - margin * k;
            const float upper = top * k, lower = h - margin * k;
            // Along the direction from the middle until the first side of the inset frame.
            const float cx = w * 0.5f, cy = (upper + lower) * 0.5f;
            float t = std::numeric_limits<float>::max();
            if (dx > 1e-3f)
                t = std::min(t, (right - cx) / dx);
            if (dx < -1e-3f)
                t = std::min(t, (left - cx) / dx);
            if (dy > 1e-3f)
                t = std::min(t, (lower - cy) / dy);
            if (dy < -1e-3f)
                t = std::min(t, (upper - cy) / dy);
            if (t == std::numeric_limits<float>::max()) {
                t = 0.0f;
            }
            const float x = cx + dx * t;
            float y = cy + dy * t;
            // Clear of the joystick at the bottom left and the buttons at the bottom right.
            const float controls_top = h - 300.0f * k;
            if (y > controls_top && (x < 300.0f * k || x > w - 380.0f * k)) {
                y = controls_top;
            }
            label->anchor = {0.0f, 0.0f, 0.0f};
            label->offset = {x / k - label->size.x * 0.5f, y / k - label->size.y * 0.5f, 0.0f};
            label->set_text(arrow_for(dx, dy));
        }
    }
    if (label->object().active_self() != show) {
        label->object().set_active(show);
    }
}

}  // namespace fintide
