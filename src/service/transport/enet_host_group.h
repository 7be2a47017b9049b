#pragma once

#include <cstdint>
#include <vector>

#include <poll.h>

#include "service/transport/enet_transport.h"

namespace fintide::net {

// Several ENet server hosts, each with its server, serviced by one thread: past one host's
// 4,095 peers, a core's rooms need more hosts, and two threads on one core wait for each
// other (one's pass of sends holds up the other's reads for the scheduler's slice). Each
// host keeps its own pacing; one wait serves them all, and a pass runs for each host when it
// is due and has datagrams, or its wait for them is over.
class EnetHostGroup {
public:
    // Both outlive the group.
    void add(EnetServerHost& host, HostedServer& server);
    // Waits for the first host due (its datagrams for up to `wait_ms` after that), then runs
    // the passes that are ready; returns within about `wait_ms` plus a pass per host.
    void service(std::uint32_t wait_ms);

private:
    struct Member {
        EnetServerHost* host = nullptr;
        HostedServer* server = nullptr;
        std::int64_t woke_ns = -1;  // -1: not due yet
        std::int64_t until_ns = 0;  // when due: its pass runs by then, datagrams or not
    };
    std::vector<Member> m_members;
    std::vector<pollfd> m_fds;       // reused: the due members' sockets
    std::vector<Member*> m_waiting;  // reused: the due members, as m_fds
};

}  // namespace fintide::net
