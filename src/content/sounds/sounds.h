#pragma once

namespace fintide {

class ClipLibrary;

// Registers the game's synthesized clips: "attack1", "attack2", "jump", "bite", "eat", "click",
// "heartbeat", "levelup".
void register_sounds(ClipLibrary& library);

}  // namespace fintide
