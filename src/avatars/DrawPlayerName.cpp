#include "avatars/DrawPlayerName.h"

#include <algorithm>

#include "avatars/PlayerDamage.h"
#include "match/room_screens.h"
#include "platform/core/engine.h"
#include "platform/gui/gui.h"
#include "platform/render/camera.h"

namespace fintide {

void DrawPlayerName::on_create() {
    pd = object().get_ref<PlayerDamage>();
    if (!positionDisplay) {
        positionDisplay = object().ref();
    }
    object().set_name(owner_name());
    if (Gui* gui = engine().find_service<Gui>()) {
        const Skin& skin = guiSKin ? *guiSKin : *gui->default_skin();
        hpStyle = skin.style("label");
        hpStyle.font = skin.font;
        hpStyle.font_size =
            skin.style("Label").font_size > 0.0f ? skin.style("Label").font_size : skin.font_size;
    }
    // Set outside the block above, so colour and alignment hold even when there is no GUI to
    // supply a skin.
    hpStyle.normal.text = {1, 1, 1, 1};
    hpStyle.alignment = TextAnchor::middle_center;
}

std::string DrawPlayerName::owner_name() const {
    NetworkView* view = network_view();
    Network& net = engine().service<Network>();
    if (!view || view->is_mine()) {
        return net.nickname();
    }
    if (auto p = net.player(view->owner)) {
        return p->name;
    }
    return object().name();
}

void DrawPlayerName::on_update() {
    playerName = object().name();
}

// The tag rises with distance, by 3 per unit of depth up to 50. On a screen 600 high, the point
// (400, 300) at depth 10 gives left 300 and top 600 - 300 - 5 - 30 = 265; at depth 20 the rise
// stops at 50 and the top is 245.
Rect DrawPlayerName::tag_rect(Vec3 p, float screen_height) {
    return {p.x - 100.0f, screen_height - p.y - 5.0f - std::min(3.0f * p.z, 50.0f), 200.0f, 30.0f};
}

void DrawPlayerName::on_gui() {
    NetworkView* view = network_view();
    if (!view || view->is_mine()) {
        return;
    }
    Gui* gui = engine().find_service<Gui>();
    if (!gui) {
        return;
    }
    if (guiSKin) {
        gui->set_skin(guiSKin);
    }
    Camera* cam = Camera::main(engine());
    if (!cam || !positionDisplay) {
        return;
    }
    const Vec2 screen = gui->screen_size();
    // The camera gives y from the top; the tag's rule is written from the bottom.
    Vec3 p = cam->world_to_screen(positionDisplay->position(), screen.x, screen.y);
    if (!(p.z > 0.0f)) {
        return;
    }
    p.y = screen.y - p.y;
    const Rect tag = tag_rect(p, screen.y);
    if ((pd && pd->rmm && under_pause_window(*pd->rmm, screen, tag)) || gui->covered(tag, kDepth)) {
        return;
    }
    // Depth and colour hold for every behaviour drawing after this one in the pass: a HUD
    // drawn after a tag would otherwise lie behind the tags, tinted green.
    const int depth = gui->depth();
    const Color colour = gui->color();
    gui->set_depth(kDepth);
    gui->set_color({0.1f, 0.9f, 0.5f, 1.0f});
    gui->label(tag, owner_name(), hpStyle);
    gui->set_depth(depth);
    gui->set_color(colour);
}

}  // namespace fintide
