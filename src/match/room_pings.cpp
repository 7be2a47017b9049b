#include "match/room_pings.h"

namespace fintide {

int pings_due(double& next, double now, double frame_seconds, float period) {
    if (now - period > next) {
        next = now - frame_seconds;
    }
    int due = 0;
    while (next < now) {
        ++due;
        next += period;
    }
    return due;
}

}  // namespace fintide
