/*
 * Checks the sound library with a hand-made clip and then with the game's own sounds. Builders are
 * registered by name, and find returns a shared clip whose samples have been brought into range.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "content/sounds/sounds.h"
#include "platform/audio/clip_library.h"

namespace fintide {
namespace {

TEST(ClipLibrary, SanitizesAndKeepsSharedClips) {
    ClipLibrary library;
    // Values beyond 1 or -1 are clamped, while NaN and infinity become 0, so infinity must not
    // simply be clamped to 1.
    library.add("wild", [] { return ClipLibrary::Samples{0.5f, 3.0f, -7.0f, NAN, INFINITY}; });
    auto clip = library.find("wild");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(*clip, (ClipLibrary::Samples{0.5f, 1.0f, -1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(library.find("wild"), clip);
    // A player holding the old clip keeps it after the name is replaced.
    library.add("wild", [] { return ClipLibrary::Samples{0.25f}; });
    EXPECT_EQ(clip->size(), 5u);
    EXPECT_EQ(library.find("wild")->size(), 1u);
    EXPECT_EQ(library.find("none"), nullptr);
}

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
    // Compares samples, not pointers, so the same sound registered under both names would fail.
    EXPECT_NE(*library.find("attack1"), *library.find("attack2"));
}

}  // namespace
}  // namespace fintide
