#pragma once

#include <cstdint>

namespace fintide {

// A server in the game's own process, used when no server address is set. The app hands one
// to the network binding, which starts it on the first connect that needs it.
class LocalServer {
public:
    virtual ~LocalServer() = default;
    // Starts it unless it runs; its loopback port, or 0 when it cannot start.
    virtual std::uint16_t start() = 0;
    // Its port while it runs, else 0.
    virtual std::uint16_t port() const = 0;
};

}  // namespace fintide
