#pragma once

#include <algorithm>

#include "platform/gui/widgets.h"
#include "values/value.h"

namespace fintide {

// Where a widget lands on a real screen. Kept free of GL so headless tests check the same
// rules the window draws by.
struct ScreenRect {
    float x = 0, y = 0, w = 0, h = 0;  // pixels, y down
    bool contains(Vec3 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    Vec3 center() const { return {x + w * 0.5f, y + h * 0.5f, 0.0f}; }
};

constexpr float kReferenceWidth = 1280.0f;
constexpr float kReferenceHeight = 720.0f;

// Reference pixels to real ones: uniform, so widgets keep their shape on any aspect.
inline float ui_scale(float width, float height) {
    return std::max(std::min(width / kReferenceWidth, height / kReferenceHeight), 1e-3f);
}
inline float ui_scale(int width, int height) {
    return ui_scale(float(width), float(height));
}

inline ScreenRect widget_rect(const Widget& w, int width, int height) {
    const float k = ui_scale(width, height);
    return {w.anchor.x * float(width) + w.offset.x * k, w.anchor.y * float(height) + w.offset.y * k,
            w.size.x * k, w.size.y * k};
}

// The house-ad card and its close button, centred on the screen.
inline ScreenRect ad_card_rect(int width, int height) {
    const float k = ui_scale(width, height);
    return {float(width) * 0.5f - 420 * k, float(height) * 0.5f - 250 * k, 840 * k, 500 * k};
}
inline ScreenRect ad_close_rect(int width, int height) {
    const ScreenRect card = ad_card_rect(width, height);
    const float k = ui_scale(width, height);
    return {card.x + card.w - 76 * k, card.y + 16 * k, 60 * k, 60 * k};
}

}  // namespace fintide
