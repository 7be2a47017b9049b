/*
 * Writes and reads strings as a u16 byte count followed by the bytes.
 */
#include "service/protocol/byte_stream.h"

#include <algorithm>

namespace fintide::net {

void ByteWriter::str(const std::string& s) {
    const std::size_t n = std::min<std::size_t>(s.size(), 0xFFFF);
    u16(static_cast<std::uint16_t>(n));
    m_bytes.insert(m_bytes.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
}

std::string ByteReader::str(std::size_t max_len) {
    const std::size_t n = u16();
    // m_ok comes first: a failed u16() returns 0, which would otherwise pass as an empty string.
    if (!m_ok || n > max_len || n > m_bytes.size() - m_pos) {
        m_ok = false;
        return {};
    }
    std::string s(reinterpret_cast<const char*>(m_bytes.data() + m_pos), n);
    m_pos += n;
    return s;
}

}  // namespace fintide::net
