#include "shark/run_stats.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/core/engine.h"
#include "platform/gui/widgets.h"
#include "platform/prefs/pref_keys.h"
#include "platform/prefs/prefs.h"
#include "shark/zralok.h"

namespace fintide {

std::string RunStats::text(double seconds, int eaten, int gained, int lost) {
    // Rounded before the split, so seconds never show as 60: 125.4 becomes 125 and reads 2:05.
    const long whole = std::max(0L, std::lround(seconds));
    return fmt::format("SURVIVED {}:{:02}    PREY EATEN {}\nLEVELS GAINED {}    LEVELS LOST {}",
                       whole / 60, whole % 60, eaten, gained, lost);
}

void RunStats::on_start() {
    m_start = engine().game_time();
}

void RunStats::on_update() {
    const Object* body = shark.get();
    const zralok* z = body ? body->get<zralok>() : nullptr;
    if (!z || m_written) {
        return;
    }
    // The first frame with a shark only sets the starting values; there is nothing earlier to
    // compare with.
    if (m_first_level < 0) {
        m_first_level = z->level;
    } else if (z->level > m_level) {
        m_eaten += m_counter;  // the task's last kill levels up and sets the next task
    } else if (z->currentCounter < m_counter) {
        m_eaten += m_counter - z->currentCounter;
    }
    m_counter = z->currentCounter;
    m_level = z->level;
    if (!z->dead) {
        return;
    }
    m_written = true;
    // Starving stored the level two lower (never below 0): what it cost is the difference.
    const int lost = std::max(0, z->level - engine().service<Prefs>().get_int(pref::kLevel));
    if (Label* label = summary.get()) {
        label->set_text(text(engine().game_time() - m_start, m_eaten,
                             std::max(0, z->level - m_first_level), lost));
    }
}

}  // namespace fintide
