#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/clip_library.h"

namespace fintide {
namespace {

TEST(ClipLibrary, SanitizesAndKeepsSharedClips) {
    ClipLibrary library;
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

}  // namespace
}  // namespace fintide
