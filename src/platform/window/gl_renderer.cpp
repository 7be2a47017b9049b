#include "platform/window/gl_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <vector>

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/ads/ads.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/vec_math.h"
#include "platform/gui/gui.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/blood_overlay.h"
#include "platform/render/camera.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/png_file.h"
#include "platform/render/pose.h"
#include "platform/render/quality.h"
#include "platform/render/terrain.h"
#include "platform/render/water_plane.h"
#include "platform/window/draw_surface.h"
#include "platform/window/frustum.h"
#include "platform/window/gl_mesh.h"
#include "platform/window/gl_shaders.h"
#include "platform/window/gl_terrain.h"
#include "platform/window/ui_painter.h"

namespace fintide {

namespace {

constexpr float kVanishSeconds = 0.45f;
constexpr float kHardBeat = 6.0f;  // an animation speed this high is a lunge
const glm::vec4 kWeedColour{0.16f, 0.5f, 0.25f, 1.0f};
const glm::vec4 kRockColour{0.42f, 0.4f, 0.36f, 1.0f};
const glm::vec4 kGrassColour{0.34f, 0.55f, 0.22f, 1.0f};
const glm::vec3 kLightDir = glm::normalize(glm::vec3(0.3f, -1.0f, 0.4f));  // the way it travels
constexpr float kRippleReach = 45.0f;  // metres: the sea floor's ripples have faded out there

// The Renderer service the game finds: the GlRenderer itself is registered under its own type
// so that it takes its turns in the frame.
class RendererLink : public Renderer {
public:
    explicit RendererLink(GlRenderer& gl) : m_gl(gl) {}
    int screen_width() const override { return m_gl.screen_width(); }
    int screen_height() const override { return m_gl.screen_height(); }
    bool capture_screenshot(const std::filesystem::path& path) override {
        return m_gl.capture_screenshot(path);
    }
    bool draws_effects() const override { return m_gl.draws_effects(); }
    void spray(const Spray& spray) override { m_gl.spray(spray); }
    void streak(const Streak& streak) override { m_gl.streak(streak); }

private:
    GlRenderer& m_gl;
};

const Posture* posture_of(const Object& object) {
    if (const auto* p = object.get<Posture>()) {
        return p;
    }
    return object.parent() ? object.parent()->get<Posture>() : nullptr;
}

// The mesh may sit on a child of the object that carries the Animation, so the parent is tried as
// well, but no further up. Null when neither has one, and the caller then leaves the body unbent.
Animation* animation_of(const Object& object) {
    if (auto* a = object.get<Animation>()) {
        return a;
    }
    return object.parent() ? object.parent()->get<Animation>() : nullptr;
}

// A mote of marine snow: a tiny pale diamond facing +Z, drawn unlit and turned to face the
// camera (flat and of one colour, it looks the solid one it was at an eighth of the triangles).
MeshData mote_mesh() {
    MeshData m;
    MeshBuilder b(m);
    const glm::vec4 c(0.85f, 0.92f, 0.95f, 1.0f);
    const Vec3 top(0, 0.5f, 0), right(0.5f, 0, 0), bottom(0, -0.5f, 0), left(-0.5f, 0, 0);
    b.triangle(top, right, bottom, c);
    b.triangle(top, bottom, left, c);
    return m;
}

// A shaft of light hanging from the surface (y 0) down 1 unit, facing +Z: bright at the top
// and along its middle, fading to nothing at its edges and its foot.
MeshData shaft_mesh() {
    MeshData m;
    const float xs[4] = {-0.5f, -0.15f, 0.15f, 0.5f};
    const float edge[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    const float ys[3] = {0.0f, -0.35f, -1.0f};
    const float fall[3] = {1.0f, 0.55f, 0.0f};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 4; ++i) {
            // Each row down is wider: 0.1 across at the top, 0.16 at the foot. An instance is
            // scaled by its height, so a shaft 20 units tall is 2 wide at the surface and 3.2 at
            // its end.
            m.positions.push_back(Vec3(xs[i] * 0.1f * (1.0f + 0.3f * float(j)), ys[j], 0.0f));
            m.normals.push_back(Vec3(0, 0, 1));
            m.colors.push_back(glm::vec4(1.0f, 1.0f, 1.0f, edge[i] * fall[j]));
        }
    }
    for (std::uint32_t j = 0; j < 2; ++j) {
        for (std::uint32_t i = 0; i < 3; ++i) {
            // Vertices lie in rows of four, so a + 4 is the one below a and a + 5 the one
            // diagonally below. Two rows of three quads make twelve triangles.
            const std::uint32_t a = j * 4 + i, b = a + 1, c = a + 5, d = a + 4;
            m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
        }
    }
    return m;
}

// A cap of the unit sphere round +Y, out to where the sun's glow fades below a step of colour
// (x^24 / 4 < 1/512, x = cos 40°): the sun is added only on it.
MeshData sun_cap_mesh() {
    MeshData m;
    constexpr int kSegments = 16;
    constexpr float kAcross = 0.7f;  // radians from the middle to the rim
    m.positions.push_back(Vec3(0, 1, 0));
    for (int j = 0; j < kSegments; ++j) {
        const float a = 6.2831853f * float(j) / kSegments;
        m.positions.push_back(Vec3(std::sin(kAcross) * std::cos(a), std::cos(kAcross),
                                   std::sin(kAcross) * std::sin(a)));
    }
    for (const Vec3& p : m.positions) {
        m.normals.push_back(-p);
        m.colors.push_back(glm::vec4(1.0f));
    }
    for (std::uint32_t j = 0; j < kSegments; ++j) {
        m.indices.insert(m.indices.end(), {0, 1 + j, 1 + (j + 1) % kSegments});
    }
    return m;
}

}  // namespace

// The sky over dry land: a dome, pale at the horizon and deeper overhead, and a skirt below
// the horizon in the horizon's colour; tinted by the camera's background.
MeshData sky_mesh() {
    MeshData m;
    constexpr int kSegments = 24;
    const float elevations[] = {-0.5f, 0.0f, 0.12f, 0.35f, 0.7f, 1.5707963f};
    const glm::vec4 horizon(1.25f, 1.2f, 1.15f, 1.0f), zenith(0.72f, 0.85f, 1.12f, 1.0f);
    for (float e : elevations) {
        const float t = std::clamp(e / 1.5707963f, 0.0f, 1.0f);
        for (int j = 0; j < kSegments; ++j) {
            const float a = 6.2831853f * float(j) / kSegments;
            m.positions.push_back(
                Vec3(std::cos(e) * std::cos(a), std::sin(e), std::cos(e) * std::sin(a)));
            m.normals.push_back(-m.positions.back());
            m.colors.push_back(horizon + (zenith - horizon) * std::sqrt(t));
        }
    }
    const auto ring = std::uint32_t(kSegments);
    for (std::uint32_t i = 0; i + 1 < std::size(elevations); ++i) {
        for (std::uint32_t j = 0; j < ring; ++j) {
            const std::uint32_t a = i * ring + j, b = i * ring + (j + 1) % ring;
            m.indices.insert(m.indices.end(), {a, b + ring, b, a, a + ring, b + ring});
        }
    }
    return m;
}

