#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace fintide::net {

// Little-endian writer for the wire format.
class ByteWriter {
public:
    void u8(std::uint8_t v) { m_bytes.push_back(v); }
    void u16(std::uint16_t v) { put(v); }
    void u32(std::uint32_t v) { put(v); }
    void u64(std::uint64_t v) { put(v); }
    void i32(std::int32_t v) { put(static_cast<std::uint32_t>(v)); }
    void i64(std::int64_t v) { put(static_cast<std::uint64_t>(v)); }
    void f32(float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        put(bits);
    }
    void f64(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        put(bits);
    }
    // u16 length, then the bytes. Callers keep strings within the limits; longer ones are cut.
    void str(const std::string& s);
    void raw(std::span<const std::uint8_t> bytes) {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    }

    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
    std::vector<std::uint8_t> take() { return std::move(m_bytes); }

private:
    template <class T>
    void put(T v) {
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            m_bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        }
    }
    std::vector<std::uint8_t> m_bytes;
};

// Reader over untrusted bytes: every read checks the remaining length; the first failure
// latches ok() to false and later reads return zeros, so decoders check once at the end
// of each step rather than after every field.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::uint8_t u8() { return get<std::uint8_t>(); }
    std::uint16_t u16() { return get<std::uint16_t>(); }
    std::uint32_t u32() { return get<std::uint32_t>(); }
    std::uint64_t u64() { return get<std::uint64_t>(); }
    std::int32_t i32() { return static_cast<std::int32_t>(get<std::uint32_t>()); }
    std::int64_t i64() { return static_cast<std::int64_t>(get<std::uint64_t>()); }
    float f32() {
        std::uint32_t bits = get<std::uint32_t>();
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    double f64() {
        std::uint64_t bits = get<std::uint64_t>();
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    // Fails when the declared length exceeds `max_len` or the remaining bytes.
    std::string str(std::size_t max_len);
    // Checks a string as str() does, without copying it out.
    void skip_str(std::size_t max_len) {
        const std::size_t n = u16();
        if (n > max_len) {
            m_ok = false;
        }
        skip(n);
    }
    void skip(std::size_t n) {
        if (!m_ok || m_bytes.size() - m_pos < n) {
            m_ok = false;
            return;
        }
        m_pos += n;
    }

    bool ok() const { return m_ok; }
    void fail() { m_ok = false; }
    std::size_t remaining() const { return m_ok ? m_bytes.size() - m_pos : 0; }
    bool at_end() const { return m_ok && m_pos == m_bytes.size(); }

private:
    template <class T>
    T get() {
        if (!m_ok || m_bytes.size() - m_pos < sizeof(T)) {
            m_ok = false;
            return 0;
        }
        T v = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            v = static_cast<T>(v | (static_cast<T>(m_bytes[m_pos + i]) << (8 * i)));
        }
        m_pos += sizeof(T);
        return v;
    }

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
    bool m_ok = true;
};

}  // namespace fintide::net
