#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "service/protocol/limits.h"
#include "service/protocol/messages.h"
#include "service/transport/link.h"

namespace fintide::net {

// One player's place in a room. A dropped player's slot stays (inactive, no peer) for the
// room's player TTL and may be taken back with its token.
struct RoomSlot {
    std::int32_t actor = 0;
    std::string name;
    std::optional<PeerId> peer;  // empty while inactive
    ValueTable properties;
    std::uint64_t token = 0;
    std::int64_t inactive_since_ms = 0;
    bool active() const { return peer.has_value(); }
};

// A spawn or a buffered call kept for late joiners, in the order they happened; `bytes` is
// the encoded server message, sent as is.
struct ReplayEntry {
    bool spawn = false;
    std::int32_t view_id = 0;
    std::int32_t actor = 0;   // the spawn's owner, or the call's sender
    PeerAddress address = 0;  // where the sender's connection came from: charged for the bytes
    std::vector<std::uint8_t> bytes;
    std::string method;  // a call's; a newer call of the same sender, view and method replaces it
};

struct RoomView {
    std::int32_t owner = 0;
    std::uint32_t last_sequence = 0;
    bool has_sequence = false;
};

struct ActivePlayer {
    std::int32_t actor = 0;
    PeerId peer = 0;
};

struct Room {
    std::string name;
    std::string version;
    RoomOptions options;                     // options.properties: the room's current properties
    std::map<std::int32_t, RoomSlot> slots;  // by actor number: lowest first
    std::int32_t master = 0;
    std::int32_t next_actor = 1;  // never handed out yet; see take_actor()
    std::string scene;
    std::vector<ReplayEntry> replay;
    std::size_t replay_bytes = 0;            // of replay's messages
    PeerAddress creator_address = 0;         // charged for the room until it closes
    std::map<std::int32_t, RoomView> views;  // spawned views only
    // The active slots' players, by actor: what every relayed message walks, kept flat.
    // Call slots_changed() whenever a slot is added, removed, activated or deactivated.
    std::vector<ActivePlayer> active;

    void slots_changed() {
        active.clear();
        for (const auto& [actor, s] : slots) {
            if (s.active()) {
                active.push_back({actor, *s.peer});
            }
        }
    }

    bool actor_available() const {
        return slots.size() < static_cast<std::size_t>(max_actor_number);
    }
    // Numbers go out in order; once all max_actor_number have been used, the lowest that
    // nobody holds is reused (its player, objects and calls are gone with its slot), so a
    // client that joins and leaves in a loop cannot use a room up. Call when available.
    std::int32_t take_actor() {
        if (next_actor <= max_actor_number) {
            return next_actor++;
        }
        std::int32_t free = 1;
        for (const auto& [actor, slot] : slots) {  // ordered: the first gap is the lowest
            if (actor != free) {
                break;
            }
            ++free;
        }
        return free;
    }
    RoomSlot* slot(std::int32_t actor) {
        auto it = slots.find(actor);
        return it == slots.end() ? nullptr : &it->second;
    }
    std::size_t active_count() const {
        std::size_t n = 0;
        for (const auto& [actor, s] : slots) {
            n += s.active() ? 1 : 0;
        }
        return n;
    }
};

}  // namespace fintide::net
