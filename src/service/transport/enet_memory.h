#pragma once

#include <cstddef>

namespace fintide::net {

// ENet allocates and frees a packet, its bytes and a command for every message sent or
// received, and frees them in bursts as a pass sends, more than the allocator's per-thread
// cache holds. These keep small blocks on per-thread free lists instead, 64 KiB per size at
// most (what a thread keeps is not given back to the system); bigger blocks, and any beyond
// that, go to malloc. Any thread may free
// what another allocated. Handed to ENet at initialisation (enet_ready()).
void* enet_pool_alloc(std::size_t size);
void enet_pool_free(void* memory);

}  // namespace fintide::net
