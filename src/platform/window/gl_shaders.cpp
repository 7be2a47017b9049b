#include "platform/window/gl_shaders.h"

namespace fintide::shaders {

// Light, fog and the water's look, shared by both stages. Every level lights and fogs per
// vertex (bodies are smooth and the ground's cells small, so per pixel it looks the same and
// costs a software rasterizer most of its frame); with CAUSTICS the pixels add only what is
// finer than a triangle: the moving light on lit things, the ripples of the surface.
const char* const scene_shade = R"(
uniform vec4 u_color;
uniform vec3 u_camera;
uniform vec3 u_fog_color;
uniform float u_fog_density;  // 1/units: exp(-distance × density) of the colour survives
uniform vec3 u_light_dir;     // the way the light travels (downwards)
uniform float u_time;         // seconds, for the moving light
uniform float u_water_level;  // world y of the surface
uniform float u_unlit;        // 1: no shading (effects)
uniform float u_soft;         // 1: see-through puffs whose rims fade (clouds)

// sin(2π p) as two parabolas: a sine per pixel is dear in software, this is five operations.
vec3 wave(vec3 p) {
    vec3 f = fract(p + 0.5) - 0.5;
    return 8.0 * f * (1.0 - 2.0 * abs(f));
}

// The moving light: three travelling waves, bright where they cancel. Their phases (in
// turns) are all but linear across a triangle, so the vertex stage works them out.
vec3 caustic_phases(vec2 q, float t) {
    return vec3(q.x + t * 0.9, q.y * 1.3 - t * 0.7 + sin(q.x * 0.7), (q.x + q.y) * 0.8 + t * 1.1) *
           0.15915494;
}
float caustic(vec3 phases) {
    vec3 w = wave(phases);
    float c = clamp(1.0 - abs(w.x + w.y + w.z) * 0.5, 0.0, 1.0);
    float c2 = c * c;
    return c2 * c2 * c2;
}

// Wind-blown ripples: a warped sine across the floor with a sharper second crest, faded out
// by RIPPLE_REACH metres, before they would shimmer in the distance (the renderer defines it,
// and draws the ground further off without them). Only under water, so the island's grass
// stays flat.
// The vertex stage works out the phase (in turns) and the depth of the crests; the pixels
// only fold the phase into a crest.
#ifdef RIPPLES
vec2 ripple_field(vec3 world) {
    float fade = clamp(1.0 - length(world - u_camera) / RIPPLE_REACH, 0.0, 1.0) *
                 step(world.y, u_water_level - 1.0);
    vec2 q = world.xz;
    float warp = sin(q.x * 0.21 + q.y * 0.13) * 1.7 + sin(q.y * 0.37 - q.x * 0.09) * 0.9;
    return vec2(dot(q, vec2(0.61, 0.41)) + warp * 0.159, fade * 0.1);
}

// Each ripple is a parabola, round on the crest and creased in the trough, as wind-blown sand
// lies.
float sand_ripple(vec2 field) {
    float t = fract(field.x);
    return 1.0 + field.y * (t * (1.0 - t) * 5.0 - 0.6);
}
#endif

// Under water the haze is lighter looking up towards the surface and darker looking down; at
// the horizon it is the clear colour, so the two meet without a seam.
// In air it is the sky's horizon. No branches: software rasterizers pay for both sides.
vec3 haze(vec3 view) {
    float below = step(u_camera.y, u_water_level);
    vec3 air = min(u_fog_color * vec3(1.22, 1.18, 1.12), vec3(1.0));
    return mix(air, u_fog_color * (1.0 + 0.45 * clamp(view.y, -0.8, 1.0)), below);
}

float fog_at(vec3 world) {
    return 1.0 - exp(-length(world - u_camera) * u_fog_density);
}

// The surface seen from below or above, by its ripple (0..1), before the fog. From below it
// is dimmer: the deep is what it mirrors.
vec3 water_colour(float ripple) {
    vec3 col = mix(u_fog_color * 1.6 + vec3(0.05, 0.1, 0.1), vec3(0.75, 0.95, 1.0), ripple * 0.35);
    return col * (1.0 - 0.2 * step(u_camera.y, u_water_level));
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
#ifdef PARTICLES
layout(location = 5) in vec4 a_tint;      // each particle's own colour
#endif
layout(location = 6) in float a_bone;     // of a rigged mesh's skeleton
uniform mat4 u_model;
uniform mat3 u_normal_matrix;
uniform mat4 u_view_proj;
// Swim sway: amplitude at the tail (units), phase (radians), nose z, body length (0: rigid).
uniform vec4 u_sway;
// Limbs: kick amplitude (per metre behind the hip), hip z.
uniform vec4 u_limbs;
uniform mat4 u_bones[16];  // RIGGED: each vertex follows its bone
out vec4 v_color;  // lit and fogged; the water at the fine level: the haze and the fog
#ifdef SUN
out vec3 v_world;
#endif
#if defined(BELOW) && defined(CAUSTICS)
out vec2 v_ripple_phases;
out vec3 v_ripple_gain;  // colour added by the ripple (0..1)
#endif
#ifdef CAUSTICS
out vec3 v_phases;  // the caustic's or the surface ripples' phases, in turns
#if !defined(WATER)
out vec3 v_caustic;  // how much of the moving light the pixel's colour gains
#endif
#endif
#ifdef RIPPLES
out vec2 v_ripple;
#endif

void main() {
    vec3 p = a_position;
    vec3 n = a_normal;
    vec4 colour = a_color;
#ifdef PARTICLES
    colour *= a_tint;
#endif
    // Only bodies that bend have RIGGED or SWIMS: a software rasterizer runs both sides of a
    // branch, so the ground and rigid meshes would pay for every bone and wave per vertex.
#ifdef SWIMS
    float side = p.x >= 0.0 ? 0.0 : 3.14159;
    if (u_limbs.x > 0.0 && p.z < u_limbs.y) {
        // Flutter kick: each leg bends further the nearer the foot, the two in turn.
        float reach = u_limbs.y - p.z;
        p.y += u_limbs.x * reach * reach * sin(u_sway.y * 1.5 + side);
    }
#endif
#ifdef RIGGED
    mat4 bone = u_bones[int(a_bone + 0.5)];
    p = (bone * vec4(p, 1.0)).xyz;
    n = mat3(bone) * n;
#endif
#ifdef SWIMS
    if (u_sway.w > 0.0) {
        // The nose holds its line; the sway grows towards the tail and travels backwards.
        float t = clamp((u_sway.z - p.z) / u_sway.w, 0.0, 1.0);
        float wave = u_sway.y - t * 3.0;
        p.x += u_sway.x * t * t * sin(wave);
        float slope = u_sway.x * (2.0 * t * sin(wave) - 3.0 * t * t * cos(wave)) / u_sway.w;
        n = normalize(vec3(n.x + n.z * slope, n.y, n.z));
    }
#endif
#ifdef INSTANCED
    float c = cos(a_yaw);
    float s = sin(a_yaw);
    vec3 world = vec3(c * p.x + s * p.z, p.y, -s * p.x + c * p.z) * a_instance.w + a_instance.xyz;
    vec3 normal = vec3(c * n.x + s * n.z, n.y, -s * n.x + c * n.z);
#else
    vec3 world = (u_model * vec4(p, 1.0)).xyz;
    vec3 normal = u_normal_matrix * n;
#endif
    vec4 base = colour * u_color;
    vec3 view = normalize(world - u_camera);
    float fog = fog_at(world);
#ifdef SUN
    v_world = world;
#endif
#if defined(SKY) || defined(SUN)
    v_color = base;
#elif defined(BELOW)
    // From below, straight up the sky shows through a bright round window, cutting through
    // the haze as well; further out the surface mirrors the deep. All of it hangs on the
    // distance from the camera alone, which the rings follow; the colour is linear in the
    // ripple, which the fine level's pixels add (the fast level's vertices). Drawn opaque:
    // the clear colour that would show through is mixed in here.
    vec2 q = world.xz * 0.08;
    vec2 ripple_phases = vec2(q.x * 3.0 + u_time, q.y * 2.6 - u_time * 0.8 + q.x);
    float window = smoothstep(0.6, 0.86, view.y) * 0.9;
    const vec3 bright = vec3(0.72, 0.93, 1.0);
    vec3 flat_colour = mix(water_colour(0.0), bright * 0.88, window);
    vec3 gain = mix(water_colour(1.0) - water_colour(0.0), bright * 0.24, window);
    float haze_share = fog * (1.0 - window * (0.75 / 0.9));
    v_color = vec4(mix(u_fog_color, mix(flat_colour, haze(view), haze_share), base.a), 1.0);
    gain *= (1.0 - haze_share) * base.a;
#ifdef CAUSTICS
    v_ripple_phases = ripple_phases * 0.15915494;
    v_ripple_gain = gain;
#else
    v_color.rgb += gain * (0.5 + 0.25 * sin(ripple_phases.x) + 0.25 * sin(ripple_phases.y));
#endif
#elif defined(WATER)
    vec2 q = world.xz * 0.08;
    vec2 ripple_phases = vec2(q.x * 3.0 + u_time, q.y * 2.6 - u_time * 0.8 + q.x);
#ifdef CAUSTICS
    v_phases = vec3(ripple_phases * 0.15915494, 0.0);
    v_color = vec4(haze(view), fog);
#else
    float ripple = 0.5 + 0.25 * sin(ripple_phases.x) + 0.25 * sin(ripple_phases.y);
    v_color = vec4(mix(water_colour(ripple), haze(view), fog), base.a);
#endif
#else
    // Smooth bodies shade smoothly, flat pieces keep their faces' normals. Seen from behind
    // (fins, leaves): light the side that faces the camera.
    vec3 nn = normalize(normal);
    if (dot(nn, view) > 0.0) {
        nn = -nn;
    }
    float depth = max(u_water_level - world.y, 0.0);
    float light = (0.4 + 0.6 * max(dot(nn, -u_light_dir), 0.0)) *
                  mix(1.0, 0.6, clamp(depth / 60.0, 0.0, 1.0));
    vec3 tinted = base.rgb * mix(vec3(1.0), vec3(0.7, 0.9, 1.0), clamp(depth / 30.0, 0.0, 1.0));
    vec3 col = mix(tinted * light, base.rgb, u_unlit);
    v_color = vec4(mix(col, haze(view), fog), base.a);
#ifdef CAUSTICS
    v_phases = caustic_phases(world.xz * 0.22, u_time);
    v_caustic = tinted * (0.5 * max(nn.y, 0.0) * exp(-depth * 0.03) * (1.0 - fog) * (1.0 - u_unlit));
#endif
#endif
#if !defined(RIPPLES) && (!defined(INSTANCED) || defined(PARTICLES))
    // Puffs of a cloud fade towards their rims, so the cloud has no hard edges.
    v_color.a *= mix(1.0, pow(clamp(abs(dot(normalize(normal), view)), 0.0, 1.0), 1.5), u_soft);
#endif
#ifdef RIPPLES
    v_ripple = ripple_field(world);
#endif
    gl_Position = u_view_proj * vec4(world, 1.0);
#if defined(SKY) || defined(SUN)
    // On the far plane, behind everything.
    gl_Position.z = gl_Position.w;
#endif
}
)";

const char* const scene_fragment = R"(
in vec4 v_color;
#ifdef SUN
in vec3 v_world;
#endif
#if defined(BELOW) && defined(CAUSTICS)
in vec2 v_ripple_phases;
in vec3 v_ripple_gain;
#endif
#ifdef CAUSTICS
in vec3 v_phases;
#if !defined(WATER)
in vec3 v_caustic;
#endif
#endif
#ifdef RIPPLES
in vec2 v_ripple;
#endif
out vec4 o_color;

void main() {
    o_color = v_color;
#if defined(BELOW) && defined(CAUSTICS)
    vec3 w = wave(vec3(v_ripple_phases, 0.0));
    o_color.rgb += v_ripple_gain * (0.5 + 0.25 * (w.x + w.y));
#elif defined(BELOW)
#elif defined(WATER) && defined(CAUSTICS)
    vec3 w = wave(v_phases);
    float ripple = 0.5 + 0.25 * (w.x + w.y);
    o_color = vec4(mix(water_colour(ripple), v_color.rgb, v_color.a), u_color.a);
#elif defined(CAUSTICS) && !defined(WATER)
    o_color.rgb += caustic(v_phases) * v_caustic;
#endif
#ifdef RIPPLES
    o_color.rgb *= sand_ripple(v_ripple);
#endif
#ifdef SUN
    {
        // The sun: a hot disc in a wide glow, where the light comes from, added to the sky
        // only on a cap round it. Powers by squaring: x^896 and x^24 without a pow per pixel.
        float x = max(dot(normalize(v_world - u_camera), -u_light_dir), 0.0);
        float x8 = x * x;
        x8 *= x8;
        x8 *= x8;
        float x16 = x8 * x8;
        float x128 = x16 * x16;
        x128 *= x128;
        x128 *= x128;
        float x256 = x128 * x128;
        float x512 = x256 * x256;
        o_color = vec4(vec3(1.0, 0.95, 0.8) * (x512 * x256 * x128 * 0.9 + x16 * x8 * 0.25), 0.0);
    }
#endif
}
)";

