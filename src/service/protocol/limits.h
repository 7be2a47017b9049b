#pragma once

#include <cstddef>
#include <cstdint>

namespace fintide::net {

// Hard limits of the wire format. The decoder refuses anything beyond them, so a hostile
// peer cannot make us allocate more than a message's own size times a small factor.
inline constexpr std::uint32_t protocol_magic = 0x4E544446;  // "FDTN" little-endian on the wire
inline constexpr std::uint16_t protocol_version = 1;

inline constexpr std::size_t max_message_bytes = 64 * 1024;  // one datagram or reliable packet
// The largest packet a server's transport takes or sends: above any server's own message limit,
// so that a client's message beyond that limit still arrives to be refused with the reason.
inline constexpr std::size_t transport_packet_bytes = max_message_bytes + 64;
inline constexpr std::size_t max_string_bytes = 4096;  // any string value
inline constexpr std::size_t max_name_bytes = 64;      // room, player, app, version, key names
inline constexpr std::size_t max_method_bytes = 64;    // remote-call method names
inline constexpr std::size_t max_array_items = 1024;
inline constexpr std::size_t max_table_entries = 256;
inline constexpr std::size_t max_value_depth = 8;  // nested arrays/tables
inline constexpr std::size_t max_room_list = 500;  // rooms in one list message
inline constexpr std::size_t max_room_players = 255;
inline constexpr std::size_t max_lobby_keys = 32;

// Views: scene views have ids below this; a spawned view's id is owner actor * base + n.
inline constexpr std::int32_t view_id_base = 1'000'000;
inline constexpr std::int32_t max_actor_number = 2000;  // so every view id fits in 31 bits

}  // namespace fintide::net
