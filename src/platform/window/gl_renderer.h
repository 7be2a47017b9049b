#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/core/engine_system.h"
#include "platform/render/mesh.h"
#include "platform/render/quality.h"
#include "platform/render/renderer.h"
#include "platform/window/frustum.h"
#include "platform/window/gl_particles.h"
#include "platform/window/gl_program.h"
#include "platform/window/gl_streaks.h"
#include "values/value.h"

namespace fintide {

class Engine;
class FontLibrary;
class GlTerrain;
class GpuMesh;
class MeshRenderer;
class Object;
class PhysicsWorld;
class Terrain;
class TerrainCollider;
struct FrameUniforms;
struct FrameView;
struct SeeThrough;
class UiPainter;
class DrawSurface;

// The OpenGL 3.3 renderer of the window version. In the render phase it draws the main
// camera's view: terrain with its detail objects, every visible MeshRenderer (swaying with its
// Animation when skinned), the water surface, fog and light from above; in the GUI phase the
// widget kit, the on-screen joystick, the blood overlay and the house-ad card, and takes the
// pointer for widgets. Create it with install_gl_renderer().
class GlRenderer : public Renderer, public EngineSystem {
public:
    GlRenderer(Engine& engine, DrawSurface& surface);
    ~GlRenderer() override;

    int screen_width() const override;
    int screen_height() const override;
    // Writes this frame, as drawn by the end of its GUI phase, as PNG (a capture asked for
    // between frames takes the next one). False (logged) when the file cannot be created.
    bool capture_screenshot(const std::filesystem::path& path) override;
    // Until the first frame has checked the shaders, it counts on them.
    bool draws_effects() const override { return m_ready.value_or(true); }
    void spray(const Spray& spray) override { m_particles.spray(spray); }
    void streak(const Streak& streak) override { m_streaks.add(streak); }

    void render(Engine& engine) override;
    void gui(Engine& engine) override;
    void object_destroyed(Object& object) override;

    float water_level = 30.0f;  // world y of the sea surface

    struct Stats {
        int draw_calls = 0;
        int triangles = 0;
        int details = 0;
    };
    const Stats& last_frame() const { return m_stats; }
    // False: shaders failed; draws the clear colour only. The first call waits for the
    // shaders, which build meanwhile from the constructor on.
    bool ready();

private:
    // A library mesh as uploaded, with its stand-in: resolved once for each name (again when
    // the library changes), so a frame finds each drawn mesh by one look-up.
    struct MeshSet {
        std::unique_ptr<GpuMesh> near;  // nullptr: no such mesh; a capsule is drawn instead
        std::unique_ptr<GpuMesh> distant;
        float distant_pixels = 0.0f;  // on-screen radius below which `distant` is drawn
    };
    const MeshSet& meshes_for(Engine& engine, const std::string& name);
    GlTerrain* terrain_for(const TerrainCollider& collider, const Terrain& terrain);
    // Calls fn(terrain, collider) for every drawn ground: an active object with both, enabled.
    template <class Fn>
    void for_each_terrain(Engine& engine, Fn&& fn);
    void write_capture();
    // The one library every text of the window is laid out with: the Gui service's, whose
    // atlas is uploaded once a frame for both the widget kit and the immediate-mode GUI.
    FontLibrary& fonts(Engine& engine);
    void draw_widgets(Engine& engine, FontLibrary& fonts);

    // The steps of render(), in the order it takes them.
    // The scattered details by kind (plants, rocks), near and far off (drawn from the kind's
    // stand-in): x y z scale yaw per instance.
    struct DetailBatches {
        std::array<std::array<std::vector<float>, 2>, 2> kinds;
        bool empty() const {
            return kinds[0][0].empty() && kinds[0][1].empty() && kinds[1][0].empty() &&
                   kinds[1][1].empty();
        }
    };
    static const char* detail_mesh(const FrameView& view, int kind);
    struct Pose {
        glm::vec4 sway{0.0f};
        glm::vec4 limbs{0.0f};
        bool rigged = false;  // its bones' matrices are in m_bone_matrices
    };
    std::optional<FrameView> clear_and_view(Engine& engine);  // nothing: only the clear colour
    void draw_meshes(Engine& engine, const FrameView& view, std::vector<SeeThrough>& see_through);
    void draw_mesh(Engine& engine, const FrameView& view, Object& object, MeshRenderer& renderer,
                   const PhysicsWorld* ground, std::vector<SeeThrough>& see_through);
    glm::mat4 model_of(const Object& object) const;
    void draw_terrain(Engine& engine, const FrameView& view, DetailBatches& details);
    void draw_details(Engine& engine, const FrameView& view, const DetailBatches& details);
    void add_shadow(const PhysicsWorld& world, Vec3 at, float across);
    void draw_shadows(const FrameView& view);
    void add_streaks(const FrameView& view, std::vector<SeeThrough>& see_through);
    void draw_sky(const FrameView& view);
    void draw_water(const FrameView& view);
    void draw_sea_life(const FrameView& view);
    void draw_see_through(const FrameView& view, std::vector<SeeThrough>& see_through);
    void draw_particles(Engine& engine, const FrameView& view);
    // The lit program for a mesh that bends so (kRigged, kSwims, both or 0: rigid).
    static constexpr int kRigged = 1, kSwims = 2, kBends = 4;
    GlProgram& lit_program(const FrameView& view, int bends);
    float vanishing(const Object& object, bool visible, float dt);
    Pose pose_of(const Object& object, const GpuMesh& mesh, bool skinned, const FrameView& view);

