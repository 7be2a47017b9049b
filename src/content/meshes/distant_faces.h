#pragma once

#include <algorithm>

namespace fintide {

// Pixels in a smooth body's screen radius below which its stand-in is drawn: a body drawn
// far off is a few dozen pixels across, and about half the faces round each part (as
// faces_round gives them) draw the same outline there.
constexpr float kDistantBodyPixels = 48.0f;

// Faces round a part of a body in its distant stand-in.
constexpr int faces_round(int n, bool distant) {
    return distant ? std::min(n, std::max(3, (n + 1) / 2)) : n;
}

}  // namespace fintide
