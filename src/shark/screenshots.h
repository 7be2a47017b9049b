#pragma once

#include "platform/core/behaviour.h"

namespace fintide {

// The screenshot key: G saves "screen<n>.png" in the data folder, numbered from 1 per scene.
class screenshots : public Behaviour {
public:
    int counter = 0;
    void on_update() override;
};

}  // namespace fintide
