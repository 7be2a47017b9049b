/*
 * Finds closest points between points, segments and oriented boxes, and tests two oriented boxes
 * for overlap. The functions share no state and can be called in any order. The box functions
 * first express the problem in a box's own axes, where a clamp or a per-axis comparison is enough.
 * Segments may have zero length.
 */
#include "platform/physics/shape_math.h"

#include <cmath>

namespace fintide::shape_math {

Vec3 closest_on_segment(Vec3 a, Vec3 b, Vec3 p) {
    const Vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // A segment this short acts as the point a, which also avoids dividing by zero.
    if (len2 <= 1e-12f) {
        return a;
    }
    // For a = (0,0,0), b = (4,0,0) and p = (6,1,0) this is 24 / 16 = 1.5, clamped to 1, so the
    // result is b.
    const float t = glm::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * t;
}

void closest_between_segments(Vec3 a0, Vec3 a1, Vec3 b0, Vec3 b1, Vec3& p, Vec3& q) {
    constexpr float kEps = 1e-12f;
    const Vec3 d1 = a1 - a0;
    const Vec3 d2 = b1 - b0;
    const Vec3 r = a0 - b0;
    const float a = glm::dot(d1, d1);
    const float e = glm::dot(d2, d2);
    const float f = glm::dot(d2, r);
    float s = 0.0f;
    float t = 0.0f;
    if (a <= kEps && e <= kEps) {
        p = a0;
        q = b0;
        return;
    }
    if (a <= kEps) {
        t = glm::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = glm::dot(d1, r);
        if (e <= kEps) {
            s = glm::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = glm::dot(d1, d2);
            const float denom = a * e - b * b;
            // Parallel segments: any s works; 0 keeps the result stable.
            s = denom > kEps ? glm::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            // The best t for this s. When it falls outside [0, 1], t is clamped and s must be
            // solved again, since the old s belonged to the unclamped t.
            t = (b * s + f) / e;
            if (t < 0.0f) {
                t = 0.0f;
                s = glm::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = glm::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    p = a0 + d1 * s;
    q = b0 + d2 * t;
}

Vec3 segment_point_nearest_box(Vec3 a, Vec3 b, const Obb& box) {
    // The distance from a point moving along the segment to a convex box is convex in the
    // segment parameter, so a golden-section search finds its minimum.
    const Vec3 la = box.to_local(a);
    const Vec3 lb = box.to_local(b);
    const auto dist2 = [&](float t) {
        const Vec3 p = la + (lb - la) * t;
        const Vec3 d = p - glm::clamp(p, -box.half, box.half);
        return glm::dot(d, d);
    };
    constexpr float kInvPhi = 0.6180339887f;
    float lo = 0.0f;
    float hi = 1.0f;
    // Starts at about 0.382 and 0.618. Keeping [0, 0.618] makes the old x1 the new x2, so each
    // pass needs one new distance, and 40 passes shrink the interval to about 4e-9.
    float x1 = hi - (hi - lo) * kInvPhi;
    float x2 = lo + (hi - lo) * kInvPhi;
    float f1 = dist2(x1);
    float f2 = dist2(x2);
    for (int i = 0; i < 40; ++i) {
        if (f1 <= f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - (hi - lo) * kInvPhi;
            f1 = dist2(x1);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + (hi - lo) * kInvPhi;
            f2 = dist2(x2);
        }
    }
    float t = (lo + hi) * 0.5f;
    // The search never samples the ends exactly; they win when the minimum sits there.
    if (dist2(0.0f) <= dist2(t)) {
        t = 0.0f;
    }
    // Strict here but <= above: on a tie the start wins, so a segment wholly inside the box
    // returns a.
    if (dist2(1.0f) < dist2(t)) {
        t = 1.0f;
    }
    return a + (b - a) * t;
}

bool boxes_overlap(const Obb& a, const Obb& b) {
    // Separating axes: three faces of each box and the nine edge cross products.
    const glm::mat3 ra = glm::mat3_cast(a.rotation);
    const glm::mat3 rb = glm::mat3_cast(b.rotation);
    glm::mat3 r;
    glm::mat3 abs_r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i][j] = glm::dot(ra[i], rb[j]);
            // The epsilon keeps near-parallel edges from producing a null axis.
            abs_r[i][j] = std::abs(r[i][j]) + 1e-6f;
        }
    }
    const Vec3 tw = b.center - a.center;
    const Vec3 t{glm::dot(tw, ra[0]), glm::dot(tw, ra[1]), glm::dot(tw, ra[2])};
    const Vec3& ea = a.half;
    const Vec3& eb = b.half;
    // Aligned unit cubes 2 apart along x separate on the first axis, as 2 exceeds about 0.5 + 0.5.
    // The strict comparison counts touching boxes as overlapping.
    for (int i = 0; i < 3; ++i) {
        const float rb_i = eb[0] * abs_r[i][0] + eb[1] * abs_r[i][1] + eb[2] * abs_r[i][2];
        if (std::abs(t[i]) > ea[i] + rb_i) {
            return false;
        }
    }
    for (int j = 0; j < 3; ++j) {
        const float ra_j = ea[0] * abs_r[0][j] + ea[1] * abs_r[1][j] + ea[2] * abs_r[2][j];
        const float tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::abs(tj) > ra_j + eb[j]) {
            return false;
        }
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            const float rad_a = ea[i1] * abs_r[i2][j] + ea[i2] * abs_r[i1][j];
            const float rad_b = eb[j1] * abs_r[i][j2] + eb[j2] * abs_r[i][j1];
            // Projects the offset on the cross product of a's axis i and b's axis j. That axis is
            // perpendicular to both, so only the other two half sizes of each box count. It needs
            // no normalising because both sides of the comparison scale alike.
            const float dist = std::abs(t[i2] * r[i1][j] - t[i1] * r[i2][j]);
            if (dist > rad_a + rad_b) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace fintide::shape_math
