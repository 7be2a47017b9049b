#pragma once

#include <string>

namespace fintide {

class Engine;
class Object;

// The shark's body as both modes build it: tagged "Shark", its capsule mover, the trigger at
// its mouth that bites, a sound source and the swimming mesh. Behaviours come on top.
Object& make_shark_body(Engine& engine, const std::string& name, Object* parent = nullptr);

}  // namespace fintide
