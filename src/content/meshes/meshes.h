#pragma once

namespace fintide {

class MeshLibrary;

// Registers every procedural mesh of the game by the names the templates and scenes use:
// the shark, each prey kind, the people and what they hold, and the scenery pieces.
void register_meshes(MeshLibrary& library);

// Its parts.
void register_creature_meshes(MeshLibrary& library);
void register_people_meshes(MeshLibrary& library);
void register_scenery_meshes(MeshLibrary& library);

}  // namespace fintide
