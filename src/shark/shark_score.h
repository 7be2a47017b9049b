#pragma once

namespace fintide {

// What the online shark pays the points of a meal into: the score transfer beside it on the
// shark's object (prenosinfa2), reached through this so the shark knows nothing more of it.
class SharkScoreTransfer {
public:
    virtual ~SharkScoreTransfer() = default;
    // Adds `skore` points to the local player's "Kills" on the shark owner's machine.
    virtual void prenos(int skore) = 0;
};

}  // namespace fintide
