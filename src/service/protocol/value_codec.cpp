/*
 * Turns tagged values into wire bytes and back. Arrays and tables recurse through the value
 * functions for their items, and on the reading side each step goes one level deeper. A failure is
 * kept in the reader, so a value's reads run on and are checked once at its end. The skip
 * functions walk the same bytes with the same checks, and the limit functions tell a sender
 * beforehand what the reader will refuse. A change to a tag, size or limit therefore has to be
 * made in all of these paths together.
 */
#include "service/protocol/value_codec.h"

#include "service/protocol/limits.h"

namespace fintide::net {

// The count field holds 16 bits, so a size over 65535 would lose its upper bits.
// value_within_limits is the check to make before coming here.
void write_array(ByteWriter& out, const ValueArray& array) {
    out.u16(static_cast<std::uint16_t>(array.size()));
    for (const Value& v : array) {
        write_value(out, v);
    }
}

void write_table(ByteWriter& out, const ValueTable& table) {
    out.u16(static_cast<std::uint16_t>(table.size()));
    for (const auto& [key, v] : table) {
        out.str(key);
        write_value(out, v);
    }
}

void write_value(ByteWriter& out, const Value& value) {
    out.u8(static_cast<std::uint8_t>(value.type()));
    switch (value.type()) {
        case ValueType::null:
            break;
        case ValueType::boolean:
            // Exactly 0 or 1, because read_value refuses any other byte.
            out.u8(value.as_bool() ? 1 : 0);
            break;
        case ValueType::byte:
            out.u8(value.as_byte());
            break;
        case ValueType::int32:
            out.i32(value.as_int());
            break;
        case ValueType::int64:
            out.i64(value.as_int64());
            break;
        case ValueType::float32:
            out.f32(value.as_float());
            break;
        case ValueType::float64:
            out.f64(value.as_double());
            break;
        case ValueType::string:
            out.str(value.as_string());
            break;
        case ValueType::vector3: {
            const Vec3 v = value.as_vec3();
            out.f32(v.x);
            out.f32(v.y);
            out.f32(v.z);
            break;
        }
        case ValueType::quaternion: {
            const Quat q = value.as_quat();
            // w goes first; read_value takes the four floats back in this same order.
            out.f32(q.w);
            out.f32(q.x);
            out.f32(q.y);
            out.f32(q.z);
            break;
        }
        case ValueType::player:
            out.i32(value.as_player().actor);
            break;
        case ValueType::array:
            write_array(out, value.as_array());
            break;
        case ValueType::table:
            write_table(out, value.as_table());
            break;
    }
}

// `depth` is the array's own level, so its items are read at depth + 1. One bad item discards the
// whole array.
std::optional<ValueArray> read_array(ByteReader& in, std::size_t depth) {
    const std::size_t n = in.u16();
    // Each item takes at least its type byte, so a count beyond the remaining bytes is a lie.
    if (!in.ok() || n > max_array_items || n > in.remaining()) {
        in.fail();
        return std::nullopt;
    }
    ValueArray out;
    // n has already passed the check against the bytes left, so a short packet that claims 60000
    // items never gets to reserve room for them.
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        auto v = read_value(in, depth + 1);
        if (!v) {
            return std::nullopt;
        }
        out.push_back(std::move(*v));
    }
    return out;
}

std::optional<ValueTable> read_table(ByteReader& in, std::size_t depth) {
    const std::size_t n = in.u16();
    // An entry is taken to need at least three bytes, one of them the value's type byte. A count
    // of 10 with 29 bytes left fails, since 30 > 29.
    if (!in.ok() || n > max_table_entries || n * 3 > in.remaining()) {
        in.fail();
        return std::nullopt;
    }
    ValueTable out;
    for (std::size_t i = 0; i < n; ++i) {
        std::string key = in.str(max_name_bytes);
        auto v = read_value(in, depth + 1);
        // The key's read is checked only here, together with its value. A repeated key fails the
        // table rather than letting one entry win, so an accepted table has exactly n entries.
        if (!v || !in.ok() || out.contains(key)) {
            in.fail();
            return std::nullopt;
        }
        out.emplace(std::move(key), std::move(*v));
    }
    return out;
}

