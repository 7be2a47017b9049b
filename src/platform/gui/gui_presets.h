#pragma once

#include "platform/gui/draw_list.h"
#include "platform/gui/gui_layout.h"

namespace fintide {

// Shorthands for immediate-mode screens: a control of a fixed width, height or both (pixels),
// the rest left to the layout, and the plain text colours the screens tint with.
inline LayoutOptions fixed_width(float width) {
    LayoutOptions o;
    o.width = width;
    return o;
}
inline LayoutOptions fixed_height(float height) {
    LayoutOptions o;
    o.height = height;
    return o;
}
inline LayoutOptions fixed_size(float width, float height) {
    LayoutOptions o;
    o.width = width;
    o.height = height;
    return o;
}

// A list's scroll view: at most `height` tall, shorter when its window lacks the room, so
// the buttons under it stay inside.
inline LayoutOptions shrinking_list(float width, float height) {
    LayoutOptions o = fixed_size(width, height);
    o.min_height = 60.0f;
    return o;
}

inline const Color kWhite{1, 1, 1, 1};
inline const Color kYellow{1, 0.92156863f, 0.015686275f, 1};
inline const Color kGreen{0, 1, 0, 1};

}  // namespace fintide
