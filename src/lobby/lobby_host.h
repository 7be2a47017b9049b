#pragma once

namespace fintide {

// The screen the lobby sits beside on the same object (the main menu), as the lobby sees it:
// told when the player commits to a room, asked for the countdown the lobby shows.
class LobbyHost {
public:
    virtual ~LobbyHost() = default;
    // Shows the "entering" panel.
    virtual void room_committed() = 0;
    // Seconds left to choose a room.
    virtual float choose_countdown() const = 0;
};

}  // namespace fintide
