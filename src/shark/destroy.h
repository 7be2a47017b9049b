#pragma once

#include "platform/core/behaviour.h"

namespace fintide {

// A networked object that removes itself for the whole room 5 s after it starts; only its
// owner's device does the removing.
class destroy : public Behaviour {
public:
    void on_start() override;
    void operations(OperationTable& table) override;
    void konec();
};

}  // namespace fintide
