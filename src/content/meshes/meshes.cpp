/*
 * Fills the mesh library by calling the creature, people and scenery registrations.
 */
#include "content/meshes/meshes.h"

namespace fintide {

void register_meshes(MeshLibrary& library) {
    register_creature_meshes(library);
    register_people_meshes(library);
    register_scenery_meshes(library);
}

}  // namespace fintide
