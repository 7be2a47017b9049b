#include "platform/window/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/ads/ads.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/gui/gui.h"
#include "platform/physics/collider.h"
#include "platform/render/blood_overlay.h"
#include "platform/render/camera.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/png_file.h"
#include "platform/render/quality.h"
#include "platform/render/terrain.h"
#include "platform/window/frustum.h"
#include "platform/window/gl_mesh.h"
#include "platform/window/gl_shaders.h"
#include "platform/window/gl_terrain.h"
#include "platform/window/sdl_audio.h"
#include "platform/window/ui_painter.h"
#include "platform/window/window_backend.h"

namespace fintide {

namespace {

constexpr float kPi = 3.14159265f;
const glm::vec4 kWeedColour{0.16f, 0.5f, 0.25f, 1.0f};
const glm::vec4 kRockColour{0.42f, 0.4f, 0.36f, 1.0f};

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

private:
    GlRenderer& m_gl;
};

Animation* animation_of(const Object& object) {
    if (auto* a = object.get<Animation>()) {
        return a;
    }
    return object.parent() ? object.parent()->get<Animation>() : nullptr;
}

// A grid rather than one quad: the fast level fogs per vertex, and fog is not linear.
MeshData water_plane() {
    MeshData m;
    MeshBuilder b(m);
    constexpr int kCells = 24;
    auto at = [](int i, int j) {
        return Vec3(-1.0f + 2.0f * float(i) / kCells, 0.0f, -1.0f + 2.0f * float(j) / kCells);
    };
    for (int j = 0; j < kCells; ++j) {
        for (int i = 0; i < kCells; ++i) {
            b.quad(at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j), glm::vec4(1.0f));
        }
    }
    return m;
}

struct FrameUniforms {
    glm::mat4 view_proj;
    Vec3 eye;
    glm::vec3 fog_colour;
    float fog_density;
    float time;
    float water_level;
};

void set_frame_uniforms(GlProgram& p, const FrameUniforms& f) {
    p.use();
    glUniformMatrix4fv(p.uniform("u_view_proj"), 1, GL_FALSE, glm::value_ptr(f.view_proj));
    glUniform3f(p.uniform("u_camera"), f.eye.x, f.eye.y, f.eye.z);
    glUniform3f(p.uniform("u_fog_color"), f.fog_colour.r, f.fog_colour.g, f.fog_colour.b);
    glUniform1f(p.uniform("u_fog_density"), f.fog_density);
    const glm::vec3 light = glm::normalize(glm::vec3(0.3f, -1.0f, 0.4f));
    glUniform3f(p.uniform("u_light_dir"), light.x, light.y, light.z);
    glUniform1f(p.uniform("u_time"), f.time);
    glUniform1f(p.uniform("u_water_level"), f.water_level);
    glUniform4f(p.uniform("u_sway"), 0, 0, 0, 0);
    glUniform1f(p.uniform("u_unlit"), 0.0f);
    glUniform4f(p.uniform("u_color"), 1, 1, 1, 1);
    const glm::mat4 identity(1.0f);
    glUniformMatrix4fv(p.uniform("u_model"), 1, GL_FALSE, glm::value_ptr(identity));
    const glm::mat3 normal(1.0f);
    glUniformMatrix3fv(p.uniform("u_normal_matrix"), 1, GL_FALSE, glm::value_ptr(normal));
}

void set_model(GlProgram& p, const glm::mat4& model) {
    glUniformMatrix4fv(p.uniform("u_model"), 1, GL_FALSE, glm::value_ptr(model));
    const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(model)));
    glUniformMatrix3fv(p.uniform("u_normal_matrix"), 1, GL_FALSE, glm::value_ptr(normal));
}

}  // namespace

RenderQuality RenderQuality::for_level(int level) {
    RenderQuality q;
    if (level >= 4) {
        q.caustics = true;
        q.details = true;
        q.detail_distance_factor = level >= 5 ? 1.0f : 0.6f;
        q.detail_density_factor = level >= 5 ? 1.0f : 0.5f;
        q.max_details = level >= 5 ? 4000 : 1200;
        q.fog_factor = level >= 5 ? 1.0f : 0.8f;
    }
    return q;
}

