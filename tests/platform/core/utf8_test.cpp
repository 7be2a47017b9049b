/*
 * Steps through byte strings with next_code_point and compares the code points that come out, for
 * two- and four-byte characters and for broken sequences, where one U+FFFD per bad byte is
 * expected.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/utf8.h"

namespace fintide {
namespace {

std::vector<char32_t> decode(std::string_view text) {
    std::vector<char32_t> out;
    // No increment here: next_code_point moves pos itself, and the loop ends only because it does.
    for (std::size_t pos = 0; pos < text.size();) {
        out.push_back(next_code_point(text, pos));
    }
    return out;
}

TEST(Utf8, DecodesLatinAccentsAndCyrillic) {
    EXPECT_EQ(decode("Žralok"), (std::vector<char32_t>{0x17d, 'r', 'a', 'l', 'o', 'k'}));
    EXPECT_EQ(decode("Акула"), (std::vector<char32_t>{0x410, 0x43a, 0x443, 0x43b, 0x430}));
    EXPECT_EQ(decode("🦈"), (std::vector<char32_t>{0x1f988}));
}

// Labels carry player names from the network: broken bytes must not read past the end.
TEST(Utf8, MalformedBytesBecomeReplacementCharacters) {
    EXPECT_EQ(decode("a\xc3"), (std::vector<char32_t>{'a', 0xfffd}));
    EXPECT_EQ(decode("\xe2\x82"), (std::vector<char32_t>{0xfffd, 0xfffd}));
    // The literal is split because b is a hex digit and would otherwise join the \xff escape.
    EXPECT_EQ(decode("\xff"
                     "b"),
              (std::vector<char32_t>{0xfffd, 'b'}));
    EXPECT_EQ(decode("\xc0\xaf"), (std::vector<char32_t>{0xfffd, 0xfffd}));  // overlong '/'
    // These three bytes would encode the surrogate U+D800, which UTF-8 forbids.
    EXPECT_EQ(decode("\xed\xa0\x80"), (std::vector<char32_t>{0xfffd, 0xfffd, 0xfffd}));
}

}  // namespace
}  // namespace fintide
