#pragma once

#include <vector>

#include "platform/core/component.h"
#include "values/value.h"

namespace fintide {

// A smooth path through control points (centripetal Catmull-Rom), open or closed, in the
// local space of its object. Sampled by arc length so a follower's speed is even.
class Spline : public Component {
public:
    void set_points(std::vector<Vec3> local_points, bool closed);
    const std::vector<Vec3>& points() const { return m_points; }
    bool closed() const { return m_closed; }

    float length() const { return m_length; }
    // World position and unit tangent at `distance` along the path, clamped (open) or
    // wrapped (closed) to [0, length].
    Vec3 position_at(float distance) const;
    Vec3 tangent_at(float distance) const;

private:
    Vec3 local_at(float distance) const;
    void rebuild();

    std::vector<Vec3> m_points;
    bool m_closed = false;
    std::vector<Vec3> m_samples;     // dense local points along the curve
    std::vector<float> m_distances;  // arc length at each sample
    float m_length = 0.0f;
};

}  // namespace fintide