// Not in the unnamed namespace: the renderer's header names it.
struct FrameUniforms {
    // What stays the same for all draws of one frame. render() fills it in once, and
    // set_frame_uniforms() copies it into each program as that program comes into use.
    glm::mat4 view_proj;
    Vec3 eye;
    glm::vec3 fog_colour;
    float fog_density;
    float time;
    float water_level;
};

namespace {

void set_frame_uniforms(GlProgram& p, const FrameUniforms& f) {
    p.use();
    glUniformMatrix4fv(p.uniform("u_view_proj"), 1, GL_FALSE, glm::value_ptr(f.view_proj));
    glUniform3f(p.uniform("u_camera"), f.eye.x, f.eye.y, f.eye.z);
    glUniform3f(p.uniform("u_fog_color"), f.fog_colour.r, f.fog_colour.g, f.fog_colour.b);
    glUniform1f(p.uniform("u_fog_density"), f.fog_density);
    glUniform3f(p.uniform("u_light_dir"), kLightDir.x, kLightDir.y, kLightDir.z);
    glUniform1f(p.uniform("u_time"), f.time);
    glUniform1f(p.uniform("u_water_level"), f.water_level);
    glUniform4f(p.uniform("u_sway"), 0, 0, 0, 0);
    glUniform4f(p.uniform("u_limbs"), 0, 0, 0, 0);
    glUniform1f(p.uniform("u_unlit"), 0.0f);
    glUniform1f(p.uniform("u_soft"), 0.0f);
    glUniform4f(p.uniform("u_color"), 1, 1, 1, 1);
    const glm::mat4 identity(1.0f);
    glUniformMatrix4fv(p.uniform("u_model"), 1, GL_FALSE, glm::value_ptr(identity));
    const glm::mat3 normal(1.0f);
    glUniformMatrix3fv(p.uniform("u_normal_matrix"), 1, GL_FALSE, glm::value_ptr(normal));
}

// Writes to the program in use, so p must be current already. The inverse transpose keeps normals
// perpendicular under uneven scale: a scale of (2, 1, 1) gives factors (0.5, 1, 1), where the
// model matrix itself would tilt them the wrong way.
void set_model(GlProgram& p, const glm::mat4& model) {
    glUniformMatrix4fv(p.uniform("u_model"), 1, GL_FALSE, glm::value_ptr(model));
    const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(model)));
    glUniformMatrix3fv(p.uniform("u_normal_matrix"), 1, GL_FALSE, glm::value_ptr(normal));
}

}  // namespace

GlRenderer::GlRenderer(Engine& engine, DrawSurface& surface)
    : Renderer(engine), m_engine_ref(engine), m_window(surface) {
    // Every level lights per vertex; the fine levels' programs (CAUSTICS) add the moving
    // light and the surface's ripples per pixel. Started here and checked at the first
    // ready(): the game loads its content and its first scene while the driver compiles.
    auto start = [&](GlProgram& p, const std::string& name, const std::string& defines) {
        p.start(name, shaders::scene_vertex, shaders::scene_fragment, defines, shaders::scene_shade,
                shaders::scene_shade);
    };
    const std::string fine = "#define CAUSTICS\n";
    const std::string ripples =
        fmt::format("#define RIPPLES\n#define RIPPLE_REACH {:.1f}\n", kRippleReach);
    for (int bends = 0; bends < kBends; ++bends) {
        const std::string body = std::string((bends & kRigged) ? "#define RIGGED\n" : "") +
                                 ((bends & kSwims) ? "#define SWIMS\n" : "");
        const std::string name = std::string("scene") + ((bends & kRigged) ? "+rigged" : "") +
                                 ((bends & kSwims) ? "+swims" : "");
        start(m_lit[0][bends], name, body);
        start(m_lit[1][bends], name + "+caustics", body + fine);
    }
    start(m_instanced, "details", "#define INSTANCED\n");
    start(m_instanced_caustics, "details+caustics", "#define INSTANCED\n" + fine);
    start(m_ground, "ground", ripples);
    start(m_ground_caustics, "ground+caustics", ripples + fine);
    start(m_sky_program, "sky", "#define SKY\n");
    start(m_sun_program, "sun", "#define SUN\n");
    start(m_particle_program, "particles", "#define INSTANCED\n#define PARTICLES\n");
    start(m_water[0], "water", "#define WATER\n");
    start(m_water[1], "water+ripples", "#define WATER\n" + fine);
    start(m_water_below[0], "water+below", "#define WATER\n#define BELOW\n");
    start(m_water_below[1], "water+below+ripples", "#define WATER\n#define BELOW\n" + fine);
    m_ui = std::make_unique<UiPainter>();
    m_ui->start();
    // A browser's GPU process starts on the compiles at a flush.
    glFlush();
    m_fallback = std::make_unique<GpuMesh>(capsule_mesh(0.5f, 2.0f));
    MeshData blob;
    MeshBuilder(blob).ellipsoid(Vec3(0.0f), Vec3(0.5f), glm::vec4(1.0f), 3, 5);
    m_particle_mesh = std::make_unique<GpuMesh>(blob);
    glGenBuffers(4, m_instances);
    glGenBuffers(2, m_sea_instances);
    glGenBuffers(1, &m_puff_instances);
    glGenBuffers(1, &m_shadow_instances);
    m_bolt = std::make_unique<GpuMesh>(bolt_mesh());
    m_blob = std::make_unique<GpuMesh>(blob_mesh());
    m_mote = std::make_unique<GpuMesh>(mote_mesh());
    m_shaft = std::make_unique<GpuMesh>(shaft_mesh());
    m_sky = std::make_unique<GpuMesh>(sky_mesh());
    m_sun = std::make_unique<GpuMesh>(sun_cap_mesh());
    m_water_grid = std::make_unique<GpuMesh>(water_plane());
    m_water_rings = std::make_unique<GpuMesh>(surface_rings());
}

