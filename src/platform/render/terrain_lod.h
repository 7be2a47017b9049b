#pragma once

#include <functional>

namespace fintide {

// How far cells `step` points wide stray from the finer heights they span, over the grid
// points [i0, i1] × [j0, j1] (the last cells as wide as is left): each cell split along its
// diagonal from (i, j) to (i + step, j + step), as the ground's triangles are.
float coarse_error(const std::function<float(int, int)>& height, int i0, int j0, int i1, int j1,
                   int step);

}  // namespace fintide
