#include "platform/render/quality.h"

#include <algorithm>

#include "platform/core/engine.h"

namespace fintide {

RenderQuality RenderQuality::for_level(int level) {
    RenderQuality q;
    // The first-run level already scatters weed and rocks as the map's table allows, only
    // nearer, drawn instanced like the rest; snow and shafts are cheap and give the water its
    // depth.
    if (level >= 3) {
        q.details = true;
        q.detail_distance_factor = 0.4f;
        q.detail_density_factor = 1.0f;
        q.max_details = 450;
        q.marine_snow = 120;
        q.light_shafts = 4;
    }
    if (level >= 4) {
        q.marine_snow = level >= 5 ? 400 : 300;
        q.light_shafts = level >= 5 ? 8 : 6;
        q.caustics = true;
        q.detail_distance_factor = level >= 5 ? 1.0f : 0.8f;
        q.max_details = level >= 5 ? 4000 : 1200;
        q.fog_factor = level >= 5 ? 1.0f : 0.8f;
    }
    return q;
}

void QualitySettings::set_level(int level) {
    level = std::clamp(level, 0, static_cast<int>(names.size()) - 1);
    if (level == m_level) {
        return;
    }
    m_level = level;
    m_engine.trace().emit("quality", {{"level", level}});
}

}  // namespace fintide
