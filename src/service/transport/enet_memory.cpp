#include "service/transport/enet_memory.h"

#include <cstdint>
#include <cstdlib>

namespace fintide::net {
namespace {

// A block's size class sits in front of it; 16 bytes keep malloc's alignment.
constexpr std::size_t header_bytes = 16;
constexpr std::size_t class_count = 6;
constexpr std::size_t class_bytes[class_count] = {64, 128, 256, 512, 1024, 2048};
constexpr std::uint32_t large = class_count;
constexpr std::size_t kept_bytes_per_class = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

// Trivially destructible, so that it stays usable while other thread-locals are destroyed.
struct Pool {
    FreeBlock* head[class_count];
    std::size_t count[class_count];
    bool closed;  // the thread is ending: frees go to malloc
};
thread_local Pool t_pool{};

// Gives the blocks back when the thread ends.
struct PoolDrain {
    ~PoolDrain() {
        t_pool.closed = true;
        for (std::size_t c = 0; c < class_count; ++c) {
            while (FreeBlock* block = t_pool.head[c]) {
                t_pool.head[c] = block->next;
                std::free(reinterpret_cast<std::uint8_t*>(block) - header_bytes);
            }
            t_pool.count[c] = 0;
        }
    }
};
thread_local PoolDrain t_drain;

std::uint32_t class_of(std::size_t size) {
    for (std::uint32_t c = 0; c < class_count; ++c) {
        if (size <= class_bytes[c]) {
            return c;
        }
    }
    return large;
}

}  // namespace

void* enet_pool_alloc(std::size_t size) {
    const std::uint32_t c = class_of(size);
    if (c != large) {
        (void)&t_drain;  // registers the drain for this thread
        if (FreeBlock* block = t_pool.head[c]) {
            t_pool.head[c] = block->next;
            --t_pool.count[c];
            return block;
        }
        size = class_bytes[c];
    }
    auto* raw = static_cast<std::uint8_t*>(std::malloc(header_bytes + size));
    if (!raw) {
        return nullptr;
    }
    *reinterpret_cast<std::uint32_t*>(raw) = c;
    return raw + header_bytes;
}

void enet_pool_free(void* memory) {
    if (!memory) {
        return;
    }
    (void)&t_drain;
    auto* raw = static_cast<std::uint8_t*>(memory) - header_bytes;
    const std::uint32_t c = *reinterpret_cast<const std::uint32_t*>(raw);
    if (c == large || t_pool.closed ||
        (t_pool.count[c] + 1) * class_bytes[c] > kept_bytes_per_class) {
        std::free(raw);
        return;
    }
    auto* block = static_cast<FreeBlock*>(memory);
    block->next = t_pool.head[c];
    t_pool.head[c] = block;
    ++t_pool.count[c];
}

}  // namespace fintide::net