GlRenderer::GlRenderer(Engine& engine, WindowBackend& window)
    : Renderer(engine), m_engine_ref(engine), m_window(window) {
    using namespace shaders;
    // The fast level shades per vertex; the others per pixel, with the moving light.
    const std::string fast = "#define VERTEX_LIGHTING\n";
    auto build_fast = [&](GlProgram& p, const char* name, const std::string& defines) {
        return p.build(name, scene_vertex, scene_fragment, fast + defines, scene_shade, "");
    };
    auto build_fine = [&](GlProgram& p, const char* name, const std::string& defines) {
        return p.build(name, scene_vertex, scene_fragment, defines, "", scene_shade);
    };
    m_ready = build_fast(m_scene, "scene", "") &&
              build_fine(m_scene_caustics, "scene+caustics", "#define CAUSTICS\n") &&
              build_fast(m_instanced, "details", "#define INSTANCED\n") &&
              build_fine(m_instanced_caustics, "details+caustics",
                         "#define INSTANCED\n#define CAUSTICS\n") &&
              build_fine(m_water, "water", "#define WATER\n") &&
              build_fast(m_water_fast, "water", "#define WATER\n");
    m_ui = std::make_unique<UiPainter>();
    if (!m_ui->init()) {
        m_ready = false;
    }
    if (!m_ready) {
        log::error("renderer: shaders did not build; the window shows the clear colour only");
    }
    m_fallback = std::make_unique<GpuMesh>(capsule_mesh(0.5f, 2.0f));
    MeshData blob;
    MeshBuilder(blob).ellipsoid(Vec3(0.0f), Vec3(0.5f), glm::vec4(1.0f), 3, 5);
    m_particle_mesh = std::make_unique<GpuMesh>(blob);
    glGenBuffers(2, m_instances);
    m_water_quad = std::make_unique<GpuMesh>(water_plane());
    log::info("renderer: {} / {}", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));
}

GlRenderer::~GlRenderer() {
    m_meshes.clear();
    m_terrains.clear();
    glDeleteBuffers(2, m_instances);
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
    if (auto* collider = object.get<TerrainCollider>()) {
        m_terrains.erase(collider);
    }
}

GpuMesh* GlRenderer::mesh_for(Engine& engine, const std::string& name) {
    MeshLibrary* library = engine.find_service<MeshLibrary>();
    if (library && library->revision() != m_mesh_revision) {
        m_meshes.clear();  // a mesh was replaced: upload again on next use
        m_mesh_revision = library->revision();
    }
    auto it = m_meshes.find(name);
    if (it == m_meshes.end()) {
        const MeshData* data = library ? library->find(name) : nullptr;
        if (!data) {
            if (!name.empty()) {
                log::warn("renderer: no mesh named \"{}\"; drawing a capsule in its place", name);
            }
            it = m_meshes.emplace(name, nullptr).first;
        } else {
            it = m_meshes.emplace(name, std::make_unique<GpuMesh>(*data)).first;
        }
    }
    return it->second ? it->second.get() : m_fallback.get();
}

GlTerrain* GlRenderer::terrain_for(const TerrainCollider& collider, const std::string& surface) {
    auto it = m_terrains.find(&collider);
    if (it != m_terrains.end() && (it->second->built_size() != collider.size ||
                                   it->second->built_origin() != collider.world_center())) {
        m_terrains.erase(it);
        it = m_terrains.end();
    }
    if (it == m_terrains.end()) {
        it = m_terrains
                 .emplace(&collider, std::make_unique<GlTerrain>(collider, surface, water_level))
                 .first;
    }
    return it->second.get();
}

