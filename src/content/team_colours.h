#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

namespace fintide {

class MeshRenderer;
class PlayerNetworkController;

// Paints a shooter's team marks (vest, helmet band, arm bands) in its team's colour, the
// scoreboard's cyan and yellow, so a team reads at a distance; grey with no team.
class TeamColours : public Behaviour {
public:
    Ref<PlayerNetworkController> controller;
    Ref<MeshRenderer> marks;

    void on_update() override;
};

}  // namespace fintide
