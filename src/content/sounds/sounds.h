#pragma once

namespace fintide {

class ClipLibrary;

// Registers the game's synthesized clips: "attack1", "attack2", "jump", "bite", "eat", "click",
// "heartbeat", "levelup", and the loops "sea ambience" and "sea music".
void register_sounds(ClipLibrary& library);

}  // namespace fintide
