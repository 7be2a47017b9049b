#include <gtest/gtest.h>

#include "service/server/redis_url.h"

using namespace fintide::net;

TEST(RedisUrl, ParsesTheFormsAndMasksThePassword) {
    struct Case {
        const char* text;
        const char* host;
        int port;
        int db;
        const char* shown;  // as logged
    };
    for (const Case& c : {
             Case{"redis://127.0.0.1:6380", "127.0.0.1", 6380, 0, "redis://127.0.0.1:6380/0"},
             Case{"redis://db.lan", "db.lan", 6379, 0, "redis://db.lan:6379/0"},
             Case{"redis://:s3cret@db.lan:7000/2", "db.lan", 7000, 2, "redis://:***@db.lan:7000/2"},
             Case{"redis://game:p@ss:w@rd@db:1/0", "db", 1, 0, "redis://game:***@db:1/0"},
             Case{"redis://[::1]:6379/3", "::1", 6379, 3, "redis://[::1]:6379/3"},
         }) {
        std::string error;
        const auto url = parse_redis_url(c.text, error);
        ASSERT_TRUE(url) << c.text << ": " << error;
        EXPECT_EQ(url->host, c.host);
        EXPECT_EQ(url->port, c.port);
        EXPECT_EQ(url->db, c.db);
        EXPECT_EQ(url->masked(), c.shown);
        EXPECT_EQ(url->masked().find("s3cret"), std::string::npos);
    }
    std::string error;
    EXPECT_EQ(parse_redis_url("redis://game:p@ss:w@rd@db:1/0", error)->password, "p@ss:w@rd");
}

TEST(RedisUrl, RefusesAnythingElseWithAReason) {
    for (const char* text :
         {"", "http://db:6379", "redis://", "redis://:6379", "redis://db:0", "redis://db:70000",
          "redis://db:63x9", "redis://db:6379/x", "redis://[::1", "redis://[::1]6379"}) {
        std::string error;
        EXPECT_FALSE(parse_redis_url(text, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}
