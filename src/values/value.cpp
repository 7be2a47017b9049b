#include "values/value.h"

#include <fmt/format.h>

namespace fintide {

const char* value_type_name(ValueType type) {
    switch (type) {
        case ValueType::null:
            return "null";
        case ValueType::boolean:
            return "bool";
        case ValueType::byte:
            return "byte";
        case ValueType::int32:
            return "int32";
        case ValueType::int64:
            return "int64";
        case ValueType::float32:
            return "float";
        case ValueType::float64:
            return "double";
        case ValueType::string:
            return "string";
        case ValueType::vector3:
            return "vector3";
        case ValueType::quaternion:
            return "quaternion";
        case ValueType::player:
            return "player";
        case ValueType::array:
            return "array";
        case ValueType::table:
            return "table";
    }
    return "unknown";
}

bool Value::operator==(const Value& other) const {
    if (type() != other.type()) {
        return false;
    }
    switch (type()) {
        case ValueType::array:
            return as_array() == other.as_array();
        case ValueType::table:
            return as_table() == other.as_table();
        default:
            return m_data == other.m_data;
    }
}

std::string Value::to_string() const {
    switch (type()) {
        case ValueType::null:
            return "null";
        case ValueType::boolean:
            return as_bool() ? "true" : "false";
        case ValueType::byte:
            return std::to_string(as_byte());
        case ValueType::int32:
            return std::to_string(as_int());
        case ValueType::int64:
            return std::to_string(as_int64());
        case ValueType::float32:
            return fmt::format("{}", as_float());
        case ValueType::float64:
            return fmt::format("{}", as_double());
        case ValueType::string:
            return as_string();
        case ValueType::vector3: {
            Vec3 v = as_vec3();
            return fmt::format("({}, {}, {})", v.x, v.y, v.z);
        }
        case ValueType::quaternion: {
            Quat q = as_quat();
            return fmt::format("({}, {}, {}, {})", q.x, q.y, q.z, q.w);
        }
        case ValueType::player:
            return fmt::format("player {}", as_player().actor);
        case ValueType::array: {
            std::string out = "[";
            for (const Value& v : as_array()) {
                out += (out.size() > 1 ? ", " : "") + v.to_string();
            }
            return out + "]";
        }
        case ValueType::table: {
            std::string out = "{";
            for (const auto& [k, v] : as_table()) {
                out += (out.size() > 1 ? ", " : "") + k + ": " + v.to_string();
            }
            return out + "}";
        }
    }
    return "?";
}

const Value& table_get(const ValueTable& table, const std::string& key) {
    // Static because the function returns a reference, which must outlive the call. A key stored
    // with null looks the same as a missing one; as_int() on either throws "expected int32, got
    // null".
    static const Value null_value;
    auto it = table.find(key);
    return it == table.end() ? null_value : it->second;
}

}  // namespace fintide
