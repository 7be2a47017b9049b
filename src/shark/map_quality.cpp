#include "shark/map_quality.h"

#include <optional>

#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/render/terrain.h"
#include "shark/hud_panels.h"

namespace fintide {

namespace {
struct IslandQuality {
    int level;
    std::optional<float> far_clip;  // none: the camera's own
    float detail_distance;
    float detail_density;
};

constexpr IslandQuality kIslandQuality[] = {
    {kGoodQuality, 150.0f, 40.0f, 0.15f},
    {kBeautifulQuality, 200.0f, 60.0f, 0.5f},
    {kFantasticQuality, std::nullopt, 70.0f, 1.0f},
};
}  // namespace

void apply_map_quality(Engine& engine, int level, const std::array<ObjectRef, 2>& sets,
                       Terrain* terrain) {
    if (engine.scene_name() != "island scene") {
        if (level == kGoodQuality) {
            set_shown(sets[0], true);
            set_shown(sets[1], false);
        } else if (level == kBeautifulQuality || level == kFantasticQuality) {
            set_shown(sets[0], false);
            set_shown(sets[1], true);
        }
        return;
    }
    Camera* camera = Camera::main(engine);
    for (const IslandQuality& q : kIslandQuality) {
        if (q.level != level) {
            continue;
        }
        if (camera && q.far_clip) {
            camera->far_clip = *q.far_clip;
        }
        if (level == kGoodQuality) {
            set_shown(sets[0], false);
        }
        if (terrain) {
            terrain->detail_distance = q.detail_distance;
            terrain->detail_density = q.detail_density;
        }
    }
}

}  // namespace fintide
