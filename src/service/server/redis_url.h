#pragma once

#include <optional>
#include <string>

namespace fintide::net {

// Where the shared directory lives: redis://[[USER]:PASSWORD@]HOST:PORT[/DB].
struct RedisUrl {
    std::string host;
    int port = 6379;
    int db = 0;
    std::string user;
    std::string password;

    // The URL as logs may show it: the password masked.
    std::string masked() const;
};

// nullopt, with `error` saying what is wrong, for anything but the form above.
std::optional<RedisUrl> parse_redis_url(const std::string& text, std::string& error);

}  // namespace fintide::net
