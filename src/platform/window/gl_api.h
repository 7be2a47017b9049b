#pragma once

// The GL the renderer calls: OpenGL 3.3 core through epoxy on the desktop, WebGL2 (OpenGL ES
// 3.0) in the browser. The renderer keeps to what both have, and its shaders are written once
// in the GLSL both compile; kGlslHeader opens each of them.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
namespace fintide {
// ES has no default float precision in the fragment stage.
inline constexpr const char* kGlslHeader =
    "#version 300 es\nprecision highp float;\nprecision highp int;\n";
}  // namespace fintide
#else
#include <epoxy/gl.h>
namespace fintide {
inline constexpr const char* kGlslHeader = "#version 330 core\n";
}  // namespace fintide
#endif
