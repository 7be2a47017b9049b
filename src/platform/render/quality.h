#pragma once

#include <array>
#include <string>

namespace fintide {

class Engine;

// What a quality level draws, for the window's renderer. 3 is the fast one the game starts
// at.
struct RenderQuality {
    bool caustics = false;
    bool details = false;
    float detail_distance_factor = 0.0f;  // of Terrain::detail_distance
    float detail_density_factor = 0.0f;   // of Terrain::detail_density
    int max_details = 0;
    float fog_factor = 0.6f;  // fog closes in at this fraction of the camera's far clip
    int marine_snow = 0;      // drifting motes around the camera under water
    int light_shafts = 0;     // shafts of light hanging from the surface
    static RenderQuality for_level(int level);
};

// The engine's six quality levels; the game uses 3, 4 and 5.
class QualitySettings {
public:
    static constexpr std::array<const char*, 6> names{"Fastest", "Fast",      "Simple",
                                                      "Good",    "Beautiful", "Fantastic"};
    explicit QualitySettings(Engine& engine) : m_engine(engine) {}
    int level() const { return m_level; }
    void set_level(int level);  // clamped to 0..5; traced

private:
    Engine& m_engine;
    int m_level = 3;
};

}  // namespace fintide
