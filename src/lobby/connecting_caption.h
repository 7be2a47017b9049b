#pragma once

#include <string>

#include "platform/core/behaviour.h"

namespace fintide {

// The caption over the lobby says what is happening: connecting until the service answers,
// then what to do next.
class ConnectingCaption : public Behaviour {
public:
    std::string connecting = "CONNECTING...";
    std::string connected = "PICK A BEACH OR MAKE ONE";

    void on_update() override;
};

}  // namespace fintide
