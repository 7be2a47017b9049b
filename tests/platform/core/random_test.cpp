/*
 * Checks the bounds, coverage and repeatability of the random source. Fixed seeds make each run
 * draw the same numbers, and small ranges are drawn often enough for every possible value to turn
 * up.
 */
#include "platform/core/random.h"

#include <cmath>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/engine.h"

namespace fintide {
namespace {

TEST(Random, RangeIntExcludesMaxAndCoversTheRange) {
    struct Case {
        int min;
        int max;
    };
    const Case cases[] = {{0, 1}, {0, 2}, {-3, 3}, {5, 6}, {0, 5}, {-10, -7}, {100, 120}};
    Random random(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.min << ", " << c.max << ")");
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int v = random.range_int(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            seen.insert(v);
        }
        // With the maximum left out, [-3, 3) has six values. Even in the widest range, of 20,
        // missing one in 2000 draws is very unlikely.
        EXPECT_EQ(static_cast<int>(seen.size()), c.max - c.min);
    }
    // An empty or reversed range gives its min.
    EXPECT_EQ(random.range_int(4, 4), 4);
    EXPECT_EQ(random.range_int(4, 1), 4);
}

TEST(Random, RangeFloatIncludesBothEnds) {
    Random random(11);
    for (int i = 0; i < 5000; ++i) {
        const float v = random.range_float(-2.0f, 3.5f);
        ASSERT_GE(v, -2.0f);
        ASSERT_LE(v, 3.5f);
    }
    // Three representable floats: each end must come up.
    const float lo = 1.0f;
    const float hi = std::nextafter(std::nextafter(lo, 2.0f), 2.0f);
    std::set<float> seen;
    for (int i = 0; i < 2000; ++i) {
        const float v = random.range_float(lo, hi);
        ASSERT_GE(v, lo);
        ASSERT_LE(v, hi);
        seen.insert(v);
    }
    EXPECT_TRUE(seen.contains(lo));
    EXPECT_TRUE(seen.contains(hi));
    EXPECT_EQ(random.range_float(2.0f, 2.0f), 2.0f);
}

TEST(Random, SeededSequencesRepeat) {
    // Mixes integer and float draws, so both kinds must repeat from one seed.
    auto draw = [](Random& r) {
        std::vector<double> out;
        for (int i = 0; i < 50; ++i) {
            out.push_back(r.range_int(0, 1000));
            out.push_back(r.range_float(0.0f, 1.0f));
        }
        return out;
    };
    Random a(42);
    Random b(42);
    Random c(43);
    const std::vector<double> first = draw(a);
    EXPECT_EQ(first, draw(b));
    EXPECT_NE(first, draw(c));
    // Drawing has moved the generator on, so only a new seed brings back the first sequence.
    a.seed(42);
    EXPECT_EQ(draw(a), first);

    // Also shows that building an engine uses up no numbers.
    Engine engine(42);
    EXPECT_EQ(draw(engine.random()), first);
}

}  // namespace
}  // namespace fintide
