#include "platform/spline/spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/vec_math.h"

namespace fintide {
namespace {

// Compares by the length of the difference, so the tolerance is a radius around b and not a limit
// per axis.
void expect_near(Vec3 a, Vec3 b, float tolerance, const char* what = "") {
    EXPECT_NEAR(glm::length(a - b), 0.0f, tolerance)
        << what << " (" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
        << ", " << b.z << ")";
}

class SplineTest : public ::testing::Test {
protected:
    Engine engine;
    Object& carrier = engine.create_object("path");
    Spline& spline = carrier.add<Spline>();
};

TEST_F(SplineTest, StraightPathIsMeasuredByArcLengthAndClampedAtItsEnds) {
    // With uneven gaps of 4 and 6, equal steps of a per-segment parameter would not be equal
    // distances; position_at(7) must still give x = 7.
    spline.set_points({{0, 0, 0}, {4, 0, 0}, {10, 0, 0}}, false);
    EXPECT_NEAR(spline.length(), 10.0f, 1e-3f);
    expect_near(spline.position_at(2.5f), {2.5f, 0, 0}, 1e-3f);
    expect_near(spline.position_at(7.0f), {7.0f, 0, 0}, 1e-3f);
    expect_near(spline.tangent_at(5.0f), {1, 0, 0}, 1e-4f);
    expect_near(spline.position_at(-3.0f), {0, 0, 0}, 1e-4f);
    expect_near(spline.position_at(50.0f), {10, 0, 0}, 1e-4f);
    expect_near(spline.tangent_at(10.0f), {1, 0, 0}, 1e-3f, "tangent at the end");
    expect_near(spline.tangent_at(0.0f), {1, 0, 0}, 1e-3f, "tangent at the start");
}

TEST_F(SplineTest, CurvePassesThroughEveryControlPoint) {
    const std::vector<Vec3> points = {{0, 0, 0}, {5, 0, 5}, {10, 2, 0}, {12, 0, -8}, {20, 0, 0}};
    spline.set_points(points, false);
    // The nearest point of a fine walk along the path to each control point is the point itself.
    for (const Vec3& p : points) {
        // The walk samples the path 0.01 apart, so some sample lies within 0.01 of each control
        // point, inside the 0.02 allowed.
        float best = 1e9f;
        for (float d = 0; d <= spline.length(); d += 0.01f) {
            best = std::min(best, glm::length(spline.position_at(d) - p));
        }
        EXPECT_LT(best, 0.02f) << p.x << "," << p.z;
    }
    expect_near(spline.position_at(spline.length()), points.back(), 1e-3f);
    EXPECT_GT(spline.length(), glm::length(points.back() - points.front()));
}

TEST_F(SplineTest, ClosedPathWrapsContinuously) {
    spline.set_points({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, true);
    const float length = spline.length();
    EXPECT_GT(length, 30.0f);
    expect_near(spline.position_at(0.0f), {0, 0, 0}, 1e-4f);
    expect_near(spline.position_at(length), {0, 0, 0}, 1e-3f, "full lap");
    expect_near(spline.position_at(length + 3.0f), spline.position_at(3.0f), 1e-3f, "wrap");
    expect_near(spline.position_at(-1.0f), spline.position_at(length - 1.0f), 1e-3f, "negative");
    // No jump and no kink across the seam.
    const float step = 0.05f;
    // Walks from 1 before the seam to 1 after it. A chord longer than the 0.05 walked, plus 1%,
    // would be a jump; a dot product under 0.99, a turn of some 8 degrees, would be a kink.
    for (float d = length - 1.0f; d < length + 1.0f; d += step) {
        EXPECT_LE(glm::length(spline.position_at(d + step) - spline.position_at(d)), step * 1.01f)
            << d;
        EXPECT_GT(glm::dot(spline.tangent_at(d), spline.tangent_at(d + step)), 0.99f) << d;
    }
}

TEST_F(SplineTest, FollowsItsObjectsTransform) {
    spline.set_points({{0, 0, 0}, {0, 0, 10}}, false);
    carrier.set_position({100, 5, 0});
    // A quarter turn about Y takes +Z to +X, so local (0, 0, 4) becomes (4, 0, 0) and, with the
    // position added, (104, 5, 0). The tangent is turned but not moved.
    carrier.set_rotation(glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0)));
    expect_near(spline.position_at(4.0f), {104, 5, 0}, 1e-3f);
    expect_near(spline.tangent_at(4.0f), {1, 0, 0}, 1e-4f);
}

// Duplicated control points make a zero knot interval; they must not poison the path with NaN.
TEST_F(SplineTest, DegeneratePointsStayFinite) {
    struct Case {
        std::vector<Vec3> points;
        bool closed;
    };
    const std::vector<Case> cases = {
        {{}, false},
        {{{3, 0, 0}}, false},
        {{{3, 0, 0}}, true},
        {{{1, 1, 1}, {1, 1, 1}}, false},
        {{{0, 0, 0}, {0, 0, 0}, {5, 0, 0}, {5, 0, 0}, {5, 0, 5}}, false},
        {{{0, 0, 0}, {4, 0, 0}, {4, 0, 0}}, true},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        spline.set_points(cases[i].points, cases[i].closed);
        EXPECT_TRUE(std::isfinite(spline.length())) << i;
        for (float d = -1.0f; d <= spline.length() + 1.0f; d += 0.25f) {
            EXPECT_TRUE(finite(spline.position_at(d))) << i << " at " << d;
            const Vec3 t = spline.tangent_at(d);
            EXPECT_TRUE(finite(t)) << i << " at " << d;
            // The tangent must have length 1 even where the points give no direction, as with an
            // empty path.
            EXPECT_NEAR(glm::length(t), 1.0f, 1e-3f) << i << " at " << d;
        }
    }
    spline.set_points({{3, 0, 0}}, false);
    expect_near(spline.position_at(1.0f), {3, 0, 0}, 1e-6f, "single point");
}

TEST_F(SplineTest, NonFinitePointsAreRefused) {
    spline.set_points({{0, 0, 0}, {10, 0, 0}}, false);
    // The refused call must leave the earlier points in place, so the length is still 10.
    spline.set_points({{0, 0, 0}, {std::nanf(""), 0, 0}}, false);
    EXPECT_NEAR(spline.length(), 10.0f, 1e-3f);
}

}  // namespace
}  // namespace fintide
