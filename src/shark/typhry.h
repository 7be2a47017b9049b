#pragma once

#include <array>

#include "platform/core/behaviour.h"

namespace fintide {

// The mode switch of a map: shows the online or the single-player content.
class typhry : public Behaviour {
public:
    std::array<ObjectRef, 2> MPObjekty;  // [0] online content, [1] single-player content

    void on_create() override;
};

}  // namespace fintide
