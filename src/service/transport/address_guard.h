#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "service/transport/link.h"

namespace fintide::net {

// What one address may spend before the server does any work for it: datagrams per second
// and new connections (ENet connects) per second, each a token bucket that holds one second's
// worth (connects: `connect_burst`). A hostile address runs dry and its datagrams are dropped
// for the cost of a hash lookup; everyone else keeps theirs. Time is handed in.
struct AddressBudget {
    std::uint32_t datagrams_per_second = 4000;  // 0: no limit
    std::uint32_t connects_per_second = 8;      // 0: no limit
    std::uint32_t connect_burst = 32;
    // Addresses tracked at once; the table's memory is bounded by it (about 64 B each).
    std::size_t max_addresses = 65'536;
};

class AddressGuard {
public:
    explicit AddressGuard(AddressBudget budget = {}) : m_budget(budget) {}

    // One datagram from `address` at `now_ms`: false when its budget is spent (drop it).
    bool allow_datagram(PeerAddress address, std::int64_t now_ms);
    // One connect attempt (on top of its datagram): false when spent.
    bool allow_connect(PeerAddress address, std::int64_t now_ms);
    // Forgets addresses whose buckets have refilled; call now and then (cheap when small).
    void sweep(std::int64_t now_ms);

    std::size_t tracked() const { return m_entries.size(); }
    const AddressBudget& budget() const { return m_budget; }

private:
    struct Entry {
        std::int64_t last_ms = 0;
        float datagrams = 0;  // tokens
        float connects = 0;
    };
    // The address's refilled entry, or nullptr when the table is full (the address is not
    // metered then: a table of strangers must not lock out the next honest one).
    Entry* entry(PeerAddress address, std::int64_t now_ms);

    AddressBudget m_budget;
    std::unordered_map<PeerAddress, Entry> m_entries;
};

}  // namespace fintide::net
