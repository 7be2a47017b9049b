/*
 * Turns the directory's URL text into host, port, database and credentials, and back into a line
 * with the password masked. Parsing peels parts off one string in a fixed order: scheme,
 * credentials, database, then host and port, so each step sees only what the earlier ones left.
 * The first failure fills the caller's error text and yields nullopt.
 */
#include "service/server/redis_url.h"

#include <charconv>

#include <fmt/format.h>

namespace fintide::net {

namespace {

// The whole text must be one number from low to high: "63x" stops short of the end and fails, and
// an overflow sets ec. Failure leaves `out` alone.
bool parse_int(const std::string& text, int low, int high, int& out) {
    int v = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc{} || p != end || v < low || v > high) {
        return false;
    }
    out = v;
    return true;
}

}  // namespace

std::string RedisUrl::masked() const {
    std::string auth;
    if (!password.empty()) {
        auth = user + ":***@";
    } else if (!user.empty()) {
        auth = user + "@";
    }
    // The parser strips an IPv6 host's brackets, so they go back here to keep its colons apart
    // from the port's.
    const bool v6 = host.find(':') != std::string::npos;
    return fmt::format("redis://{}{}{}{}:{}/{}", auth, v6 ? "[" : "", host, v6 ? "]" : "", port,
                       db);
}

std::optional<RedisUrl> parse_redis_url(const std::string& text, std::string& error) {
    const std::string scheme = "redis://";
    if (text.rfind(scheme, 0) != 0) {
        error = "the directory must be a redis://HOST:PORT[/DB] URL";
        return std::nullopt;
    }
    std::string rest = text.substr(scheme.size());
    RedisUrl url;
    // The last @ ends the credentials, so a password may hold one: u:a@b@h gives password a@b and
    // host h.
    if (const auto at = rest.rfind('@'); at != std::string::npos) {
        const std::string auth = rest.substr(0, at);
        rest = rest.substr(at + 1);
        if (const auto colon = auth.find(':'); colon != std::string::npos) {
            url.user = auth.substr(0, colon);
            url.password = auth.substr(colon + 1);
        } else {
            url.user = auth;
        }
    }
    std::string db;
    if (const auto slash = rest.find('/'); slash != std::string::npos) {
        db = rest.substr(slash + 1);
        rest = rest.substr(0, slash);
    }
    std::string port;
    // Brackets are handled before the colon search because the address holds colons itself:
    // [::1]:7000 gives host ::1 and port 7000.
    if (!rest.empty() && rest.front() == '[') {
        const auto close = rest.find(']');
        if (close == std::string::npos) {
            error = "unclosed [ in the directory's host";
            return std::nullopt;
        }
        url.host = rest.substr(1, close - 1);
        rest = rest.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') {
                error = "the directory's port must follow its host after ':'";
                return std::nullopt;
            }
            port = rest.substr(1);
        }
    } else if (const auto colon = rest.rfind(':'); colon != std::string::npos) {
        url.host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
    } else {
        url.host = rest;
    }
    if (url.host.empty()) {
        error = "the directory URL names no host";
        return std::nullopt;
    }
    // An empty port, from "h" or "h:", keeps the default 6379.
    if (!port.empty() && !parse_int(port, 1, 65535, url.port)) {
        error = fmt::format("the directory's port \"{}\" is not 1 to 65535", port);
        return std::nullopt;
    }
    if (!db.empty() && !parse_int(db, 0, 65535, url.db)) {
        error = fmt::format("the directory's database \"{}\" is not a number", db);
        return std::nullopt;
    }
    return url;
}

}  // namespace fintide::net