void GlRenderer::render(Engine& engine) {
    m_stats = {};
    const int width = std::max(m_window.width(), 1);
    const int height = std::max(m_window.height(), 1);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    Camera* camera = Camera::main(engine);
    const glm::vec4 background = camera ? camera->background : glm::vec4(0.02f, 0.06f, 0.1f, 1.0f);
    glClearColor(background.r, background.g, background.b, 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!camera || !m_ready) {
        return;
    }
    const QualitySettings* settings = engine.find_service<QualitySettings>();
    const RenderQuality quality = RenderQuality::for_level(settings ? settings->level() : 3);

    // Camera space as the engine's projection has it: +X right, +Y up, +Z ahead. GL looks
    // down -Z, so the view flips Z; that mirror turns outward faces clockwise on screen.
    const Object& eye_object = camera->object();
    const Vec3 eye = eye_object.position();
    const float far = std::max(camera->far_clip, camera->near_clip + 1.0f);
    const glm::mat4 view = glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) *
                           glm::mat4_cast(glm::inverse(eye_object.rotation())) *
                           glm::translate(glm::mat4(1.0f), -eye);
    const glm::mat4 projection =
        glm::perspective(glm::radians(std::clamp(camera->field_of_view, 1.0f, 179.0f)),
                         float(width) / float(height), std::max(camera->near_clip, 0.01f), far);
    FrameUniforms frame;
    frame.view_proj = projection * view;
    frame.eye = eye;
    frame.fog_colour = glm::vec3(background);
    const bool under_water = eye.y < water_level;
    // Under water the fog closes in before the far clip; in air it only softens the horizon.
    frame.fog_density = (under_water ? 3.2f : 0.9f) / (far * quality.fog_factor);
    frame.time = float(std::fmod(engine.game_time(), 3600.0));
    frame.water_level = water_level;
    const Frustum frustum = Frustum::from(frame.view_proj);

    GlProgram& lit = quality.caustics ? m_scene_caustics : m_scene;
    set_frame_uniforms(lit, frame);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);

    // Terrain, and the spots of its detail objects near the camera.
    std::vector<float> details[2];  // weed, rock: x y z scale yaw per instance
    for (Object* object : engine.objects()) {
        if (!object->active_in_hierarchy()) {
            continue;
        }
        const auto* terrain = object->get<Terrain>();
        const auto* collider = object->get<TerrainCollider>();
        if (!terrain || !collider || !terrain->enabled()) {
            continue;
        }
        GlTerrain* ground = terrain_for(*collider, terrain->surface);
        m_stats.triangles += ground->draw(frustum, eye, far);
        ++m_stats.draw_calls;
        if (!quality.details) {
            continue;
        }
        const float distance =
            std::min(terrain->detail_distance * quality.detail_distance_factor, far);
        const float density =
            std::clamp(terrain->detail_density, 0.0f, 1.0f) * quality.detail_density_factor;
        ground->for_each_spot_near(eye, distance, [&](const DetailSpot& s) {
            if (s.rank >= density || m_stats.details >= quality.max_details ||
                !frustum.sphere_visible(s.position, 3.0f * s.scale)) {
                return;
            }
            details[s.rock ? 1 : 0].insert(
                details[s.rock ? 1 : 0].end(),
                {s.position.x, s.position.y, s.position.z, s.scale, s.yaw});
            ++m_stats.details;
        });
    }

    // Meshes: opaque now, see-through ones after, furthest first.
    struct Deferred {
        float distance;
        glm::mat4 model;
        glm::vec4 colour;
        GpuMesh* mesh;
        bool unlit;
    };
    std::vector<Deferred> transparent;
    const float dt = engine.delta_time();
    for (Object* object : engine.objects()) {
        if (!object->active_in_hierarchy() || object->is_destroyed()) {
            continue;
        }
        for (const auto& component : object->components()) {
            auto* renderer = dynamic_cast<MeshRenderer*>(component.get());
            if (!renderer || !renderer->enabled() || !renderer->visible) {
                continue;
            }
            glm::vec4 sway(0.0f);
            GpuMesh* mesh = mesh_for(engine, renderer->mesh);
            if (dynamic_cast<SkinnedMeshRenderer*>(renderer)) {
                if (Animation* animation = animation_of(*object)) {
                    if (std::isfinite(animation->speed) && std::isfinite(dt)) {
                        // Kept within one period of the shader's sin(2 × phase) so it never
                        // loses precision however long the game runs.
                        animation->phase = std::fmod(animation->phase + animation->speed * dt, kPi);
                    }
                    if (mesh->swim_length() > 0.0f) {
                        sway = {0.1f * mesh->swim_length(), 2.0f * animation->phase, mesh->nose_z(),
                                mesh->swim_length()};
                    }
                }
            }
            const Vec3 position = object->position();
            const Vec3 scale = object->lossy_scale();
            const float radius =
                mesh->radius() *
                std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)}) * 1.2f;
            const float distance = glm::length(position - eye);
            if (distance - radius > far || !frustum.sphere_visible(position, radius)) {
                continue;
            }
            const glm::mat4 model = glm::translate(glm::mat4(1.0f), position) *
                                    glm::mat4_cast(object->rotation()) *
                                    glm::scale(glm::mat4(1.0f), scale);
            const glm::vec4 colour = renderer->material.color;
            const bool unlit =
                renderer->material.shader == "cloud" || renderer->material.shader == "unlit";
            if (colour.a < 0.999f || renderer->material.shader == "cloud") {
                transparent.push_back({distance, model, colour, mesh, unlit});
                continue;
            }
            set_model(lit, model);
            glUniform4f(lit.uniform("u_color"), colour.r, colour.g, colour.b, colour.a);
            glUniform4f(lit.uniform("u_sway"), sway.x, sway.y, sway.z, sway.w);
            glUniform1f(lit.uniform("u_unlit"), unlit ? 1.0f : 0.0f);
            mesh->draw();
            ++m_stats.draw_calls;
            m_stats.triangles += mesh->triangles();
        }
    }

    // Particles: unlit, see-through, drawn with the other see-through things.
    m_particles.update(engine, dt);
    m_particles.for_each([&](Vec3 position, float size, glm::vec4 colour) {
        const float distance = glm::length(position - eye);
        if (distance - size > far || !frustum.sphere_visible(position, size)) {
            return;
        }
        transparent.push_back(
            {distance,
             glm::translate(glm::mat4(1.0f), position) * glm::scale(glm::mat4(1.0f), Vec3(size)),
             colour, m_particle_mesh.get(), true});
    });

    // Detail objects, one instanced draw per kind.
    MeshLibrary* library = engine.find_service<MeshLibrary>();
    if (library && (!details[0].empty() || !details[1].empty())) {
        GlProgram& instanced = quality.caustics ? m_instanced_caustics : m_instanced;
        set_frame_uniforms(instanced, frame);
        const char* names[2] = {"weed", "rock"};
        const glm::vec4 colours[2] = {kWeedColour, kRockColour};
        for (int kind = 0; kind < 2; ++kind) {
            if (details[kind].empty() || !library->has(names[kind])) {
                continue;
            }
            GpuMesh* mesh = mesh_for(engine, names[kind]);
            glBindBuffer(GL_ARRAY_BUFFER, m_instances[kind]);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(details[kind].size() * sizeof(float)),
                         details[kind].data(), GL_STREAM_DRAW);
            glUniform4fv(instanced.uniform("u_color"), 1, glm::value_ptr(colours[kind]));
            const auto count = GLsizei(details[kind].size() / 5);
            mesh->draw_instanced(m_instances[kind], count);
            ++m_stats.draw_calls;
            m_stats.triangles += mesh->triangles() * count;
        }
        glBindVertexArray(0);
    }

    // The surface, from below or above; then what is see-through.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    if (std::abs(eye.y - water_level) < far) {
        GlProgram& water = quality.caustics ? m_water : m_water_fast;
        set_frame_uniforms(water, frame);
        set_model(water, glm::translate(glm::mat4(1.0f), Vec3(eye.x, water_level, eye.z)) *
                             glm::scale(glm::mat4(1.0f), Vec3(far, 1.0f, far)));
        // From below at the fast level it is opaque: only the clear colour is behind it, and
        // blending a third of the screen is not free in software.
        const bool opaque = under_water && !quality.caustics;
        if (opaque) {
            glDisable(GL_BLEND);
        }
        glUniform4f(water.uniform("u_color"), 1, 1, 1,
                    under_water ? (opaque ? 1.0f : 0.9f) : 0.55f);
        m_water_quad->draw();
        ++m_stats.draw_calls;
        glEnable(GL_BLEND);
    }
    if (!transparent.empty()) {
        std::sort(transparent.begin(), transparent.end(),
                  [](const Deferred& a, const Deferred& b) { return a.distance > b.distance; });
        set_frame_uniforms(lit, frame);
        glDepthMask(GL_FALSE);
        for (const Deferred& d : transparent) {
            set_model(lit, d.model);
            glUniform4f(lit.uniform("u_color"), d.colour.r, d.colour.g, d.colour.b, d.colour.a);
            glUniform1f(lit.uniform("u_unlit"), d.unlit ? 1.0f : 0.0f);
            d.mesh->draw();
            ++m_stats.draw_calls;
        }
        glDepthMask(GL_TRUE);
    }
    glBindVertexArray(0);
    glDisable(GL_DEPTH_TEST);
}

void GlRenderer::gui(Engine& engine) {
    const int width = std::max(m_window.width(), 1);
    const int height = std::max(m_window.height(), 1);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    m_widget_input.update(engine, width, height);
    if (m_ready) {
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
}

FontLibrary& GlRenderer::fonts(Engine& engine) {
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
    m_pending_capture.clear();
    const int w = std::max(m_window.width(), 1), h = std::max(m_window.height(), 1);
    std::vector<unsigned char> pixels(std::size_t(w) * std::size_t(h) * 3);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // GL's rows run bottom up; PNG's top down.
    std::vector<unsigned char> flipped(pixels.size());
    const std::size_t row = std::size_t(w) * 3;
    for (int y = 0; y < h; ++y) {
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

GlRenderer& install_window_back_ends(Engine& engine, WindowBackend& window) {
    GlRenderer& gl = engine.add_service(std::make_unique<GlRenderer>(engine, window));
    engine.add_service<Renderer>(std::make_unique<RendererLink>(gl));
    engine.add_service<Audio>(std::make_unique<SdlAudio>(engine));
    if (Ads* ads = engine.find_service<Ads>()) {
        ads->present_cards = true;
    }
    return gl;
}

}  // namespace fintide
