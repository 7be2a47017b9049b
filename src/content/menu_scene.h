#pragma once

namespace fintide {

class Engine;

// The scene "menu": the main menu over a quiet stretch of sea.
void register_menu_scene(Engine& engine);

}  // namespace fintide
