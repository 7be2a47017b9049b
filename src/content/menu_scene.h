#pragma once

namespace fintide {

class Engine;

// The scene "menu".
void register_menu_scene(Engine& engine);

}  // namespace fintide
