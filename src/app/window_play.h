#pragma once

#include "app/headless_run.h"
#include "content/shot_camera.h"

namespace fintide {

// Plays the game in a window until the player closes it or quits. `run.seconds` 0 plays on
// without end; `frames` > 0 plays that many frames as fast as it can and prints the frame
// rate (benchmarks); `screenshot` saves the last frame, seen as `shot_view` asks. Returns the
// process exit status; 3 when no window could be opened (no display), so the caller can fall back;
// 1 when the screenshot could not be written.
struct WindowPlay {
    HeadlessRun run;
    int frames = 0;
    int quality = -1;  // -1: as the stored menu choice leaves it
    std::string screenshot;
    ShotView shot_view = ShotView::follow;
};

int play_in_window(const WindowPlay& play);

}  // namespace fintide
