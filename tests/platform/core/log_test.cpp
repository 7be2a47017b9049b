#include <gtest/gtest.h>

#include "platform/core/log.h"

using fintide::log::LineLimit;

TEST(LineLimit, WritesAFewLinesAWindowAndTellsHowManyWereHeldBack) {
    LineLimit limit(3, 1000);
    struct Step {
        std::int64_t now_ms;
        int tries;
        int written;
        std::uint64_t held_back;  // reported by the first line written in this step
    };
    const Step steps[] = {
        {0, 10, 3, 0},     // a burst: 3 lines, 7 held back
        {999, 5, 0, 0},    // same window
        {1000, 5, 3, 12},  // next window: its first line tells of the 12
        {5000, 1, 1, 2},   // quiet for long: the 2 held back from the last window
    };
    for (const Step& s : steps) {
        int written = 0;
        std::uint64_t first_held_back = 0;
        for (int i = 0; i < s.tries; ++i) {
            std::uint64_t held_back = 0;
            if (limit.allow(s.now_ms, held_back)) {
                first_held_back = written == 0 ? held_back : first_held_back;
                ++written;
            }
        }
        EXPECT_EQ(written, s.written) << "at " << s.now_ms;
        EXPECT_EQ(first_held_back, s.held_back) << "at " << s.now_ms;
    }
}
