/*
 * Packs several messages into one frame and takes such a frame apart again: appending puts a
 * little-endian length before each message, and splitting walks those lengths to produce views
 * that borrow the frame's bytes, so the frame must outlive them.
 */
#include "service/protocol/batch.h"

#include "service/protocol/limits.h"

namespace fintide::net {

void append_to_batch(std::vector<std::uint8_t>& frame, std::span<const std::uint8_t> message) {
    if (frame.empty()) {
        frame.push_back(batch_frame_type);
    }
    const auto n = static_cast<std::uint16_t>(message.size());
    frame.push_back(static_cast<std::uint8_t>(n & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(n >> 8));
    frame.insert(frame.end(), message.begin(), message.begin() + n);
}

bool split_batch(std::span<const std::uint8_t> frame,
                 std::vector<std::span<const std::uint8_t>>& out) {
    out.clear();
    if (!is_batch(frame) || frame.size() > max_message_bytes) {
        return false;
    }
    std::size_t pos = batch_header_bytes;
    while (pos < frame.size()) {
        if (frame.size() - pos < batch_length_bytes || out.size() >= max_batch_messages) {
            out.clear();
            return false;
        }
        const std::size_t n = frame[pos] | (static_cast<std::size_t>(frame[pos + 1]) << 8);
        pos += batch_length_bytes;
        // Zero and overrun are tested before frame[pos] is read, so that read stays inside the
        // frame.
        if (n == 0 || n > frame.size() - pos || frame[pos] == batch_frame_type) {
            out.clear();
            return false;
        }
        // For the frame 127, 3, 0, a, b, c, this is subspan(3, 3).
        out.push_back(frame.subspan(pos, n));
        pos += n;
    }
    return !out.empty();
}

}  // namespace fintide::net
