#pragma once

namespace fintide {

class Engine;

// The two shark maps: "Hra", open sea over sand, and "island scene".
void register_maps(Engine& engine);

}  // namespace fintide
