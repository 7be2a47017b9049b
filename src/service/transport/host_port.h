#pragma once

#include <cstdint>
#include <string>

namespace fintide::net {

// "HOST:PORT" → parts; false when malformed or the port is not 1-65535.
bool parse_host_port(const std::string& text, std::string& host, std::uint16_t& port);

}  // namespace fintide::net
