// A player of the integration tests: a real client to a server on loopback, what its listener
// saw, and the loop that services players while a test waits on them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server_process.h"
#include "service/client/client.h"

namespace fintide::test {

// Each test's player overrides the callbacks it looks at and writes them to `seen`.
struct LoopbackPlayer : net::ClientListener {
    explicit LoopbackPlayer(std::unique_ptr<net::ClientLink> link) : client(std::move(link)) {}
    net::Client client;
    std::vector<std::string> seen;
};

// Services the players until `done` holds or `limit_ms` pass.
inline bool pump(const std::vector<LoopbackPlayer*>& players, const std::function<bool()>& done,
                 std::int64_t limit_ms = 5000) {
    return wait_until(
        [&] {
            for (LoopbackPlayer* p : players) {
                p->client.service(now_ms());
                p->client.dispatch(*p);
            }
            return done();
        },
        limit_ms, 2);
}

}  // namespace fintide::test