bool GlRenderer::ready() {
    if (m_ready) {
        return *m_ready;
    }
    // Every program is asked, so that each failure is logged.
    bool ok = m_ui->finish();
    for (GlProgram* p : {&m_instanced, &m_instanced_caustics, &m_ground, &m_ground_caustics,
                         &m_sky_program, &m_sun_program, &m_particle_program}) {
        ok = p->finish() && ok;
    }
    for (int caustics = 0; caustics < 2; ++caustics) {
        for (GlProgram& p : m_lit[caustics]) {
            ok = p.finish() && ok;
        }
        ok = m_water[caustics].finish() && ok;
        ok = m_water_below[caustics].finish() && ok;
    }
    if (!ok) {
        log::error("renderer: shaders did not build; the window shows the clear colour only");
    }
    log::info("renderer: {} / {}", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    m_ready = ok;
    return ok;
}

GlRenderer::~GlRenderer() {
    m_meshes.clear();
    m_terrains.clear();
    glDeleteBuffers(4, m_instances);
    glDeleteBuffers(2, m_sea_instances);
    glDeleteBuffers(1, &m_puff_instances);
    glDeleteBuffers(1, &m_shadow_instances);
    if (!m_pending_capture.empty()) {
        write_capture();  // asked for in the last frame, which never reached its GUI phase
    }
}

int GlRenderer::screen_width() const {
    return m_window.width();
}
int GlRenderer::screen_height() const {
    return m_window.height();
}

void GlRenderer::object_destroyed(Object& object) {
    m_particles.forget(object);
    m_strides.erase(&object);
    m_posed.erase(&object);
    m_lunges.erase(&object);
    m_vanishing.erase(&object);
    if (auto* collider = object.get<TerrainCollider>()) {
        m_terrains.erase(collider);
    }
}

const GlRenderer::MeshSet& GlRenderer::meshes_for(Engine& engine, const std::string& name) {
    MeshLibrary* library = engine.find_service<MeshLibrary>();
    if (library && library->revision() != m_mesh_revision) {
        m_meshes.clear();  // a mesh was replaced: upload again on next use
        m_mesh_revision = library->revision();
    }
    auto it = m_meshes.find(name);
    if (it != m_meshes.end()) {
        return it->second;
    }
    MeshSet set;
    if (const MeshData* data = library ? library->find(name) : nullptr) {
        set.near = std::make_unique<GpuMesh>(*data);
        const float pixels = library->distant_pixels(name);
        const MeshData* distant =
            pixels > 0.0f ? library->find(MeshLibrary::distant_name(name)) : nullptr;
        if (distant) {
            set.distant = std::make_unique<GpuMesh>(*distant);
            set.distant_pixels = pixels;
        }
    } else if (!name.empty()) {
        log::warn("renderer: no mesh named \"{}\"; drawing a capsule in its place", name);
    }
    return m_meshes.emplace(name, std::move(set)).first->second;
}

template <class Fn>
void GlRenderer::for_each_terrain(Engine& engine, Fn&& fn) {
    for (Object* object : engine.objects()) {
        if (!object->active_in_hierarchy()) {
            continue;
        }
        const auto* terrain = object->get<Terrain>();
        const auto* collider = object->get<TerrainCollider>();
        if (terrain && collider && terrain->enabled()) {
            fn(*terrain, *collider);
        }
    }
}

GlTerrain* GlRenderer::terrain_for(const TerrainCollider& collider, const Terrain& terrain) {
    auto it = m_terrains.find(&collider);
    if (it != m_terrains.end() && (it->second->built_size() != collider.size ||
                                   it->second->built_origin() != collider.world_center())) {
        m_terrains.erase(it);
        it = m_terrains.end();
    }
    if (it == m_terrains.end()) {
        it = m_terrains
                 .emplace(
                     &collider,
                     std::make_unique<GlTerrain>(
                         collider, terrain.surface,
                         terrain.under_sea ? water_level : std::numeric_limits<float>::infinity()))
                 .first;
    }
    return it->second.get();
}

// What every pass of one frame shares.
struct FrameView {
    FrameUniforms uniforms;
    Frustum frustum;
    RenderQuality quality;
    glm::vec4 background;
    Vec3 eye;
    float far;
    float focal;  // pixels a metre spans at a metre from the eye
    float dt;
    bool has_sea;
    bool under_water;
};

// A see-through mesh, drawn after everything opaque, furthest first.
struct SeeThrough {
    float distance;
    glm::mat4 model;
    glm::vec4 colour;
    GpuMesh* mesh;
    bool unlit;
    bool soft;
};

// The sky over dry land first, in place of the clear colour; then opaque things nearest
// first, so that a software rasterizer shades as few hidden pixels as it can: bodies, the
// surface when seen from below (it hides the dry land above), the scattered details, the
// ground; then the surface seen from above and what is see-through, furthest first.
void GlRenderer::render(Engine& engine) {
    m_stats = {};
    if (!m_ready) {
        // The first frame builds its grounds' meshes before it waits for the shaders, which
        // the driver compiles meanwhile.
        for_each_terrain(engine, [&](const Terrain& terrain, const TerrainCollider& collider) {
            terrain_for(collider, terrain);
        });
    }
    std::optional<FrameView> view = clear_and_view(engine);
    if (!view) {
        return;
    }
    if (!view->has_sea) {
        draw_sky(*view);
    }
    std::vector<SeeThrough> see_through;
    draw_meshes(engine, *view, see_through);
    if (view->under_water) {
        draw_water(*view);
    }
    DetailBatches details;
    draw_terrain(engine, *view, details);
    draw_details(engine, *view, details);
    draw_shadows(*view);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (view->has_sea && !view->under_water) {
        draw_water(*view);
    }
    if (view->under_water) {
        draw_sea_life(*view);
    }
    add_streaks(*view, see_through);
    draw_see_through(*view, see_through);
    draw_particles(engine, *view);
    glBindVertexArray(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    // A software rasterizer starts on what it was given only at a flush: its threads draw
    // the scene while this one lays out the HUD.
    glFlush();
}

std::optional<FrameView> GlRenderer::clear_and_view(Engine& engine) {
    const int width = std::max(m_window.width(), 1);
    const int height = std::max(m_window.height(), 1);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    Camera* camera = Camera::main(engine);
    const glm::vec4 background = camera ? camera->background : glm::vec4(0.02f, 0.06f, 0.1f, 1.0f);
    glClearColor(background.r, background.g, background.b, 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!camera || !ready()) {
        return std::nullopt;
    }
    FrameView view;
    const QualitySettings* settings = engine.find_service<QualitySettings>();
    view.quality = RenderQuality::for_level(settings ? settings->level() : 3);
    view.background = background;
    view.dt = engine.delta_time();

    // Camera space as the engine's projection has it: +X right, +Y up, +Z ahead. GL looks
    // down -Z, so the view flips Z; that mirror turns outward faces clockwise on screen.
    const Object& eye_object = camera->object();
    view.eye = eye_object.position();
    view.far = std::max(camera->far_clip, camera->near_clip + 1.0f);
    const glm::mat4 look = glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) *
                           glm::mat4_cast(glm::inverse(eye_object.rotation())) *
                           glm::translate(glm::mat4(1.0f), -view.eye);
    const float fov = glm::radians(std::clamp(camera->field_of_view, 1.0f, 179.0f));
    const glm::mat4 projection = glm::perspective(fov, float(width) / float(height),
                                                  std::max(camera->near_clip, 0.01f), view.far);
    view.focal = float(height) / (2.0f * std::tan(fov * 0.5f));
    FrameUniforms& frame = view.uniforms;
    frame.view_proj = projection * look;
    frame.eye = view.eye;
    frame.fog_colour = glm::vec3(background);
    view.has_sea = false;
    for (Object* object : engine.objects()) {
        const auto* terrain = object->get<Terrain>();
        if (terrain && terrain->enabled() && object->active_in_hierarchy() && terrain->under_sea) {
            view.has_sea = true;
        }
    }
    view.under_water = view.has_sea && view.eye.y < water_level;
    // Under water the fog closes in before the far clip; in air it only softens the horizon.
    frame.fog_density = (view.under_water ? 3.2f : 0.9f) / (view.far * view.quality.fog_factor);
    frame.time = float(std::fmod(engine.game_time(), 3600.0));
    // Dry land has no sea above it: nothing is tinted or dimmed by depth.
    frame.water_level = view.has_sea ? water_level : -1.0e6f;
    view.frustum = Frustum::from(frame.view_proj);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    return view;
}

GlProgram& GlRenderer::lit_program(const FrameView& view, int bends) {
    return m_lit[view.quality.caustics ? 1 : 0][bends];
}

// A creature that is eaten is hidden at once; it goes out in a short roll and shrink instead
// of vanishing between two frames. Returns how far it has gone out (0: shown, 1: gone).
float GlRenderer::vanishing(const Object& object, bool visible, float dt) {
    Vanish& v = m_vanishing[&object];
    if (visible) {
        v = {true, -1.0f};
        return 0.0f;
    }
    if (v.shown) {
        v = {false, 0.0f};
    } else if (v.age >= 0.0f && std::isfinite(dt)) {
        v.age += std::max(dt, 0.0f);
    }
    if (v.age < 0.0f || v.age >= kVanishSeconds) {
        return 1.0f;
    }
    return v.age / kVanishSeconds;
}

// How a mesh bends this frame: rigged figures stride at the pace they cover the ground and
// take the poses their Posture asks for, a rigged jaw opens through a lunge; swimmers sway
// with their Animation (a hard beat under water trails bubbles from the mouth).
GlRenderer::Pose GlRenderer::pose_of(const Object& object, const GpuMesh& mesh, bool skinned,
                                     const FrameView& view) {
    Pose pose;
    const float dt = view.dt;
    const bool timed = std::isfinite(dt) && dt > 1e-4f;
    Animation* animation = skinned ? animation_of(object) : nullptr;
    float lunge = -1.0f;
    if (animation) {
        float& beat = m_lunges.try_emplace(&object, -1.0f).first->second;
        if (!(std::isfinite(animation->speed) && animation->speed >= kHardBeat)) {
            beat = -1.0f;
        } else if (beat < 0.0f) {
            beat = 0.0f;
        } else if (timed) {
            beat += dt;
        }
        lunge = beat;
    }
    if (!mesh.skeleton().empty()) {
        // However they are moved.
        Stride& s = m_strides[&object];
        const Vec3 at = object.position();
        if (s.seen && timed) {
            const float speed = std::min(std::hypot(at.x - s.last.x, at.z - s.last.z) / dt, 12.0f);
            s.pace += (speed - s.pace) * std::min(dt * 8.0f, 1.0f);
            s.phase = std::fmod(s.phase + s.pace * dt * 2.4f, 2.0f * kPi);
        }
        s.last = at;
        s.seen = true;
        PoseState state;
        state.pace = s.pace;
        state.stride = s.phase;
        state.time = view.uniforms.time;
        if (const Posture* posture = posture_of(object)) {
            if (timed) {
                const float ease = std::min(dt * 10.0f, 1.0f);
                s.aim += ((posture->aiming ? 1.0f : 0.0f) - s.aim) * ease;
                s.hold += ((posture->striking ? 1.0f : 0.0f) - s.hold) * ease;
                s.free += ((posture->one_handed ? 1.0f : 0.0f) - s.free) * ease;
            }
            state.aim = s.aim;
            state.strike_hold = s.hold;
            state.one_hand = s.free;
            state.fallen = posture->fallen ? 1.0f : 0.0f;
            if (posture->thrown_at >= 0.0) {
                state.throw_age = float(m_engine_ref.game_time() - posture->thrown_at);
            }
            if (posture->struck_at >= 0.0) {
                state.strike_age = float(m_engine_ref.game_time() - posture->struck_at);
            }
        }
        state.jaw = jaw_opening(lunge);
        skin_matrices(mesh.skeleton(), pose_rotations(mesh.skeleton(), state), m_bone_matrices);
        pose.rigged = true;
    }
    if (!animation) {
        return pose;
    }
    if (std::isfinite(animation->speed) && std::isfinite(dt)) {
        // Kept within one period of the shader's sin(2 × phase) so it never loses precision
        // however long the game runs.
        animation->phase = std::fmod(animation->phase + animation->speed * dt, kPi);
    }
    if (mesh.swim_length() <= 0.0f) {
        return pose;
    }
    // A faster beat bends the body further: cruising is a gentle wave, a lunge a hard flex.
    const float speed =
        std::isfinite(animation->speed) ? std::clamp(animation->speed, 0.0f, 10.0f) : 1.0f;
    const float bend = (0.05f + 0.011f * speed) * lunge_flex(lunge);
    pose.sway = {bend * mesh.swim_length(), 2.0f * animation->phase, mesh.nose_z(),
                 mesh.swim_length()};
    if (speed >= kHardBeat && view.under_water && std::isfinite(dt)) {
        m_bubble_owed += dt * 45.0f;
        const Vec3 mouth = object.position() + object.rotation() *
                                                   Vec3(0.0f, 0.0f, mesh.nose_z() * 0.8f) *
                                                   object.lossy_scale().z;
        for (; m_bubble_owed >= 1.0f; m_bubble_owed -= 1.0f) {
            const float side = (m_bubbles++ % 2 == 0) ? 1.0f : -1.0f;
            const Vec3 at = mouth + object.rotation() * Vec3(side * 0.2f, 0.0f, 0.0f);
            m_particles.add(at, Vec3(side * 0.3f, 0.6f, 0.0f), 1.4f, 0.06f,
                            {0.8f, 0.95f, 1.0f, 0.55f});
        }
    }
    if (mesh.kick_hip_z() != 0.0f) {
        pose.limbs.x = 0.35f;
        pose.limbs.y = mesh.kick_hip_z();
    }
    return pose;
}

const HeldByBone* held_by_bone(const Object& object) {
    if (const auto* h = object.get<HeldByBone>()) {
        return h;
    }
    return object.parent() ? object.parent()->get<HeldByBone>() : nullptr;
}

// Every visible MeshRenderer: opaque ones now, see-through ones into `see_through`. What a
// figure holds is drawn after every figure, once the bone that carries it is posed.
void GlRenderer::draw_meshes(Engine& engine, const FrameView& view,
                             std::vector<SeeThrough>& see_through) {
    for (int bends = 0; bends < kBends; ++bends) {
        set_frame_uniforms(lit_program(view, bends), view.uniforms);
    }
    m_shadows.clear();
    m_posed.clear();
    const PhysicsWorld* ground = view.has_sea ? nullptr : engine.find_service<PhysicsWorld>();
    std::vector<std::pair<Object*, MeshRenderer*>> held;
    for (Object* object : engine.objects()) {
        if (!object->active_in_hierarchy() || object->is_destroyed()) {
            continue;
        }
        for (const auto& component : object->components()) {
            auto* renderer = dynamic_cast<MeshRenderer*>(component.get());
            if (!renderer || !renderer->enabled()) {
                continue;
            }
            if (held_by_bone(*object)) {
                held.emplace_back(object, renderer);
                continue;
            }
            draw_mesh(engine, view, *object, *renderer, ground, see_through);
        }
    }
    for (const auto& [object, renderer] : held) {
        draw_mesh(engine, view, *object, *renderer, ground, see_through);
    }
}

// Where `object` is drawn: its own place, or where the bone holding it carries it.
glm::mat4 GlRenderer::model_of(const Object& object) const {
    const glm::mat4 own = glm::translate(glm::mat4(1.0f), object.position()) *
                          glm::mat4_cast(object.rotation()) *
                          glm::scale(glm::mat4(1.0f), object.lossy_scale());
    const HeldByBone* held = held_by_bone(object);
    const Object* figure = held ? held->figure.get() : nullptr;
    const auto posed = figure ? m_posed.find(figure) : m_posed.end();
    if (posed == m_posed.end()) {
        return own;
    }
    const Posed& p = posed->second;
    for (std::size_t i = 0; i < p.roles.size() && i < p.bones.size(); ++i) {
        if (p.roles[i] == held->bone) {
            return carried_by_bone(p.model, p.bones[i], own);
        }
    }
    return own;
}

void GlRenderer::draw_mesh(Engine& engine, const FrameView& view, Object& object,
                           MeshRenderer& renderer, const PhysicsWorld* ground,
                           std::vector<SeeThrough>& see_through) {
    const bool skinned = dynamic_cast<SkinnedMeshRenderer*>(&renderer) != nullptr;
    float vanish = 0.0f;
    if (skinned) {
        vanish = vanishing(object, renderer.visible, view.dt);
        if (vanish >= 1.0f) {
            return;
        }
    } else if (!renderer.visible) {
        return;
    }
    const MeshSet& meshes = meshes_for(engine, renderer.mesh);
    GpuMesh* mesh = meshes.near ? meshes.near.get() : m_fallback.get();
    const Pose pose = pose_of(object, *mesh, skinned, view);
    glm::mat4 model = model_of(object);
    if (pose.rigged) {
        Posed& posed = m_posed[&object];
        posed.model = model;
        posed.bones = m_bone_matrices;
        posed.roles.clear();
        for (const Bone& bone : mesh->skeleton()) {
            posed.roles.push_back(bone.role);
        }
    }
    const Vec3 position(model[3]);
    const Vec3 scale = object.lossy_scale();
    const float radius =
        mesh->radius() * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)}) * 1.2f;
    const float distance = glm::length(position - view.eye);
    if (distance - radius > view.far || !view.frustum.sphere_visible(position, radius)) {
        return;
    }
    if (meshes.distant && radius * view.focal < meshes.distant_pixels * distance) {
        mesh = meshes.distant.get();
    }
    if (renderer.shadow > 0.0f && ground) {
        add_shadow(*ground, Vec3(model * glm::vec4(renderer.shadow_centre, 1.0f)),
                   renderer.shadow * (1.0f - vanish));
    }
    if (vanish > 0.0f) {
        model = model * glm::rotate(glm::mat4(1.0f), vanish * 2.2f, Vec3(0, 0, 1)) *
                glm::scale(glm::mat4(1.0f), Vec3(std::pow(1.0f - vanish, 0.6f)));
    }
    const glm::vec4 colour = renderer.material.color;
    const bool cloud = renderer.material.shader == "cloud";
    const bool unlit = cloud || renderer.material.shader == "unlit";
    if (colour.a < 0.999f || cloud) {
        see_through.push_back({distance, model, colour, mesh, unlit, cloud});
        return;
    }
    const int bends =
        (pose.rigged ? kRigged : 0) | (pose.sway.w > 0.0f || pose.limbs.x > 0.0f ? kSwims : 0);
    GlProgram& lit = lit_program(view, bends);
    lit.use();
    set_model(lit, model);
    glUniform4f(lit.uniform("u_color"), colour.r, colour.g, colour.b, colour.a);
    if (bends & kSwims) {
        glUniform4fv(lit.uniform("u_sway"), 1, glm::value_ptr(pose.sway));
        glUniform4fv(lit.uniform("u_limbs"), 1, glm::value_ptr(pose.limbs));
    }
    if (pose.rigged) {
        glUniformMatrix4fv(lit.uniform("u_bones"), GLsizei(m_bone_matrices.size()), GL_FALSE,
                           glm::value_ptr(m_bone_matrices.front()));
    }
    glUniform1f(lit.uniform("u_unlit"), unlit ? 1.0f : 0.0f);
    mesh->draw();
    ++m_stats.draw_calls;
    m_stats.triangles += mesh->triangles();
}

