#pragma once

namespace fintide {

class Engine;

// Registers every scene and spawn template of the game with the engine.
void register_content(Engine& engine);

}  // namespace fintide
