#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "service/protocol/limits.h"
#include "service/transport/link.h"

namespace fintide::net {

struct ServerConfig {
    std::string app_id = "fintide";   // clients of another application are refused
    std::string server_id = "local";  // this server's name in the directory
    std::size_t max_sessions = 4000;  // connections, hello said or not
    // Per source address (many players may share one behind a NAT); 0: no limit. Connections
    // beyond it are answered "server full" and closed.
    std::size_t max_connections_per_address = 32;
    // An ENet connect whose handshake is not finished by then frees its slot.
    std::int64_t half_open_timeout_ms = 2000;
    // Datagrams a second one address may send (beyond: dropped unread); 0: no limit.
    std::uint32_t address_datagrams_per_second = 4000;
    // New connections a second from one address, after a burst of
    // max_connections_per_address; 0: no limit.
    std::uint32_t address_connects_per_second = 8;
    std::size_t max_message_bytes = 16 * 1024;    // per client message; larger: disconnect
    std::uint32_t max_messages_per_second = 300;  // per client; more: disconnect
    std::size_t max_properties_per_table = 64;    // room and player tables
    std::uint8_t max_room_players = 64;           // when a room asks for 0 or more
    std::int32_t max_player_ttl_ms = 5 * 60 * 1000;
    std::size_t max_buffered_per_room = 4096;  // spawns and buffered calls kept for late joiners
    // The bytes of those, per room and over all rooms for what one address's connections sent:
    // they stay for the player TTL after the sender vanishes.
    std::size_t max_room_buffer_bytes = 1024 * 1024;
    std::size_t max_address_buffer_bytes = 4 * 1024 * 1024;
    // Rooms held at once, and created by one address (a room counts until it closes).
    std::size_t max_rooms = 4000;
    std::size_t max_rooms_per_address = 16;
    std::size_t max_listed_rooms = 1000;  // rooms in the lobby's list (it takes several messages)
    std::size_t max_views_per_room = 8192;
    std::int64_t handshake_timeout_ms = 10'000;
    // A room placed on another server is given up if its creator has not arrived by then.
    std::int64_t placement_timeout_ms = 10'000;
    std::int64_t lobby_push_interval_ms = 250;  // lobby lists are pushed at most this often
    // Send ticks per second: each peer's messages of a tick leave together in batch frames.
    // 0: every message is sent at once, in its own packet.
    std::uint32_t send_rate = 20;
    // Largest batch frame; below ENet's 1392-byte MTU with room for its headers and acks, so
    // a frame is one datagram and an unreliable one is never fragmented.
    std::size_t datagram_bytes = 1200;
    std::uint64_t token_seed = 0;  // 0: from the OS; tests set one for repeatable tokens

    // Every message the server sends fits this; a forwarded call or stream is a few bytes
    // bigger than the client's message it carries. A room's join data is held within it.
    std::size_t max_server_message_bytes() const { return max_message_bytes + 64; }
    // The part of this that the host screens with.
    HostLimits host_limits() const {
        return {max_sessions, max_connections_per_address, half_open_timeout_ms,
                address_datagrams_per_second, address_connects_per_second};
    }
};

}  // namespace fintide::net