// A soft round shadow on the ground under `at`, fainter and wider the higher it is.
void GlRenderer::add_shadow(const PhysicsWorld& world, Vec3 at, float across) {
    float ground = 0.0f;
    if (!world.ground_height(at.x, at.z, ground) || at.y < ground - 0.5f) {
        return;
    }
    const float above = std::max(at.y - ground, 0.0f);
    const float alpha = 0.4f * std::clamp(1.0f - above / 6.0f, 0.0f, 1.0f);
    if (alpha > 0.01f) {
        m_shadows.insert(m_shadows.end(),
                         {at.x, ground + 0.04f, at.z, across * (1.0f + 0.1f * above), 0.0f, 1.0f,
                          1.0f, 1.0f, alpha});
    }
}

// The shadows, dark and soft, laid over the ground once it is drawn.
void GlRenderer::draw_shadows(const FrameView& view) {
    if (m_shadows.empty()) {
        return;
    }
    set_frame_uniforms(m_particle_program, view.uniforms);
    glUniform1f(m_particle_program.uniform("u_unlit"), 1.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-2.0f, -2.0f);
    glBindBuffer(GL_ARRAY_BUFFER, m_shadow_instances);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_shadows.size() * sizeof(float)), m_shadows.data(),
                 GL_STREAM_DRAW);
    const auto count = GLsizei(m_shadows.size() / 9);
    m_blob->draw_instanced(m_shadow_instances, count, true);
    ++m_stats.draw_calls;
    m_stats.triangles += m_blob->triangles() * count;
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

