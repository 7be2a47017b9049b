#pragma once

namespace fintide {

// SIGINT and SIGTERM ask the game to stop as QUIT does: the frame loop ends and the engine
// shuts down, so that a room hears the player leave instead of keeping him, frozen, as away.
void catch_stop_signals();
bool stop_signalled();

}  // namespace fintide
