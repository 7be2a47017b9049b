#include "service/transport/enet_host_group.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <limits>
#include <thread>

namespace fintide::net {

void EnetHostGroup::add(EnetServerHost& host, HostedServer& server) {
    m_members.push_back({&host, &server});
}

void EnetHostGroup::service(std::uint32_t wait_ms) {
    std::int64_t now = EnetServerHost::clock_ns();
    std::int64_t next_due = std::numeric_limits<std::int64_t>::max();
    m_fds.clear();
    m_waiting.clear();
    for (Member& m : m_members) {
        if (m.woke_ns < 0) {
            const std::int64_t due = m.host->next_pass_ns(*m.server);
            if (due > now) {
                next_due = std::min(next_due, due);
                continue;
            }
            // Its wait for datagrams counts from now and holds, whatever the others do.
            m.woke_ns = now;
            m.until_ns = m.host->read_deadline_ns(*m.server, now, wait_ms);
        }
        m_fds.push_back({m.host->socket_fd(), POLLIN, 0});
        m_waiting.push_back(&m);
    }
    if (m_waiting.empty()) {
        if (next_due != std::numeric_limits<std::int64_t>::max()) {
            std::this_thread::sleep_for(std::chrono::nanoseconds(next_due - now));
        }
        return;
    }
    std::int64_t wake = next_due;
    for (const Member* m : m_waiting) {
        wake = std::min(wake, m->until_ns);
    }
    if (wake > now) {
        const std::int64_t wait = wake - now;
        const timespec timeout{static_cast<time_t>(wait / 1'000'000'000),
                               static_cast<long>(wait % 1'000'000'000)};
        ::ppoll(m_fds.data(), m_fds.size(), &timeout, nullptr);
        now = EnetServerHost::clock_ns();
    }
    for (std::size_t i = 0; i < m_waiting.size(); ++i) {
        Member& m = *m_waiting[i];
        if ((m_fds[i].revents & POLLIN) == 0 && now < m.until_ns) {
            continue;
        }
        const std::int64_t woke = m.woke_ns;
        m.woke_ns = -1;
        m.host->pass(*m.server, woke);
    }
}

}  // namespace fintide::net