// Tracers: bright bolts, see-through, sorted with the other see-through things.
void GlRenderer::add_streaks(const FrameView& view, std::vector<SeeThrough>& see_through) {
    m_streaks.update(view.dt);
    m_streaks.for_each([&](Vec3 tail, Vec3 head, float thickness, glm::vec4 colour) {
        const Vec3 along = head - tail;
        const float length = glm::length(along);
        const Vec3 middle = (tail + head) * 0.5f;
        if (!view.frustum.sphere_visible(middle, length * 0.5f + thickness)) {
            return;
        }
        const Vec3 dir = along / length;
        const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        const glm::mat4 model = glm::translate(glm::mat4(1.0f), tail) *
                                glm::mat4_cast(glm::quatLookAtLH(dir, up)) *
                                glm::scale(glm::mat4(1.0f), Vec3(thickness, thickness, length));
        see_through.push_back(
            {glm::length(middle - view.eye), model, colour, m_bolt.get(), true, false});
    });
}

// The ground, and the spots of its detail objects near the camera into `details`. Ripples are
// the sea floor's; dry land is drawn as any other mesh.
void GlRenderer::draw_terrain(Engine& engine, const FrameView& view, DetailBatches& details) {
    const RenderQuality& quality = view.quality;
    GlProgram& program = !view.has_sea      ? lit_program(view, 0)
                         : quality.caustics ? m_ground_caustics
                                            : m_ground;
    set_frame_uniforms(program, view.uniforms);
    for_each_terrain(engine, [&](const Terrain& terrain, const TerrainCollider& collider) {
        GlTerrain* ground = terrain_for(collider, terrain);
        // Past the ripples' reach the plain lit program draws the same pixels for less.
        GlProgram& plain = lit_program(view, 0);
        const bool rippled = &program != &plain;
        m_stats.triangles += ground->draw(view.frustum, view.eye, view.far, view.focal,
                                          rippled ? kRippleReach : GlTerrain::kNoReach,
                                          [&] { set_frame_uniforms(plain, view.uniforms); });
        if (rippled) {
            program.use();  // for the next terrain
        }
        ++m_stats.draw_calls;
        if (!quality.details) {
            return;
        }
        const float distance =
            std::min(terrain.detail_distance * quality.detail_distance_factor, view.far);
        const float density =
            std::clamp(terrain.detail_density, 0.0f, 1.0f) * quality.detail_density_factor;
        // How far off a detail of scale 1 of each kind is drawn from its stand-in.
        float stand_in_from[2];
        for (int kind = 0; kind < 2; ++kind) {
            const MeshSet& meshes = meshes_for(engine, detail_mesh(view, kind));
            stand_in_from[kind] =
                meshes.distant ? meshes.near->radius() * 1.2f * view.focal / meshes.distant_pixels
                               : std::numeric_limits<float>::infinity();
        }
        ground->for_each_spot_near(view.eye, distance, [&](const DetailSpot& s) {
            if (s.rank >= density || m_stats.details >= quality.max_details ||
                !view.frustum.sphere_visible(s.position, 3.0f * s.scale)) {
                return;
            }
            const int kind = s.rock ? 1 : 0;
            const bool far =
                glm::length(s.position - view.eye) > stand_in_from[kind] * std::abs(s.scale);
            std::vector<float>& batch = details.kinds[std::size_t(kind)][far ? 1 : 0];
            batch.insert(batch.end(), {s.position.x, s.position.y, s.position.z, s.scale, s.yaw});
            ++m_stats.details;
        });
    });
}

