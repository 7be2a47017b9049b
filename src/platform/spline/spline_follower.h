#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

namespace fintide {

class Spline;

enum class SplineEnd : std::uint8_t { loop, ping_pong, stop };

// Moves its object along a spline every frame at `speed` units per second, facing along
// the path. A spline may be assigned at any time; the follower starts from the path's
// beginning then.
class SplineFollower : public Behaviour {
public:
    float speed = 3.0f;
    SplineEnd end = SplineEnd::loop;
    bool face_along = true;

    void set_spline(Ref<Spline> spline);
    Spline* spline() const { return m_spline.get(); }
    float distance() const { return m_distance; }
    bool finished() const { return m_finished; }

    void on_update() override;

private:
    Ref<Spline> m_spline;
    float m_distance = 0.0f;
    float m_direction = 1.0f;
    bool m_finished = false;
};

}  // namespace fintide
