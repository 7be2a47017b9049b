// The widget kit, the on-screen joystick, the blood overlay and the house-ad card, drawn over
// the scene in the GUI phase.
#include <algorithm>
#include <cmath>

#include "platform/ads/ads.h"
#include "platform/core/engine.h"
#include "platform/gui/gui.h"
#include "platform/gui/screen_layout.h"
#include "platform/gui/widget_input.h"
#include "platform/input/virtual_joystick.h"
#include "platform/render/blood_overlay.h"
#include "platform/window/draw_surface.h"
#include "platform/window/gl_renderer.h"
#include "platform/window/gui_painter.h"
#include "platform/window/ui_painter.h"
#include "platform/window/widget_text.h"

namespace fintide {

namespace {

using Colour = glm::vec4;
const Colour kShadow{0.0f, 0.0f, 0.0f, 0.55f};
const Colour kButton{0.07f, 0.3f, 0.42f, 0.92f};
const Colour kButtonEdge{0.55f, 0.85f, 0.95f, 0.9f};
const Colour kTrack{0.02f, 0.08f, 0.12f, 0.7f};

// Multiplies channel by channel, alpha included: an opaque white widget colour leaves the base as
// it is, and one at alpha 0.5 takes kButton's 0.92 down to 0.46.
Colour tint(Colour base, Colour by) {
    return {base.r * by.r, base.g * by.g, base.b * by.b, base.a * by.a};
}

// Text lines centred vertically in `r`, with a soft shadow so they read over the sea: the same
// glyphs offset down and right in a translucent black, under each glyph in its own pass.
void draw_text(UiPainter& ui, FontLibrary& fonts, Font font, std::string_view text,
               const ScreenRect& r, float size, HAlign align, Colour colour, bool shadow = true) {
    if (!fonts.has_outlines(font) || text.empty() || size <= 0.5f) {
        return;
    }
    const float d = std::round(std::max(1.0f, size * 0.06f));
    const Colour shade(kShadow.r, kShadow.g, kShadow.b, kShadow.a * colour.a);
    for (const PlacedLine& line : place_lines(fonts, font, text, r, size, align)) {
        if (shadow) {
            ui.shadowed_text(fonts, font, size, line.text, line.x, line.baseline, colour, shade, d);
        } else {
            ui.text(fonts, font, size, line.text, line.x, line.baseline, colour);
        }
    }
}

}  // namespace

void GlRenderer::draw_widgets(Engine& engine, FontLibrary& fonts) {
    UiPainter& ui = *m_ui;
    const Font sans{};
    const int width = std::max(m_window.width(), 1);
    const int height = std::max(m_window.height(), 1);
    const float k = ui_scale(width, height);
    // The pointer's state as the input system left it this frame; the painter only shows it.
    const WidgetInput* pointer = engine.find_service<WidgetInput>();
    auto is_pressed = [&](const Widget* w) { return pointer && pointer->pressed() == w; };
    auto is_hovered = [&](const Widget* w) { return pointer && pointer->hovered() == w; };

    // The blood lies on the water, under the HUD: the hunger bar and the task stay readable.
    if (const BloodOverlay* blood = engine.find_service<BloodOverlay>()) {
        if (const float shown = blood->shown(); shown > 0.0f) {
            ui.vignette(width, height, Colour(0.55f, 0.0f, 0.02f, shown * 0.9f));
        }
    }

    for (Widget* widget : shown_widgets(engine)) {
        const ScreenRect r = widget_rect(*widget, width, height);
        const Colour c = widget->color;
        if (auto* button = dynamic_cast<Button*>(widget)) {
            Colour body = tint(kButton, c);
            if (!button->interactable) {
                body = {0.25f, 0.27f, 0.3f, 0.75f * c.a};
            } else if (is_pressed(widget)) {
                body = body * Colour(0.7f, 0.7f, 0.7f, 1.0f);
            } else if (is_hovered(widget)) {
                body = body * Colour(1.4f, 1.4f, 1.4f, 1.0f);
            }
            const float radius = std::min(r.h * 0.3f, 14.0f * k);
            ui.outlined_rect(
                r.x, r.y, r.w, r.h, radius, body, 2 * k,
                button->interactable ? tint(kButtonEdge, c) : Colour(0.4f, 0.4f, 0.45f, 0.6f));
            draw_text(ui, fonts, sans, button->caption, r,
                      fitted_size(fonts, sans, button->caption, r, k), HAlign::center,
                      button->interactable ? Colour(1.0f) : Colour(0.7f, 0.7f, 0.7f, 1.0f));
        } else if (auto* label = dynamic_cast<Label*>(widget)) {
            const HAlign align = label->align == Label::Align::center  ? HAlign::center
                                 : label->align == Label::Align::right ? HAlign::right
                                                                       : HAlign::left;
            draw_text(ui, fonts, fonts.find(label->font), label->text(), r,
                      float(label->font_size) * k, align, c);
        } else if (auto* slider = dynamic_cast<Slider*>(widget)) {
            const float span = slider->max - slider->min;
            const float t =
                span != 0 ? std::clamp((slider->value() - slider->min) / span, 0.0f, 1.0f) : 0.0f;
            const float track_h = std::max(r.h * 0.28f, 4.0f * k);
            const float ty = r.y + (r.h - track_h) * 0.5f;
            ui.rect(r.x, ty, r.w, track_h, track_h * 0.5f, kTrack);
            ui.rect(r.x, ty, r.w * t, track_h, track_h * 0.5f,
                    tint(Colour(0.3f, 0.8f, 0.95f, 1.0f), c));
            const float knob = std::max(r.h * 0.45f, 6.0f * k);
            const bool held = is_hovered(widget);
            ui.circle(r.x + r.w * t, r.y + r.h * 0.5f, knob + 2 * k, kShadow);
            ui.circle(r.x + r.w * t, r.y + r.h * 0.5f, knob,
                      held ? Colour(1.0f) : Colour(0.88f, 0.95f, 1.0f, 1.0f));
        } else if (auto* bar = dynamic_cast<ProgressBar*>(widget)) {
            const float radius = r.h * 0.5f;
            ui.rect(r.x - 2 * k, r.y - 2 * k, r.w + 4 * k, r.h + 4 * k, radius + 2 * k, kTrack);
            ui.rect(r.x, r.y, r.w * bar->fill(), r.h, radius, c);
        } else if (auto* toggle = dynamic_cast<Toggle*>(widget)) {
            const float box = std::min(r.h, r.w) * 0.8f;
            const float bx = r.x, by = r.y + (r.h - box) * 0.5f;
            // The edge and the body as one shape, each pixel blended once.
            ui.outlined_rect(bx + 2 * k, by + 2 * k, box - 4 * k, box - 4 * k, box * 0.18f,
                             tint(kButton, c), 2 * k, tint(kButtonEdge, c));
            if (toggle->value()) {
                ui.rect(bx + box * 0.25f, by + box * 0.25f, box * 0.5f, box * 0.5f, box * 0.1f,
                        Colour(1.0f));
            }
            const ScreenRect caption{bx + box + 12 * k, r.y, r.w - box - 12 * k, r.h};
            draw_text(ui, fonts, sans, toggle->caption, caption, std::min(r.h * 0.55f, 28.0f * k),
                      HAlign::left, Colour(1.0f));
        } else if (auto* sprite = dynamic_cast<Sprite*>(widget)) {
            if (sprite->object().get<VirtualJoystick>()) {
                continue;  // the joystick draws itself, with its knob
            }
            if (sprite->image == "joystick") {
                ui.ring(r.center().x, r.center().y, std::min(r.w, r.h) * 0.5f, 3 * k, c);
            } else {
                // The selection marks of level buttons are named images: a bright blue ring
                // for the chosen one, a dim one for the others (red read as an error).
                Colour fill = c;
                if (sprite->image == "Button Blue A") {
                    fill = Colour(0.3f, 0.75f, 1.0f, c.a);
                } else if (sprite->image == "Button Red A") {
                    fill = Colour(0.25f, 0.32f, 0.38f, 0.5f * c.a);
                }
                ui.rect(r.x, r.y, r.w, r.h, std::min({18.0f * k, r.w * 0.5f, r.h * 0.5f}), fill);
            }
        }
    }

    // The joysticks: ring, pad and knob at their deflection.
    for (Behaviour* b : engine.behaviours()) {
        auto* stick = dynamic_cast<VirtualJoystick*>(b);
        if (!stick || !stick->is_active_and_enabled()) {
            continue;
        }
        const Vec3 centre = stick->screen_center;
        const float radius = stick->screen_radius;
        const bool active = stick->stick_active();
        ui.ring(centre.x, centre.y, radius, 3 * k, Colour(0.85f, 0.95f, 1.0f, active ? 0.8f : 0.5f),
                Colour(0.0f, 0.05f, 0.1f, active ? 0.35f : 0.22f));
        const float knob = radius * 0.38f;
        const float reach = radius - knob;
        const float kx = centre.x + std::clamp(stick->axisX.value, -1.0f, 1.0f) * reach;
        const float ky = centre.y - std::clamp(stick->axisY.value, -1.0f, 1.0f) * reach;
        ui.circle(kx, ky, knob, Colour(0.9f, 0.97f, 1.0f, active ? 0.85f : 0.55f));
    }

    // The immediate-mode GUI's windows (lobby, in-room screens) above the widget kit, under
    // the ad card.
    if (Gui* gui = engine.find_service<Gui>()) {
        paint_gui(gui->draw_list(), fonts, ui);
    }

    if (const Ads* ads = engine.find_service<Ads>(); ads && ads->card_open()) {
        ui.rect(0, 0, float(width), float(height), 0, Colour(0.0f, 0.02f, 0.05f, 0.78f));
        const ScreenRect card = ad_card_rect(width, height);
        ui.rect(card.x, card.y, card.w, card.h, 24 * k, Colour(0.93f, 0.96f, 0.98f, 1.0f));
        ui.rect(card.x, card.y, card.w, 120 * k, 24 * k, Colour(0.05f, 0.35f, 0.5f, 1.0f));
        ui.rect(card.x, card.y + 96 * k, card.w, 24 * k, 0, Colour(0.05f, 0.35f, 0.5f, 1.0f));
        draw_text(ui, fonts, sans, "ADVERTISEMENT", {card.x, card.y, card.w, 120 * k}, 40 * k,
                  HAlign::center, Colour(1.0f));
        const std::string network = "House advert · network " + std::to_string(ads->card_network());
        draw_text(ui, fonts, sans, network, {card.x, card.y + 160 * k, card.w, 60 * k}, 32 * k,
                  HAlign::center, Colour(0.1f, 0.2f, 0.28f, 1.0f), false);
        draw_text(ui, fonts, sans, "Thank you for playing Fintide.\nClose this card to carry on.",
                  {card.x, card.y + 250 * k, card.w, 150 * k}, 26 * k, HAlign::center,
                  Colour(0.25f, 0.32f, 0.38f, 1.0f), false);
        const ScreenRect close = ad_close_rect(width, height);
        ui.circle(close.center().x, close.center().y, close.w * 0.5f,
                  Colour(0.9f, 0.3f, 0.25f, 1.0f));
        draw_text(ui, fonts, sans, "✕", close, 34 * k, HAlign::center, Colour(1.0f), false);
    }
}

}  // namespace fintide
