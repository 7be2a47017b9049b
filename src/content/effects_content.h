#pragma once

#include <string>

#include "values/value.h"

namespace fintide {

class BillboardScript;
class BloodSplatterScript;
class Engine;
class Light;
class Object;
class PlanetMouseOrbit;
class SynchronizeLights;

// Templates of the effects, by name.
inline constexpr const char* kBloodDecalTemplate = "blood_decal";

// Registers the effects' templates ("blood_decal", "explosion", "explosion_remote") and,
// when the engine has a MeshLibrary, their meshes. Call once, before any scene loads.
void register_effects_content(Engine& engine);

// A tap leaves a blood decal at `parent` (say the shark's mouth), each turned 37 degrees
// further, at most 20 at a time. Call from a scene builder.
BloodSplatterScript& add_blood_decals(Engine& engine, Object& parent);

// A flat sprite under `parent` that always faces the main camera.
BillboardScript& add_billboard_sprite(Engine& engine, Object& parent, glm::vec4 colour,
                                      float size = 1.0f);

// Feeds `light0` (and `light1`, may be null) into `lit`'s MeshRenderer material.
SynchronizeLights& add_light_sync(Object& lit, Light* light0, Light* light1 = nullptr);

// Turns `camera` into an orbit camera round `target` at `distance`.
PlanetMouseOrbit& add_orbit_camera(Object& camera, Object& target, float distance = 10.0f);

}  // namespace fintide
