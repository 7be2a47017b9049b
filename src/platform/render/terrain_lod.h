#pragma once

#include <functional>

#include <glm/vec3.hpp>

namespace fintide {

// How far cells `step` points wide stray from the finer heights they span, over the grid
// points [i0, i1] × [j0, j1] (the last cells as wide as is left): each cell split along its
// diagonal from (i, j) to (i + step, j + step), as the ground's triangles are.
float coarse_error(const std::function<float(int, int)>& height, int i0, int j0, int i1, int j1,
                   int step);

// The colour of one of a coarser cell's two facets over the grid cells [i0, i1) × [j0, j1):
// the mean of `colour(u, v, upper)` of the finest facets (cell (u, v), above or below its
// diagonal) whose middles lie on its side of the coarse cell's diagonal, from (i0, j0) to
// (i1, j1). `upper`: the facet above it, towards (i0, j1). As the finer facets blend at the
// distance the coarser ones are drawn, so the larger facets do not show.
glm::vec3 coarse_facet_colour(const std::function<glm::vec3(int, int, bool)>& colour, int i0,
                              int j0, int i1, int j1, bool upper);

}  // namespace fintide
