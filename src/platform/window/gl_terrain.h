#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/window/gl_api.h"

#include "platform/window/frustum.h"
#include "values/value.h"

namespace fintide {

class TerrainCollider;

// One place a detail object (weed or rock) may stand, fixed for the terrain's lifetime.
struct DetailSpot {
    Vec3 position;
    float scale;
    float yaw;   // radians about +Y
    float rank;  // in [0, 1): drawn while rank < the terrain's density
    bool rock;
};

// The ground of one TerrainCollider as flat-shaded chunks, built once from its height
// function at three levels of detail, and the detail spots on it. Colours follow height: sand
// below, grass above the surface on islands, rock where it is steep.
class GlTerrain {
public:
    // `water_level`: of the sea above it; infinite for dry land.
    GlTerrain(const TerrainCollider& collider, const std::string& surface, float water_level);
    ~GlTerrain();
    GlTerrain(const GlTerrain&) = delete;
    GlTerrain& operator=(const GlTerrain&) = delete;

    // Draws the chunks in view and nearer than `far`, nearest first; returns the triangles
    // drawn. `focal`: pixels a metre spans one metre from the camera (the view's height over
    // twice the tangent of half its angle). `beyond()` runs once, before the first chunk every
    // point of which (its skirt's too) lies further than `reach` from the camera: a caller can
    // change program there.
    int draw(const Frustum& frustum, Vec3 camera, float far, float focal, float reach = kNoReach,
             const std::function<void()>& beyond = {}) const;
    static constexpr float kNoReach = 1.0e30f;
    // Calls `fn(spot)` for every spot within `distance` of `camera` (on the XZ plane).
    template <class Fn>
    void for_each_spot_near(Vec3 camera, float distance, Fn&& fn) const {
        for (const Chunk& chunk : m_chunks) {
            const float dx = std::max({chunk.lo.x - camera.x, 0.0f, camera.x - chunk.hi.x});
            const float dz = std::max({chunk.lo.z - camera.z, 0.0f, camera.z - chunk.hi.z});
            if (dx * dx + dz * dz > distance * distance) {
                continue;
            }
            for (std::size_t i = chunk.first_spot; i < chunk.first_spot + chunk.spot_count; ++i) {
                const DetailSpot& s = m_spots[i];
                const float sx = s.position.x - camera.x, sz = s.position.z - camera.z;
                if (sx * sx + sz * sz <= distance * distance) {
                    fn(s);
                }
            }
        }
    }
    // Built for this collider at this size: rebuilt when either changes.
    Vec3 built_origin() const { return m_origin; }
    Vec3 built_size() const { return m_size; }

private:
    static constexpr int kLevels = 3;  // of detail: cells 1, 2 and 4 wide (kCoarsest)
    struct Lod {
        GLint first = 0;
        GLsizei surface = 0;  // vertices of the ground; its skirts follow
        // From `first`: where each side's skirt starts (-Z, +X, +Z, -X), and where the last ends.
        std::array<GLsizei, 5> sides{};
    };
    struct Chunk {
        std::array<Lod, kLevels> levels;
        std::array<float, kLevels> error{};  // metres: of each level's heights from the finest
        Vec3 lo{0.0f}, hi{0.0f};
        std::size_t first_spot = 0, spot_count = 0;
    };
    // The level a chunk is drawn at, `distance` from the camera.
    int level_for(const Chunk& chunk, float distance, float focal) const;
    // From the camera to the chunk's nearest point; -1: out of view or further than `far`.
    float distance_in_view(const Chunk& chunk, Vec3 camera, float far,
                           const Frustum& frustum) const;
    std::vector<Chunk> m_chunks;  // row by row, m_chunks_x to a row
    int m_chunks_x = 1;
    float m_level_distance = 0.0f;
    std::vector<DetailSpot> m_spots;
    GLuint m_vao = 0, m_vbo = 0;
    Vec3 m_origin{0.0f}, m_size{0.0f};
};

}  // namespace fintide
