#include <gtest/gtest.h>

#include "platform/core/url_policy.h"

namespace fintide {
namespace {

TEST(UrlPolicy, OpensOnlyWebAndStoreAddresses) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://example.org/fintide", true},
        {"http://example.org", true},
        {"market://details?id=org.example.fintide", true},
        {"", false},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"https://example.org/a b", false},
        {"https://example.org/\nx", false},
        {"HTTPS://example.org", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(url_allowed(c.url), c.allowed) << c.url;
    }
}

}  // namespace
}  // namespace fintide
