#include "content/sounds/sounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/clip_library.h"

namespace fintide {
namespace {

TEST(ContentSounds, EveryClipIsAudibleAndShort) {
    ClipLibrary library;
    register_sounds(library);
    for (const char* name : {"attack1", "attack2", "jump", "bite", "eat", "click"}) {
        auto clip = library.find(name);
        ASSERT_NE(clip, nullptr) << name;
        ASSERT_FALSE(clip->empty()) << name;
        EXPECT_LT(clip->size(), std::size_t(ClipLibrary::sample_rate)) << name << " is over 1 s";
        float peak = 0.0f;
        for (float s : *clip) {
            peak = std::max(peak, std::abs(s));
        }
        EXPECT_GT(peak, 0.1f) << name;
    }
    EXPECT_NE(*library.find("attack1"), *library.find("attack2"));
}

}  // namespace
}  // namespace fintide
