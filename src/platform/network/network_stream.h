#pragma once

#include <cstddef>

#include "values/engine_error.h"
#include "values/value.h"

namespace fintide {

// The values of one serialization: the owner's copy writes them in a fixed order, the other
// copies read them back in that order. A read past the end or of the wrong type throws
// EngineError, which abandons that serialization callback only.
class NetworkStream {
public:
    // Writing.
    NetworkStream() : m_writing(true) {}
    // Reading what the owner wrote.
    explicit NetworkStream(ValueArray values) : m_writing(false), m_values(std::move(values)) {}

    bool is_writing() const { return m_writing; }
    bool is_reading() const { return !m_writing; }

    void send_next(const Value& value) { m_values.push_back(value); }
    const Value& receive_next() {
        if (m_next >= m_values.size()) {
            throw EngineError("serialization stream read past its end");
        }
        return m_values[m_next++];
    }
    float receive_float() { return receive_next().as_float(); }
    int receive_int() { return receive_next().as_int(); }
    bool receive_bool() { return receive_next().as_bool(); }
    Vec3 receive_vec3() { return receive_next().as_vec3(); }
    Quat receive_quat() { return receive_next().as_quat(); }

    const ValueArray& values() const { return m_values; }
    std::size_t count() const { return m_values.size(); }
    // Rewinds a reading stream for the next behaviour of the same object.
    void rewind() { m_next = 0; }
    void set_position(std::size_t next) { m_next = next; }
    std::size_t position() const { return m_next; }

private:
    bool m_writing;
    ValueArray m_values;
    std::size_t m_next = 0;
};

}  // namespace fintide
