#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "values/engine_error.h"

namespace fintide {

using Vec3 = glm::vec3;
using Quat = glm::quat;

// A room member as the networking service numbers them; 0 is "nobody".
struct PlayerRef {
    std::int32_t actor = 0;
    bool operator==(const PlayerRef&) const = default;
};

class Value;
using ValueArray = std::vector<Value>;
using ValueTable = std::map<std::string, Value>;

enum class ValueType : std::uint8_t {
    null,
    boolean,
    byte,
    int32,
    int64,
    float32,
    float64,
    string,
    vector3,
    quaternion,
    player,
    array,
    table,
};

const char* value_type_name(ValueType type);

// The one tagged value of the engine: property tables, remote-call arguments,
// serialization streams and message arguments all carry it. Reading it as another
// type throws EngineError, which the callback boundary turns into "abandon this step".
class Value {
public:
    Value() = default;
    Value(bool v) : m_data(v) {}
    Value(std::uint8_t v) : m_data(v) {}
    Value(std::int32_t v) : m_data(v) {}
    Value(std::int64_t v) : m_data(v) {}
    Value(float v) : m_data(v) {}
    Value(double v) : m_data(v) {}
    Value(std::string v) : m_data(std::move(v)) {}
    Value(const char* v) : m_data(std::string(v)) {}
    Value(Vec3 v) : m_data(v) {}
    Value(Quat v) : m_data(v) {}
    Value(PlayerRef v) : m_data(v) {}
    Value(ValueArray v) : m_data(std::make_shared<ValueArray>(std::move(v))) {}
    Value(ValueTable v) : m_data(std::make_shared<ValueTable>(std::move(v))) {}

    ValueType type() const { return static_cast<ValueType>(m_data.index()); }
    bool is_null() const { return type() == ValueType::null; }

    // Strict: each accessor accepts only its own type.
    bool as_bool() const { return get<bool>(ValueType::boolean); }
    std::uint8_t as_byte() const { return get<std::uint8_t>(ValueType::byte); }
    std::int32_t as_int() const { return get<std::int32_t>(ValueType::int32); }
    std::int64_t as_int64() const { return get<std::int64_t>(ValueType::int64); }
    float as_float() const { return get<float>(ValueType::float32); }
    double as_double() const { return get<double>(ValueType::float64); }
    const std::string& as_string() const { return get<std::string>(ValueType::string); }
    Vec3 as_vec3() const { return get<Vec3>(ValueType::vector3); }
    Quat as_quat() const { return get<Quat>(ValueType::quaternion); }
    PlayerRef as_player() const { return get<PlayerRef>(ValueType::player); }
    const ValueArray& as_array() const {
        return *get<std::shared_ptr<ValueArray>>(ValueType::array);
    }
    const ValueTable& as_table() const {
        return *get<std::shared_ptr<ValueTable>>(ValueType::table);
    }

    bool operator==(const Value& other) const;

    // For logs and traces; not a wire format.
    std::string to_string() const;

private:
    template <class T>
    const T& get(ValueType wanted) const {
        if (const T* v = std::get_if<T>(&m_data)) {
            return *v;
        }
        throw EngineError(std::string("expected ") + value_type_name(wanted) + ", got " +
                          value_type_name(type()));
    }

    // Arrays and tables are shared immutable payloads, so copying a Value stays cheap.
    std::variant<std::monostate, bool, std::uint8_t, std::int32_t, std::int64_t, float, double,
                 std::string, Vec3, Quat, PlayerRef, std::shared_ptr<ValueArray>,
                 std::shared_ptr<ValueTable>>
        m_data;
};

// Reads `key` of a property table; a missing key is a wrong-type read (null).
const Value& table_get(const ValueTable& table, const std::string& key);

}  // namespace fintide