const char* const ui_vertex = R"(
layout(location = 0) in vec2 a_position;  // pixels, y down
layout(location = 1) in vec2 a_local;     // pixels from the shape's centre
layout(location = 2) in vec4 a_params;    // half width, half height, radius, mode
layout(location = 3) in vec2 a_uv;
layout(location = 4) in vec4 a_color;
layout(location = 5) in vec3 a_layers;  // top coat from x to y, under coat out to z
layout(location = 6) in vec4 a_under;   // the under coat's colour
uniform vec2 u_screen;
out vec2 v_local;
flat out vec4 v_params;
out vec2 v_uv;
out vec4 v_color;
flat out vec3 v_layers;
flat out vec4 v_under;

void main() {
    v_local = a_local;
    v_params = a_params;
    v_uv = a_uv;
    v_color = a_color;
    v_layers = a_layers;
    v_under = a_under;
    gl_Position = vec4(a_position.x / u_screen.x * 2.0 - 1.0, 1.0 - a_position.y / u_screen.y * 2.0,
                       0.0, 1.0);
}
)";

const char* const ui_fragment = R"(
in vec2 v_local;
flat in vec4 v_params;
in vec2 v_uv;
in vec4 v_color;
flat in vec3 v_layers;
flat in vec4 v_under;
out vec4 o_color;
uniform sampler2D u_atlas;

