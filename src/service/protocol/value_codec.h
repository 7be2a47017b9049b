#pragma once

#include <optional>

#include "service/protocol/byte_stream.h"
#include "values/value.h"

namespace fintide::net {

// The wire form of the engine's tagged Value: one type byte (ValueType's number) then the
// payload; see docs/protocol.md. Arrays and tables nest up to max_value_depth.
void write_value(ByteWriter& out, const Value& value);
void write_table(ByteWriter& out, const ValueTable& table);
void write_array(ByteWriter& out, const ValueArray& array);

// Untrusted input: nullopt (and `in` failed) on a bad tag, a length or count beyond the
// limits, a duplicate table key, a bool other than 0/1 or too deep nesting.
std::optional<Value> read_value(ByteReader& in, std::size_t depth = 0);
std::optional<ValueTable> read_table(ByteReader& in, std::size_t depth = 0);
std::optional<ValueArray> read_array(ByteReader& in, std::size_t depth = 0);

// The same checks as read_value and read_array, building nothing: for bytes that are only
// forwarded. Tables, rare where this is used, are still built to find duplicate keys.
bool skip_value(ByteReader& in, std::size_t depth = 0);
bool skip_array(ByteReader& in, std::size_t depth = 0);

// Whether the decoder on the other side would accept `value` (senders check before sending).
bool value_within_limits(const Value& value, std::size_t depth = 0);
bool table_within_limits(const ValueTable& table, std::size_t depth = 0);

}  // namespace fintide::net
