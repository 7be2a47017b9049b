#pragma once

#include <array>
#include <string>

#include "platform/core/ref.h"

namespace fintide {

class Engine;
class Object;

// The three advert networks' carriers, "advert network 0" to "2" tagged "adsnet0" to
// "adsnet2" (the shark and the advert triggers find them so), under a new group `name`.
// Returns the carriers in network order.
std::array<ObjectRef, 3> build_advert_carriers(Engine& engine, Object& parent,
                                               const std::string& name);

}  // namespace fintide