const char* GlRenderer::detail_mesh(const FrameView& view, int kind) {
    return kind == 1 ? "rock" : view.has_sea ? "weed" : "grass_tuft";
}

// Detail objects, one instanced draw per kind, near and far off.
void GlRenderer::draw_details(Engine& engine, const FrameView& view, const DetailBatches& details) {
    if (details.empty()) {
        return;
    }
    GlProgram& instanced = view.quality.caustics ? m_instanced_caustics : m_instanced;
    set_frame_uniforms(instanced, view.uniforms);
    const glm::vec4 colours[2] = {view.has_sea ? kWeedColour : kGrassColour, kRockColour};
    for (int kind = 0; kind < 2; ++kind) {
        const MeshSet& meshes = meshes_for(engine, detail_mesh(view, kind));
        for (int far = 0; far < 2; ++far) {
            const std::vector<float>& batch = details.kinds[std::size_t(kind)][std::size_t(far)];
            if (batch.empty() || !meshes.near) {
                continue;
            }
            GpuMesh* mesh = far && meshes.distant ? meshes.distant.get() : meshes.near.get();
            const GLuint buffer = m_instances[kind * 2 + far];
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(batch.size() * sizeof(float)), batch.data(),
                         GL_STREAM_DRAW);
            glUniform4fv(instanced.uniform("u_color"), 1, glm::value_ptr(colours[kind]));
            const auto count = GLsizei(batch.size() / 5);
            mesh->draw_instanced(buffer, count);
            ++m_stats.draw_calls;
            m_stats.triangles += mesh->triangles() * count;
        }
    }
    glBindVertexArray(0);
}

// The sky over dry land, under everything, tested against no depth: a software rasterizer
// tests a pixel's depth for nearly what it costs to shade it, so a sky drawn last behind the
// scene paid for the whole screen twice.
void GlRenderer::draw_sky(const FrameView& view) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    set_frame_uniforms(m_sky_program, view.uniforms);
    set_model(m_sky_program, glm::translate(glm::mat4(1.0f), view.eye) *
                                 glm::scale(glm::mat4(1.0f), Vec3(view.far * 0.8f)));
    glUniform4f(m_sky_program.uniform("u_color"), view.background.r, view.background.g,
                view.background.b, 1.0f);
    m_sky->draw();
    ++m_stats.draw_calls;
    // The sun's cap, turned from +Y to where the light comes from, adds its glow on top.
    const float reach = view.far * 0.8f;
    const glm::vec3 sun = -kLightDir;
    if (view.frustum.sphere_visible(view.eye + sun * reach, reach * 0.7f)) {
        const glm::vec3 across = glm::normalize(glm::cross(sun, glm::vec3(0, 0, 1)));
        const glm::mat4 turn(glm::mat3(across, sun, glm::cross(across, sun)));
        set_frame_uniforms(m_sun_program, view.uniforms);
        set_model(m_sun_program, glm::translate(glm::mat4(1.0f), view.eye) * turn *
                                     glm::scale(glm::mat4(1.0f), Vec3(reach)));
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        m_sun->draw();
        glDisable(GL_BLEND);
        ++m_stats.draw_calls;
    }
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
}

