#pragma once

#include <string>

#include "platform/core/behaviour.h"

namespace fintide {

// Scene changes for buttons: back to the menu or play the same map again. Both run the
// game at normal speed, since they are pressed on frozen screens (pause, game over).
class SceneLoader : public Behaviour {
public:
    void operations(OperationTable& table) override;
    void reload();
    void load(const std::string& scene);
};

}  // namespace fintide
