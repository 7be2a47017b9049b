#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

namespace fintide {

class RoomMultiplayerMenu;

// On the owner's HUD object: hides each widget under it that the room's pause window lies
// over while the window is open, and shows it again when the window closes.
class PauseHiddenHud : public Behaviour {
public:
    void on_start() override;
    void on_update() override;

private:
    Ref<RoomMultiplayerMenu> m_room;
};

}  // namespace fintide
