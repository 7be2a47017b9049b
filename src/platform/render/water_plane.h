#pragma once

#include "platform/render/mesh.h"

namespace fintide {

// The sea's surface as the renderer lays it round the camera: a grid over [-1, 1] on the XZ
// plane (scaled to the far clip), kWaterCells cells a side, rather than one quad: the fast
// level fogs per vertex, and fog is not linear. The cells come in square rings round the
// middle, innermost first, so that a prefix of the indices covers a square round the camera.
constexpr int kWaterCells = 24;
MeshData water_plane();
// How many of water_plane()'s first indices cover every point within `half_side` of the
// middle on both axes (in the grid's units); all of them from 1 on.
int water_indices_within(float half_side);

}  // namespace fintide