    Engine& m_engine_ref;
    DrawSurface& m_window;
    GlProgram m_lit[2][kBends];              // [caustics][bends]
    GlProgram m_water[2], m_water_below[2];  // [caustics]: the surface from above, from below
    GlProgram m_instanced, m_instanced_caustics, m_ground, m_ground_caustics, m_sky_program,
        m_sun_program, m_particle_program;
    std::unique_ptr<UiPainter> m_ui;
    std::unique_ptr<FontLibrary> m_own_fonts;  // only for an engine without a Gui service
    std::unordered_map<std::string, MeshSet> m_meshes;
    std::unique_ptr<GpuMesh> m_fallback;
    ParticleField m_particles;
    StreakField m_streaks;
    std::unique_ptr<GpuMesh> m_bolt, m_blob;
    // Soft shadows found by draw_meshes: x y z scale yaw r g b a per instance.
    std::vector<float> m_shadows;
    unsigned m_shadow_instances = 0;
    std::unique_ptr<GpuMesh> m_particle_mesh;
    std::uint64_t m_mesh_revision = ~std::uint64_t(0);
    std::unordered_map<const TerrainCollider*, std::unique_ptr<GlTerrain>> m_terrains;
    std::filesystem::path m_pending_capture;
    unsigned m_instances[4] = {0, 0, 0, 0};  // of DetailBatches' four
    unsigned m_sea_instances[2] = {0, 0};    // marine snow, light shafts
    unsigned m_puff_instances = 0;
    float m_bubble_owed = 0.0f;  // bubbles due but not yet whole
    unsigned m_bubbles = 0;      // left and right in turn
    std::unique_ptr<GpuMesh> m_mote, m_shaft, m_sky, m_sun;
    struct Stride {
        Vec3 last{0.0f};
        float pace = 0.0f;   // metres a second, smoothed
        float phase = 0.0f;  // radians
        float aim = 0.0f;    // 0..1, eased
        float hold = 0.0f;   // 0..1, eased: a blade winding up for its next blow
        float free = 0.0f;   // 0..1, eased: the left hand off the gun
        bool seen = false;
    };
    std::unordered_map<const Object*, Stride> m_strides;
    // Seconds into a hard beat (a lunge: the jaw opens and snaps shut); < 0: none.
    std::unordered_map<const Object*, float> m_lunges;
    std::vector<glm::mat4> m_bone_matrices;  // of the rigged mesh being drawn
    // The rigged meshes posed so far this frame, for what their bones hold.
    struct Posed {
        glm::mat4 model{1.0f};
        std::vector<glm::mat4> bones;
        std::vector<BoneRole> roles;  // of each bone
    };
    std::unordered_map<const Object*, Posed> m_posed;
    struct Vanish {
        bool shown = false;  // drawn last frame
        float age = -1.0f;   // seconds since it was hidden; < 0: not going out
    };
    std::unordered_map<const Object*, Vanish> m_vanishing;
    std::unique_ptr<GpuMesh> m_water_grid, m_water_rings;  // seen from above, from below
    // Set by the first ready(): until then the programs are building.
    std::optional<bool> m_ready;
    bool m_drawn = false;
    Stats m_stats;
};

// Adds the GlRenderer to the engine (a frame system, also found as the Renderer service) and
// lets the advert card show. Call once, after the surface's GL context is current and before
// the first engine.step(); the surface must outlive the engine.
GlRenderer& install_gl_renderer(Engine& engine, DrawSurface& surface);

}  // namespace fintide
