/*
 * Passes one engine through the registration functions of the content modules in turn, beginning
 * with the effects, whose templates and meshes must be in place before any scene loads.
 */
#include "content/content.h"

#include "content/effects_content.h"
#include "content/maps.h"
#include "content/menu_scene.h"
#include "content/online_content.h"
#include "content/playground_map.h"
#include "content/prey_templates.h"
#include "content/shooter_maps.h"

namespace fintide {

void register_content(Engine& engine) {
    register_effects_content(engine);
    register_prey_templates(engine);
    register_online_templates(engine);
    register_maps(engine);
    register_menu_scene(engine);
    register_shooter_maps(engine);
    register_playground(engine);
}

}  // namespace fintide
