#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "service/transport/enet_memory.h"

using namespace fintide::net;

TEST(EnetMemory, BlocksOfEverySizeHoldTheirBytesAndSmallOnesAreReused) {
    for (std::size_t size : {0, 1, 48, 64, 65, 1000, 2048, 2049, 70'000}) {
        std::vector<void*> blocks;
        for (int i = 0; i < 20; ++i) {
            void* p = enet_pool_alloc(size);
            ASSERT_NE(p, nullptr) << size;
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u) << size;
            std::memset(p, i, size);
            blocks.push_back(p);
        }
        for (int i = 0; i < 20; ++i) {
            const auto* bytes = static_cast<const std::uint8_t*>(blocks[i]);
            EXPECT_TRUE(size == 0 || (bytes[0] == i && bytes[size - 1] == i)) << size;
            enet_pool_free(blocks[i]);
        }
        if (size <= 2048) {
            void* again = enet_pool_alloc(size);
            EXPECT_EQ(again, blocks.back()) << "a freed small block is handed out next";
            enet_pool_free(again);
        }
    }
    enet_pool_free(nullptr);
}

TEST(EnetMemory, ABlockMayBeFreedOnAnotherThreadThatThenEnds) {
    std::vector<void*> blocks;
    for (int i = 0; i < 1000; ++i) {
        blocks.push_back(enet_pool_alloc(100 + i % 900));
    }
    std::thread other([&] {
        for (void* p : blocks) {
            enet_pool_free(p);
        }
        // Its free lists are given back when it ends; allocating here still works.
        enet_pool_free(enet_pool_alloc(200));
    });
    other.join();
    void* p = enet_pool_alloc(100);
    ASSERT_NE(p, nullptr);
    enet_pool_free(p);
}
