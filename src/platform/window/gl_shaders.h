#pragma once

namespace fintide::shaders {

// The lit scene: meshes (rigid or swaying), terrain and instanced detail objects; with
// INSTANCED, CAUSTICS and WATER defined as the pass needs.
extern const char* const scene_vertex;
// shade(): light, fog and the water's look; put before the stage that shades (the vertex
// stage with VERTEX_LIGHTING, else the fragment stage).
extern const char* const scene_shade;
extern const char* const scene_fragment;
// Screen-space quads of the widget kit, one program per KIND (0..3): rounded rectangles,
// coverage glyphs, rings, vignette.
extern const char* const ui_vertex;
extern const char* const ui_fragment;

}  // namespace fintide::shaders
