#pragma once

#include "platform/core/behaviour.h"

namespace fintide {

// The screenshot key: G saves "screen<n>.png" in the data folder, numbered on from the
// highest one there (screen1.png in an empty folder).
class screenshots : public Behaviour {
public:
    int counter = 0;
    void on_update() override;
};

}  // namespace fintide
