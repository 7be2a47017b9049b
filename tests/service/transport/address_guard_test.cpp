#include <gtest/gtest.h>

#include "service/transport/address_guard.h"

using namespace fintide::net;

namespace {

// How many of `count` tries at `now_ms` the guard lets through.
int allowed(AddressGuard& guard, bool connects, PeerAddress address, int count,
            std::int64_t now_ms) {
    int n = 0;
    for (int i = 0; i < count; ++i) {
        n += (connects ? guard.allow_connect(address, now_ms)
                       : guard.allow_datagram(address, now_ms))
                 ? 1
                 : 0;
    }
    return n;
}

}  // namespace

TEST(AddressGuard, EachAddressSpendsItsOwnBudgetAndItRefills) {
    AddressBudget budget;
    budget.datagrams_per_second = 100;
    budget.connects_per_second = 2;
    budget.connect_burst = 4;
    struct Case {
        const char* what;
        bool connects;
        int first_second;  // allowed of 1,000 tries at once
        int half_a_second_later;
    };
    const Case cases[] = {
        {"datagrams", false, 100, 50},
        {"connects", true, 4, 1},
    };
    for (const Case& c : cases) {
        AddressGuard guard(budget);
        EXPECT_EQ(allowed(guard, c.connects, 1, 1000, 0), c.first_second) << c.what;
        EXPECT_EQ(allowed(guard, c.connects, 2, 1000, 0), c.first_second) << c.what;  // another
        EXPECT_EQ(allowed(guard, c.connects, 1, 1000, 500), c.half_a_second_later) << c.what;
    }
}

TEST(AddressGuard, UnknownAddressesAndLiftedLimitsAreNotMetered) {
    AddressBudget lifted;
    lifted.datagrams_per_second = 0;
    lifted.connects_per_second = 0;
    AddressGuard open(lifted);
    EXPECT_EQ(allowed(open, false, 1, 10'000, 0), 10'000);
    EXPECT_EQ(allowed(open, true, 1, 10'000, 0), 10'000);
    AddressGuard guard;
    EXPECT_EQ(allowed(guard, false, 0, 10'000, 0), 10'000);
    EXPECT_EQ(guard.tracked(), 0u);
}

TEST(AddressGuard, TheTableIsBoundedAndForgetsRefilledAddresses) {
    AddressBudget budget;
    budget.datagrams_per_second = 10;
    budget.max_addresses = 3;
    AddressGuard guard(budget);
    for (PeerAddress a = 1; a <= 3; ++a) {
        EXPECT_EQ(allowed(guard, false, a, 20, 0), 10);
    }
    // A full table of strangers does not lock the next address out; it is just not metered.
    EXPECT_EQ(allowed(guard, false, 4, 20, 0), 20);
    EXPECT_EQ(guard.tracked(), 3u);
    // Once refilled, an entry says nothing new: it goes, and the table takes newcomers again.
    guard.sweep(60'000);
    EXPECT_EQ(guard.tracked(), 0u);
    EXPECT_EQ(allowed(guard, false, 4, 20, 60'000), 10);
}