// Distance from the edge of the rounded rectangle of half size v_params.xy, corner radius
// v_params.z: negative inside.
float edge_distance() {
    vec2 q = abs(v_local) - v_params.xy + v_params.z;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - v_params.z;
}

void main() {
    // KIND, one program each: rounded rectangle, glyph, layered shape, vignette, glyph over
    // its shadow.
#if KIND == 2 || KIND == 4
#if KIND == 2
    // The top coat over the under coat, as two shapes blended in turn would leave them.
    float d = edge_distance();
    float top = clamp(0.5 - max(d - v_layers.y, v_layers.x - d), 0.0, 1.0) * v_color.a;
    float under = clamp(0.5 - (d - v_layers.z), 0.0, 1.0) * v_under.a * (1.0 - top);
#else
    // The shadow is the glyph's own coverage read v_layers.xy up and left.
    float top = texture(u_atlas, v_uv).r * v_color.a;
    float under = texture(u_atlas, v_uv - v_layers.xy).r * v_under.a * (1.0 - top);
#endif
    float alpha = top + under;
    o_color = vec4((v_color.rgb * top + v_under.rgb * under) / max(alpha, 1.0e-4), alpha);
#else
#if KIND == 0
    float alpha = clamp(0.5 - edge_distance(), 0.0, 1.0);
#elif KIND == 1
    float alpha = texture(u_atlas, v_uv).r;  // 8-bit coverage in the atlas's red channel
#else
    float alpha = smoothstep(0.35, 1.25, length(v_local / v_params.xy));  // clear in the middle
#endif
    o_color = vec4(v_color.rgb, v_color.a * alpha);
#endif
}
)";

}  // namespace fintide::shaders