// The sea's surface, following the camera. From above it is see-through, a grid fogged per
// vertex. From below it is opaque (the shader mixes in the clear colour that would show
// through): only that and dry land lie behind it, and blending a third of the screen is not
// free in software. There it is rings round the camera, shaded at their corners, with only
// the ripple added per pixel: a software rasterizer pays for every triangle's edges and every
// pixel's arithmetic, and the rings need few of both.
void GlRenderer::draw_water(const FrameView& view) {
    const Vec3 eye = view.eye;
    if (std::abs(eye.y - water_level) >= view.far) {
        return;
    }
    const GLboolean culling = glIsEnabled(GL_CULL_FACE);
    glDisable(GL_CULL_FACE);
    const int caustics = view.quality.caustics ? 1 : 0;
    GlProgram& water = view.under_water ? m_water_below[caustics] : m_water[caustics];
    // The rings reach past the corners of the far clip's plane, √(1 + tan² of half the view's
    // angles) of it away (1.55 for 60° high on a 16:9 screen), with their chords cutting in
    // by 2 %.
    const float across = view.under_water ? view.far * 1.6f : view.far;
    set_frame_uniforms(water, view.uniforms);
    set_model(water, glm::translate(glm::mat4(1.0f), Vec3(eye.x, water_level, eye.z)) *
                         glm::scale(glm::mat4(1.0f), Vec3(across, 1.0f, across)));
    glUniform4f(water.uniform("u_color"), 1, 1, 1,
                view.under_water ? (view.quality.caustics ? 0.9f : 1.0f) : 0.55f);
    (view.under_water ? m_water_rings : m_water_grid)->draw();
    ++m_stats.draw_calls;
    if (culling) {
        glEnable(GL_CULL_FACE);
    }
}

// See-through meshes, furthest first, writing no depth.
void GlRenderer::draw_see_through(const FrameView& view, std::vector<SeeThrough>& see_through) {
    if (see_through.empty()) {
        return;
    }
    std::sort(see_through.begin(), see_through.end(),
              [](const SeeThrough& a, const SeeThrough& b) { return a.distance > b.distance; });
    GlProgram& lit = lit_program(view, 0);
    set_frame_uniforms(lit, view.uniforms);
    glDepthMask(GL_FALSE);
    for (const SeeThrough& d : see_through) {
        set_model(lit, d.model);
        glUniform4f(lit.uniform("u_color"), d.colour.r, d.colour.g, d.colour.b, d.colour.a);
        glUniform1f(lit.uniform("u_unlit"), d.unlit ? 1.0f : 0.0f);
        glUniform1f(lit.uniform("u_soft"), d.soft ? 1.0f : 0.0f);
        d.mesh->draw();
        ++m_stats.draw_calls;
    }
    glDepthMask(GL_TRUE);
}

// Particles: unlit soft puffs, see-through, in one instanced draw after the other see-through
// things (a blast's hundreds of puffs would be hundreds of draws).
void GlRenderer::draw_particles(Engine& engine, const FrameView& view) {
    struct Puff {
        float distance;
        std::array<float, 9> instance;
    };
    std::vector<Puff> puffs;
    m_particles.update(engine, view.dt);
    m_particles.for_each([&](Vec3 position, float size, glm::vec4 colour) {
        const float distance = glm::length(position - view.eye);
        if (distance - size > view.far || !view.frustum.sphere_visible(position, size)) {
            return;
        }
        puffs.push_back({distance,
                         {position.x, position.y, position.z, size, 0.0f, colour.r, colour.g,
                          colour.b, colour.a}});
    });
    if (puffs.empty()) {
        return;
    }
    std::sort(puffs.begin(), puffs.end(),
              [](const Puff& a, const Puff& b) { return a.distance > b.distance; });
    std::vector<float> instances;
    instances.reserve(puffs.size() * 9);
    for (const Puff& p : puffs) {
        instances.insert(instances.end(), p.instance.begin(), p.instance.end());
    }
    set_frame_uniforms(m_particle_program, view.uniforms);
    glUniform1f(m_particle_program.uniform("u_unlit"), 1.0f);
    glUniform1f(m_particle_program.uniform("u_soft"), 1.0f);
    glDepthMask(GL_FALSE);
    glBindBuffer(GL_ARRAY_BUFFER, m_puff_instances);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances.size() * sizeof(float)), instances.data(),
                 GL_STREAM_DRAW);
    const auto count = GLsizei(puffs.size());
    m_particle_mesh->draw_instanced(m_puff_instances, count, true);
    ++m_stats.draw_calls;
    m_stats.triangles += m_particle_mesh->triangles() * count;
    glDepthMask(GL_TRUE);
}

