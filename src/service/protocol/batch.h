#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace fintide::net {

// A batch frame carries several server messages in one packet: the type byte below, then one
// or more (u16 length ≥ 1, that many bytes of one message). Batches never nest.
inline constexpr std::uint8_t batch_frame_type = 127;
inline constexpr std::size_t batch_header_bytes = 1;
inline constexpr std::size_t batch_length_bytes = 2;
// A frame holds at most this many messages; more is refused whole.
inline constexpr std::size_t max_batch_messages = 4096;

inline bool is_batch(std::span<const std::uint8_t> bytes) {
    return !bytes.empty() && bytes[0] == batch_frame_type;
}

// Appends one message to a frame under construction (`frame` empty: starts one). The caller
// keeps the message within 65,535 bytes and the frame within the wire's packet limit.
void append_to_batch(std::vector<std::uint8_t>& frame, std::span<const std::uint8_t> message);

// Splits a frame into views of its messages. Untrusted bytes: false, with `out` empty, when
// the frame is not a batch, holds no message, a zero or overrunning length, a nested batch,
// too many messages, or bytes beyond the last message. The messages themselves are not
// decoded here.
bool split_batch(std::span<const std::uint8_t> frame,
                 std::vector<std::span<const std::uint8_t>>& out);

}  // namespace fintide::net
