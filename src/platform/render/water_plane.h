#pragma once

#include "platform/render/mesh.h"

namespace fintide {

// The sea's surface seen from above as the renderer lays it round the camera: a grid over
// [-1, 1] on the XZ plane (scaled to the far clip), kWaterCells cells a side, rather than one
// quad: it is fogged per vertex, and fog is not linear.
constexpr int kWaterCells = 24;
MeshData water_plane();

// The surface seen from below: a disc of radius 1 round the middle on the XZ plane (scaled
// past the far clip), in kSurfaceRings rings of kSurfaceSegments each. What the surface shows
// from below hangs on the distance from the camera above which it lies, so it is shaded at
// the rings' corners; the rings lie closest near the middle (ring i out to (i / n)²), where
// the bright window's rim is.
constexpr int kSurfaceRings = 16;
constexpr int kSurfaceSegments = 16;
MeshData surface_rings();

}  // namespace fintide
