/*
 * Intersects rectangles by their edges; disjoint ones get zero width or height instead of a
 * negative size.
 */
#include "platform/gui/draw_list.h"

#include <algorithm>

namespace fintide {

Rect Rect::intersect(const Rect& o) const {
    const float x0 = std::max(x, o.x);
    const float y0 = std::max(y, o.y);
    const float x1 = std::min(right(), o.right());
    const float y1 = std::min(bottom(), o.bottom());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace fintide
