#include "platform/spline/spline.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/vec_math.h"

namespace fintide {

namespace {

constexpr int kSamplesPerSegment = 16;
constexpr float kTiny = 1e-6f;

// Centripetal knot spacing: sqrt of the chord length.
float knot(Vec3 a, Vec3 b) {
    return std::sqrt(glm::length(b - a));
}

// One centripetal Catmull-Rom segment from p1 to p2 as a cubic Hermite curve. Coincident
// neighbours would make a knot interval zero, so they borrow the middle interval.
Vec3 segment_point(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
    float d1 = knot(p1, p2);
    // Both ends coincide, so dividing by d1 below would blow up. Knots are square roots: 1e-6 here
    // means points about 1e-12 apart.
    if (d1 < kTiny) {
        return glm::mix(p1, p2, t);
    }
    float d0 = knot(p0, p1);
    float d2 = knot(p2, p3);
    if (d0 < kTiny) {
        d0 = d1;
    }
    if (d2 < kTiny) {
        d2 = d1;
    }
    // Slopes per unit of knot, scaled by d1 afterwards because t runs from 0 to 1. Even points 0,
    // 1, 2 give 1 - 1 + 1 = 1.
    Vec3 m1 = (p1 - p0) / d0 - (p2 - p0) / (d0 + d1) + (p2 - p1) / d1;
    Vec3 m2 = (p2 - p1) / d1 - (p3 - p1) / (d1 + d2) + (p3 - p2) / d2;
    m1 *= d1;
    m2 *= d1;
    const float t2 = t * t;
    const float t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * p1 + (t3 - 2 * t2 + t) * m1 + (-2 * t3 + 3 * t2) * p2 +
           (t3 - t2) * m2;
}

}  // namespace

void Spline::set_points(std::vector<Vec3> local_points, bool closed) {
    // Checked before anything is stored: one NaN would spread through the running length to every
    // later distance.
    if (!std::all_of(local_points.begin(), local_points.end(), finite)) {
        log::error("spline: a control point is not a number; the points were not changed");
        return;
    }
    m_points = std::move(local_points);
    m_closed = closed;
    rebuild();
}

void Spline::rebuild() {
    m_samples.clear();
    m_distances.clear();
    m_length = 0.0f;
    const int n = static_cast<int>(m_points.size());
    if (n == 0) {
        return;
    }
    auto point = [&](int i) -> Vec3 {
        if (m_closed) {
            // The remainder keeps its sign in C++, hence the second one: with 4 points, -1 becomes
            // 3 and 5 becomes 1.
            return m_points[static_cast<std::size_t>(((i % n) + n) % n)];
        }
        // Open ends continue straight, mirroring their neighbour.
        if (i < 0) {
            return n > 1 ? 2.0f * m_points[0] - m_points[1] : m_points[0];
        }
        if (i >= n) {
            return n > 1 ? 2.0f * m_points[n - 1] - m_points[n - 2] : m_points[n - 1];
        }
        return m_points[static_cast<std::size_t>(i)];
    };
    m_samples.push_back(m_points[0]);
    m_distances.push_back(0.0f);
    // A closed path has one more segment, from the last point back to the first: 3 points give 3
    // segments closed, 2 open.
    const int segments = m_closed ? (n > 1 ? n : 0) : n - 1;
    for (int s = 0; s < segments; ++s) {
        // Starts at 1 because the segment's first point is already the last sample stored.
        for (int k = 1; k <= kSamplesPerSegment; ++k) {
            const float t = static_cast<float>(k) / kSamplesPerSegment;
            const Vec3 p = segment_point(point(s - 1), point(s), point(s + 1), point(s + 2), t);
            m_length += glm::length(p - m_samples.back());
            m_samples.push_back(p);
            m_distances.push_back(m_length);
        }
    }
}

Vec3 Spline::local_at(float distance) const {
    if (m_samples.empty()) {
        return Vec3(0.0f);
    }
    if (m_samples.size() == 1 || m_length <= 0.0f) {
        return m_samples.front();
    }
    if (!std::isfinite(distance)) {
        distance = 0.0f;
    }
    if (m_closed) {
        // fmod keeps the sign: on a length of 10, -1 stays -1 and is then lifted to 9.
        distance = std::fmod(distance, m_length);
        if (distance < 0.0f) {
            distance += m_length;
        }
    } else {
        distance = std::clamp(distance, 0.0f, m_length);
    }
    // First sample beyond `distance`; the point lies on the chord before it.
    auto it = std::upper_bound(m_distances.begin(), m_distances.end(), distance);
    // A distance equal to the full length has no sample beyond it. The table starts at 0 and
    // distance is not negative, so i below is at least 1.
    if (it == m_distances.end()) {
        return m_samples.back();
    }
    const std::size_t i = static_cast<std::size_t>(it - m_distances.begin());
    const float span = m_distances[i] - m_distances[i - 1];
    const float t = span > 0.0f ? (distance - m_distances[i - 1]) / span : 0.0f;
    return glm::mix(m_samples[i - 1], m_samples[i], t);
}

Vec3 Spline::position_at(float distance) const {
    return object().transform_point(local_at(distance));
}

Vec3 Spline::tangent_at(float distance) const {
    if (m_length <= 0.0f) {
        return object().forward();
    }
    // A short central difference in arc length, kept inside an open path at its ends.
    const float h = std::min(m_length * 1e-3f, 0.05f);
    float a = distance - h;
    if (!m_closed) {
        // At the ends the window slides inward instead of shrinking: with length 10, h is 0.01,
        // and distance 10 compares 9.98 with 10.
        a = std::clamp(a, 0.0f, m_length - 2.0f * h);
    }
    const float b = a + 2.0f * h;
    const Vec3 d = position_at(b) - position_at(a);
    const float len = glm::length(d);
    return len > kTiny ? d / len : object().forward();
}

}  // namespace fintide