// Cheap depth cues of open water, all instanced: marine snow drifting in a box that wraps round
// the camera, and shafts of light hanging from the surface on a world grid, turned to face
// the camera so each keeps its place as the camera swims past.
void GlRenderer::draw_sea_life(const FrameView& view) {
    const RenderQuality& quality = view.quality;
    const FrameUniforms& frame = view.uniforms;
    const Frustum& frustum = view.frustum;
    // Unlit, so the moving light's pixels would add nothing: the plain program at every level.
    GlProgram& instanced = m_instanced;
    set_frame_uniforms(instanced, frame);
    glUniform1f(instanced.uniform("u_unlit"), 1.0f);
    const Vec3 eye = frame.eye;
    std::vector<float> motes;
    constexpr float kBox = 36.0f;
    for (int i = 0; i < quality.marine_snow; ++i) {
        auto h = [i](unsigned salt) {
            unsigned x = unsigned(i) * 2654435761u ^ salt * 2246822519u;
            x ^= x >> 15;
            x *= 0x2c1b3c6du;
            x ^= x >> 12;
            return float(x & 0xffffu) / 65535.0f;
        };
        // Sinking slowly, wandering a little.
        const Vec3 drift(0.25f * std::sin(frame.time * 0.2f + 6.0f * h(4)), -0.15f * frame.time,
                         0.25f * std::cos(frame.time * 0.17f + 6.0f * h(5)));
        Vec3 p = Vec3(h(1), h(2), h(3)) * kBox + drift - eye;
        p = p - glm::floor(p / kBox) * kBox - Vec3(kBox * 0.5f);
        p += eye;
        // Not right at the lens, where a mote would be a blot across the screen.
        if (p.y > frame.water_level - 0.3f || glm::length(p - eye) < 2.5f ||
            !frustum.sphere_visible(p, 0.1f)) {
            continue;
        }
        motes.insert(motes.end(),
                     {p.x, p.y, p.z, 0.05f + 0.05f * h(6), std::atan2(eye.x - p.x, eye.z - p.z)});
    }
    if (!motes.empty()) {
        glUniform4f(instanced.uniform("u_color"), 0.75f, 0.85f, 0.85f, 1.0f);
        glBindBuffer(GL_ARRAY_BUFFER, m_sea_instances[0]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(motes.size() * sizeof(float)), motes.data(),
                     GL_STREAM_DRAW);
        const auto count = GLsizei(motes.size() / 5);
        m_mote->draw_instanced(m_sea_instances[0], count);
        ++m_stats.draw_calls;
        m_stats.triangles += m_mote->triangles() * count;
    }

    struct Shaft {
        float distance;
        std::array<float, 5> instance;
    };
    std::vector<Shaft> shafts;
    constexpr float kCell = 12.0f;
    constexpr int kReach = 5;  // cells each way
    const int cx = int(std::floor(eye.x / kCell)), cz = int(std::floor(eye.z / kCell));
    for (int j = cz - kReach; j <= cz + kReach; ++j) {
        for (int i = cx - kReach; i <= cx + kReach; ++i) {
            unsigned x = unsigned(i) * 73856093u ^ unsigned(j) * 19349663u;
            x ^= x >> 13;
            x *= 0x5bd1e995u;
            x ^= x >> 15;
            if ((x & 0xffu) > 90u) {
                continue;
            }
            const float fx = float((x >> 8) & 0xffu) / 255.0f,
                        fz = float((x >> 16) & 0xffu) / 255.0f;
            const float height = 16.0f + 12.0f * float((x >> 24) & 0xffu) / 255.0f;
            Vec3 top((float(i) + fx) * kCell, frame.water_level, (float(j) + fz) * kCell);
            top.x += 1.5f * std::sin(frame.time * 0.15f + fx * 6.0f);
            const Vec3 to_eye = eye - top;
            const float flat = std::hypot(to_eye.x, to_eye.z);
            if (flat < 12.0f ||
                !frustum.sphere_visible(top - Vec3(0, height * 0.5f, 0), height * 0.6f)) {
                continue;
            }
            shafts.push_back({flat, {top.x, top.y, top.z, height, std::atan2(to_eye.x, to_eye.z)}});
        }
    }
    std::sort(shafts.begin(), shafts.end(),
              [](const Shaft& a, const Shaft& b) { return a.distance < b.distance; });
    shafts.resize(std::min(shafts.size(), std::size_t(std::max(quality.light_shafts, 0))));
    if (!shafts.empty()) {
        std::vector<float> instances;
        for (auto it = shafts.rbegin(); it != shafts.rend(); ++it) {  // furthest first
            instances.insert(instances.end(), it->instance.begin(), it->instance.end());
        }
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        glUniform4f(instanced.uniform("u_color"), 0.75f, 0.95f, 0.95f, 0.3f);
        glBindBuffer(GL_ARRAY_BUFFER, m_sea_instances[1]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances.size() * sizeof(float)),
                     instances.data(), GL_STREAM_DRAW);
        const auto count = GLsizei(shafts.size());
        m_shaft->draw_instanced(m_sea_instances[1], count);
        glDepthMask(GL_TRUE);
        ++m_stats.draw_calls;
        m_stats.triangles += m_shaft->triangles() * count;
    }
    glBindVertexArray(0);
}

void GlRenderer::gui(Engine& engine) {
    const int width = std::max(m_window.width(), 1);
    const int height = std::max(m_window.height(), 1);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    if (ready()) {
        FontLibrary& library = fonts(engine);
        const std::uint64_t before = library.atlas().version;
        m_ui->begin(width, height);
        draw_widgets(engine, library);
        if (library.atlas().version != before) {
            // Glyphs were baked, and a full atlas starts over: what was painted before a reset
            // points at pixels that are gone. A second pass finds every glyph baked.
            m_ui->begin(width, height);
            draw_widgets(engine, library);
        }
        m_ui->upload_glyphs(library.atlas());
        m_ui->end();
    }
    m_drawn = true;
    if (!m_pending_capture.empty()) {
        write_capture();
    }
    glFlush();  // and the HUD, while the frame's last game work runs (the bots, clean-up)
}

FontLibrary& GlRenderer::fonts(Engine& engine) {
    // Prefers the Gui service's library, so that text is painted with the same fonts and atlas the
    // Gui holds. The renderer's own is created only when there is no such service.
    if (Gui* gui = engine.find_service<Gui>()) {
        return gui->fonts();
    }
    if (!m_own_fonts) {
        m_own_fonts = std::make_unique<FontLibrary>();
    }
    return *m_own_fonts;
}

// The picture is read from the back buffer at the end of the frame's GUI phase, before it is
// shown: copying every frame aside for a capture that rarely comes costs a software
// renderer a quarter of its frame time.
bool GlRenderer::capture_screenshot(const std::filesystem::path& path) {
    {
        // Opening the file now lets a bad path be reported to the caller, as the real writing
        // happens later. It also creates the file, or empties one already there. True therefore
        // means the capture was accepted, not that it has been written, and a second request
        // before then replaces the first.
        std::ofstream probe(path, std::ios::binary | std::ios::trunc);
        if (path.empty() || !probe) {
            log::error(
                "screenshot: cannot write \"{}\"; check that its folder exists and is "
                "writable",
                path.string());
            return false;
        }
    }
    m_pending_capture = path;
    return true;
}

void GlRenderer::write_capture() {
    const std::filesystem::path path = std::move(m_pending_capture);
    // A moved-from path may hold anything, and an empty one is what marks that no capture is
    // waiting.
    m_pending_capture.clear();
    const int w = std::max(m_window.width(), 1), h = std::max(m_window.height(), 1);
    std::vector<unsigned char> pixels(std::size_t(w) * std::size_t(h) * 3);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // By default GL pads each row to a multiple of 4 bytes: at a width of 101 a row of 303 bytes
    // would take 304, and the read would run past the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // GL's rows run bottom up; PNG's top down.
    std::vector<unsigned char> flipped(pixels.size());
    const std::size_t row = std::size_t(w) * 3;
    for (int y = 0; y < h; ++y) {
        // With three rows, the top row of the picture comes from GL's row 2 and the bottom one
        // from row 0.
        std::copy_n(pixels.begin() + std::ptrdiff_t(std::size_t(h - 1 - y) * row), row,
                    flipped.begin() + std::ptrdiff_t(std::size_t(y) * row));
    }
    const bool written = write_png_rgb(path, w, h, flipped);
    if (!written) {
        log::error("screenshot: writing \"{}\" failed", path.string());
        return;
    }
    log::info("screenshot written to {}", path.string());
}

GlRenderer& install_gl_renderer(Engine& engine, DrawSurface& surface) {
    GlRenderer& gl = engine.add_service(std::make_unique<GlRenderer>(engine, surface));
    engine.add_service<Renderer>(std::make_unique<RendererLink>(gl));
    if (Ads* ads = engine.find_service<Ads>()) {
        ads->present_cards = true;
    }
    return gl;
}

}  // namespace fintide
