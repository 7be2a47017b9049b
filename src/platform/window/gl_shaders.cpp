#include "platform/window/gl_shaders.h"

namespace fintide::shaders {

// Light, fog and the water's look, shared by both stages: with VERTEX_LIGHTING (the fast
// level) the vertex stage shades and the fragment stage only writes the colour.
const char* const scene_shade = R"(
uniform vec4 u_color;
uniform vec3 u_camera;
uniform vec3 u_fog_color;
uniform float u_fog_density;  // 1/units: exp(-distance × density) of the colour survives
uniform vec3 u_light_dir;     // the way the light travels (downwards)
uniform float u_time;         // seconds, for the moving light
uniform float u_water_level;  // world y of the surface
uniform float u_unlit;        // 1: no shading (effects)

float caustic(vec2 q, float t) {
    float c = sin(q.x + t * 0.9) + sin(q.y * 1.3 - t * 0.7 + sin(q.x * 0.7)) +
              sin((q.x + q.y) * 0.8 + t * 1.1);
    return pow(clamp(1.0 - abs(c) * 0.5, 0.0, 1.0), 6.0);
}

vec4 shade(vec3 world, vec3 n, vec4 vertex_color) {
    vec4 base = vertex_color * u_color;
    float depth = max(u_water_level - world.y, 0.0);
#ifdef WATER
    // The surface seen from below: bright where the sky shows through, rippling.
    vec2 q = world.xz * 0.08;
    float ripple = 0.5 + 0.25 * sin(q.x * 3.0 + u_time) + 0.25 * sin(q.y * 2.6 - u_time * 0.8 + q.x);
    vec3 col = mix(u_fog_color * 1.6 + vec3(0.05, 0.1, 0.1), vec3(0.75, 0.95, 1.0), ripple * 0.35);
#else
    float diffuse = max(dot(n, -u_light_dir), 0.0);
    float light = 0.4 + 0.6 * diffuse;
    light *= mix(1.0, 0.6, clamp(depth / 60.0, 0.0, 1.0));
#ifdef CAUSTICS
    light += caustic(world.xz * 0.22, u_time) * 0.5 * max(n.y, 0.0) * exp(-depth * 0.03);
#endif
    vec3 col = base.rgb * light * mix(vec3(1.0), vec3(0.7, 0.9, 1.0), clamp(depth / 30.0, 0.0, 1.0));
    if (u_unlit > 0.5) {
        col = base.rgb;
    }
#endif
    float fog = 1.0 - exp(-length(world - u_camera) * u_fog_density);
    return vec4(mix(col, u_fog_color, fog), base.a);
}
)";

const char* const scene_vertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
#ifdef INSTANCED
layout(location = 3) in vec4 a_instance;  // world position, uniform scale
layout(location = 4) in float a_yaw;      // radians about +Y
#endif
uniform mat4 u_model;
uniform mat3 u_normal_matrix;
uniform mat4 u_view_proj;
// Swim sway: amplitude at the tail (units), phase (radians), nose z, body length (0: rigid).
uniform vec4 u_sway;
out vec3 v_world;
out vec3 v_normal;
out vec4 v_color;

void main() {
    vec3 p = a_position;
    vec3 n = a_normal;
    if (u_sway.w > 0.0) {
        // The nose holds its line; the sway grows towards the tail and travels backwards.
        float t = clamp((u_sway.z - p.z) / u_sway.w, 0.0, 1.0);
        float wave = u_sway.y - t * 3.0;
        p.x += u_sway.x * t * t * sin(wave);
        float slope = u_sway.x * (2.0 * t * sin(wave) - 3.0 * t * t * cos(wave)) / u_sway.w;
        n = normalize(vec3(n.x + n.z * slope, n.y, n.z));
    }
#ifdef INSTANCED
    float c = cos(a_yaw);
    float s = sin(a_yaw);
    vec3 world = vec3(c * p.x + s * p.z, p.y, -s * p.x + c * p.z) * a_instance.w + a_instance.xyz;
    v_normal = vec3(c * n.x + s * n.z, n.y, -s * n.x + c * n.z);
#else
    vec3 world = (u_model * vec4(p, 1.0)).xyz;
    v_normal = u_normal_matrix * n;
#endif
    v_world = world;
#ifdef VERTEX_LIGHTING
    // Faces are flat, so a vertex's normal is its face's: shading here looks the same.
    vec3 nn = normalize(v_normal);
    // Seen from behind (fins, leaves): light the side that faces the camera.
    if (dot(nn, u_camera - world) < 0.0) {
        nn = -nn;
    }
    v_color = shade(world, nn, a_color);
#else
    v_color = a_color;
#endif
    gl_Position = u_view_proj * vec4(world, 1.0);
}
)";

const char* const scene_fragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec4 v_color;
out vec4 o_color;

void main() {
#ifdef VERTEX_LIGHTING
    o_color = v_color;
#else
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) {
        n = -n;
    }
    o_color = shade(v_world, n, v_color);
#endif
}
)";

const char* const ui_vertex = R"(
layout(location = 0) in vec2 a_position;  // pixels, y down
layout(location = 1) in vec2 a_local;     // pixels from the shape's centre
layout(location = 2) in vec4 a_params;    // half width, half height, radius, mode
layout(location = 3) in vec2 a_uv;
layout(location = 4) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_local;
flat out vec4 v_params;
out vec2 v_uv;
out vec4 v_color;

void main() {
    v_local = a_local;
    v_params = a_params;
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_position.x / u_screen.x * 2.0 - 1.0, 1.0 - a_position.y / u_screen.y * 2.0,
                       0.0, 1.0);
}
)";

const char* const ui_fragment = R"(
in vec2 v_local;
flat in vec4 v_params;
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
uniform sampler2D u_atlas;

void main() {
    int mode = int(v_params.w + 0.5);
    float alpha = 1.0;
    if (mode == 0) {  // rounded rectangle
        vec2 q = abs(v_local) - v_params.xy + v_params.z;
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - v_params.z;
        alpha = clamp(0.5 - d, 0.0, 1.0);
    } else if (mode == 1) {  // glyph: 8-bit coverage in the atlas's red channel
        alpha = texture(u_atlas, v_uv).r;
    } else if (mode == 2) {  // ring: radius z, half thickness x
        float d = abs(length(v_local) - v_params.z) - v_params.x;
        alpha = clamp(0.5 - d, 0.0, 1.0);
    } else {  // vignette: clear in the middle, full at the corners
        float r = length(v_local / v_params.xy);
        alpha = smoothstep(0.35, 1.25, r);
    }
    o_color = vec4(v_color.rgb, v_color.a * alpha);
}
)";

}  // namespace fintide::shaders
