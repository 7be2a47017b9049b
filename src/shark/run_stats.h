#pragma once

#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

namespace fintide {

class Label;

// The story of one run, for the game-over panel: time survived, prey eaten, levels gained,
// and the levels starving cost. Written into `summary` once, when the shark starves.
class RunStats : public Behaviour {
public:
    ObjectRef shark;
    Ref<Label> summary;

    void on_start() override;
    void on_update() override;

    int eaten() const { return m_eaten; }
    // The panel's text for a run of `seconds`.
    static std::string text(double seconds, int eaten, int gained, int lost);

private:
    double m_start = 0.0;
    int m_eaten = 0;
    int m_first_level = -1;
    int m_counter = -1, m_level = -1;
    bool m_written = false;
};

}  // namespace fintide
