#pragma once

#include <algorithm>

namespace fintide {

// Faces round a part of a body in its distant stand-in (MeshLibrary::add with a stand-in):
// a body drawn far off is a few dozen pixels across, and about half of them draw the same
// outline there.
constexpr int faces_round(int n, bool distant) {
    return distant ? std::min(n, std::max(3, (n + 1) / 2)) : n;
}

}  // namespace fintide
