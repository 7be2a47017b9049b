/*
 * Meters datagrams and connects per address with token buckets, refilled only when the address is
 * next seen, from the time passed since. Both allow calls get the address's pair of buckets from
 * entry() and take one token from theirs. sweep() erases entries idle long enough to be full
 * again; entry() also runs it when the table is full.
 */
#include "service/transport/address_guard.h"

#include <algorithm>

namespace fintide::net {
namespace {

// Milliseconds after which an untouched entry's buckets are full again: forgetting it then
// changes nothing.
std::int64_t refill_ms(const AddressBudget& b) {
    std::int64_t ms = 1000;
    if (b.connects_per_second > 0) {
        // The + 1 makes up for the division rounding down: a burst of 32 at 8 per second gives
        // 32000 / 8 + 1 = 4001 ms.
        ms = std::max<std::int64_t>(ms, 1000LL * b.connect_burst / b.connects_per_second + 1);
    }
    return ms;
}

}  // namespace

AddressGuard::Entry* AddressGuard::entry(PeerAddress address, std::int64_t now_ms) {
    auto it = m_entries.find(address);
    if (it == m_entries.end()) {
        if (m_entries.size() >= m_budget.max_addresses) {
            sweep(now_ms);
            if (m_entries.size() >= m_budget.max_addresses) {
                return nullptr;
            }
        }
        Entry fresh;
        fresh.last_ms = now_ms;
        fresh.datagrams = static_cast<float>(m_budget.datagrams_per_second);
        fresh.connects = static_cast<float>(m_budget.connect_burst);
        it = m_entries.emplace(address, fresh).first;
        return &it->second;
    }
    Entry& e = it->second;
    // Both buckets share last_ms, so both refill before it moves. A time that repeats or runs
    // backwards adds nothing and leaves last_ms alone.
    if (const std::int64_t elapsed = now_ms - e.last_ms; elapsed > 0) {
        const float seconds = static_cast<float>(elapsed) / 1000.0f;
        e.datagrams = std::min(static_cast<float>(m_budget.datagrams_per_second),
                               e.datagrams + seconds * m_budget.datagrams_per_second);
        e.connects = std::min(static_cast<float>(m_budget.connect_burst),
                              e.connects + seconds * m_budget.connects_per_second);
        e.last_ms = now_ms;
    }
    return &e;
}

bool AddressGuard::allow_datagram(PeerAddress address, std::int64_t now_ms) {
    if (m_budget.datagrams_per_second == 0 || address == 0) {
        return true;
    }
    Entry* e = entry(address, now_ms);
    if (!e) {
        return true;
    }
    if (e->datagrams < 1.0f) {
        return false;
    }
    e->datagrams -= 1.0f;
    return true;
}

bool AddressGuard::allow_connect(PeerAddress address, std::int64_t now_ms) {
    if (m_budget.connects_per_second == 0 || address == 0) {
        return true;
    }
    Entry* e = entry(address, now_ms);
    if (!e) {
        return true;
    }
    // A refusal takes no token, so the fraction left keeps growing: at 8 per second, an empty
    // bucket allows one connect after 125 ms.
    if (e->connects < 1.0f) {
        return false;
    }
    e->connects -= 1.0f;
    return true;
}

void AddressGuard::sweep(std::int64_t now_ms) {
    const std::int64_t idle = refill_ms(m_budget);
    std::erase_if(m_entries, [&](const auto& kv) { return now_ms - kv.second.last_ms >= idle; });
}

}  // namespace fintide::net