std::optional<Value> read_value(ByteReader& in, std::size_t depth) {
    // Bounds the recursion whatever the input holds. Were the limit 2, an empty array at depth 2
    // would pass, but an item inside it would be at depth 3 and fail.
    if (depth > max_value_depth) {
        in.fail();
        return std::nullopt;
    }
    const std::uint8_t tag = in.u8();
    if (!in.ok()) {
        return std::nullopt;
    }
    std::optional<Value> out;
    switch (static_cast<ValueType>(tag)) {
        case ValueType::null:
            out = Value();
            break;
        case ValueType::boolean: {
            const std::uint8_t b = in.u8();
            if (b > 1) {
                in.fail();
            }
            out = Value(b == 1);
            break;
        }
        case ValueType::byte:
            out = Value(in.u8());
            break;
        case ValueType::int32:
            out = Value(in.i32());
            break;
        case ValueType::int64:
            out = Value(in.i64());
            break;
        case ValueType::float32:
            out = Value(in.f32());
            break;
        case ValueType::float64:
            out = Value(in.f64());
            break;
        case ValueType::string:
            out = Value(in.str(max_string_bytes));
            break;
        case ValueType::vector3: {
            // Separate statements fix the order of the reads; as constructor arguments they could
            // be evaluated in any order and swap the axes.
            const float x = in.f32();
            const float y = in.f32();
            const float z = in.f32();
            out = Value(Vec3(x, y, z));
            break;
        }
        case ValueType::quaternion: {
            const float w = in.f32();
            const float x = in.f32();
            const float y = in.f32();
            const float z = in.f32();
            out = Value(Quat(w, x, y, z));
            break;
        }
        case ValueType::player:
            out = Value(PlayerRef{in.i32()});
            break;
        case ValueType::array: {
            // The depth passes unchanged, since read_array adds the level for its items.
            auto a = read_array(in, depth);
            if (a) {
                out = Value(std::move(*a));
            }
            break;
        }
        case ValueType::table: {
            auto t = read_table(in, depth);
            if (t) {
                out = Value(std::move(*t));
            }
            break;
        }
        default:
            in.fail();
            break;
    }
    // The fixed-size reads above are not checked one by one; a value made from truncated input is
    // dropped here.
    if (!in.ok()) {
        return std::nullopt;
    }
    return out;
}

// Keeps the count checks and depth steps of read_array. If the two drifted apart, bytes could be
// forwarded that the receiver then refuses.
bool skip_array(ByteReader& in, std::size_t depth) {
    const std::size_t n = in.u16();
    if (!in.ok() || n > max_array_items || n > in.remaining()) {
        in.fail();
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (!skip_value(in, depth + 1)) {
            return false;
        }
    }
    return in.ok();
}

bool skip_value(ByteReader& in, std::size_t depth) {
    if (depth > max_value_depth) {
        in.fail();
        return false;
    }
    const std::uint8_t tag = in.u8();
    if (!in.ok()) {
        return false;
    }
    switch (static_cast<ValueType>(tag)) {
        case ValueType::null:
            break;
        case ValueType::boolean:
            // Read rather than skipped, because most values of this byte are invalid.
            if (in.u8() > 1) {
                in.fail();
            }
            break;
        case ValueType::byte:
            in.skip(1);
            break;
        case ValueType::int32:
        case ValueType::float32:
        case ValueType::player:
            in.skip(4);
            break;
        case ValueType::int64:
        case ValueType::float64:
            in.skip(8);
            break;
        case ValueType::string:
            in.skip_str(max_string_bytes);
            break;
        case ValueType::vector3:
            // Three 4-byte floats; the quaternion below has four.
            in.skip(12);
            break;
        case ValueType::quaternion:
            in.skip(16);
            break;
        case ValueType::array:
            return skip_array(in, depth);
        case ValueType::table:
            return read_table(in, depth).has_value() && in.ok();
        default:
            in.fail();
            break;
    }
    return in.ok();
}

// `depth` is the table's own level and its values sit one below, as in read_table, so both reach
// the nesting limit at the same value.
bool table_within_limits(const ValueTable& table, std::size_t depth) {
    if (table.size() > max_table_entries) {
        return false;
    }
    for (const auto& [key, v] : table) {
        if (key.size() > max_name_bytes || !value_within_limits(v, depth + 1)) {
            return false;
        }
    }
    return true;
}

bool value_within_limits(const Value& value, std::size_t depth) {
    if (depth > max_value_depth) {
        return false;
    }
    switch (value.type()) {
        case ValueType::string:
            return value.as_string().size() <= max_string_bytes;
        case ValueType::array: {
            const ValueArray& a = value.as_array();
            if (a.size() > max_array_items) {
                return false;
            }
            for (const Value& v : a) {
                if (!value_within_limits(v, depth + 1)) {
                    return false;
                }
            }
            return true;
        }
        case ValueType::table:
            return table_within_limits(value.as_table(), depth);
        // The remaining types have a payload of fixed size, so only their depth could break a
        // limit.
        default:
            return true;
    }
}

}  // namespace fintide::net
