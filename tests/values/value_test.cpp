#include "values/value.h"

#include <functional>

#include <gtest/gtest.h>

namespace fintide {
namespace {

// One value of every type; each must be readable only through its own accessor.
std::vector<Value> one_of_each() {
    return {
        Value(),
        Value(true),
        Value(std::uint8_t{7}),
        Value(std::int32_t{-3}),
        Value(std::int64_t{1} << 40),
        Value(1.5f),
        Value(2.25),
        Value("text"),
        Value(Vec3(1.0f, 2.0f, 3.0f)),
        Value(Quat(1.0f, 0.0f, 0.0f, 0.0f)),
        Value(PlayerRef{4}),
        Value(ValueArray{Value(1), Value("x")}),
        Value(ValueTable{{"k", Value(2)}}),
    };
}

TEST(Value, ReadsAreStrictlyTyped) {
    using Read = std::function<void(const Value&)>;
    const std::pair<ValueType, Read> reads[] = {
        {ValueType::boolean, [](const Value& v) { v.as_bool(); }},
        {ValueType::byte, [](const Value& v) { v.as_byte(); }},
        {ValueType::int32, [](const Value& v) { v.as_int(); }},
        {ValueType::int64, [](const Value& v) { v.as_int64(); }},
        {ValueType::float32, [](const Value& v) { v.as_float(); }},
        {ValueType::float64, [](const Value& v) { v.as_double(); }},
        {ValueType::string, [](const Value& v) { v.as_string(); }},
        {ValueType::vector3, [](const Value& v) { v.as_vec3(); }},
        {ValueType::quaternion, [](const Value& v) { v.as_quat(); }},
        {ValueType::player, [](const Value& v) { v.as_player(); }},
        {ValueType::array, [](const Value& v) { v.as_array(); }},
        {ValueType::table, [](const Value& v) { v.as_table(); }},
    };
    for (const Value& v : one_of_each()) {
        for (const auto& [type, read] : reads) {
            SCOPED_TRACE(std::string(value_type_name(v.type())) + " read as " +
                         value_type_name(type));
            if (v.type() == type) {
                EXPECT_NO_THROW(read(v));
            } else {
                EXPECT_THROW(read(v), EngineError);
            }
        }
    }
    try {
        Value(std::int64_t{5}).as_int();
        FAIL() << "int64 read as int32 must throw";
    } catch (const EngineError& e) {
        EXPECT_STREQ(e.what(), "expected int32, got int64");
    }
}

TEST(Value, RoundTripsItsPayload) {
    EXPECT_EQ(Value(std::int32_t{-3}).as_int(), -3);
    EXPECT_EQ(Value(std::int64_t{1} << 40).as_int64(), std::int64_t{1} << 40);
    EXPECT_EQ(Value("text").as_string(), "text");
    EXPECT_EQ(Value(Vec3(1, 2, 3)).as_vec3(), Vec3(1, 2, 3));
    EXPECT_EQ(Value(PlayerRef{4}).as_player().actor, 4);
    const Value array(ValueArray{Value(1), Value("x")});
    ASSERT_EQ(array.as_array().size(), 2u);
    EXPECT_EQ(array.as_array()[1].as_string(), "x");
    EXPECT_TRUE(Value().is_null());
}

TEST(Value, EqualityComparesTypeAndContent) {
    const std::vector<Value> all = one_of_each();
    for (std::size_t a = 0; a < all.size(); ++a) {
        for (std::size_t b = 0; b < all.size(); ++b) {
            EXPECT_EQ(all[a] == all[b], a == b)
                << all[a].to_string() << " vs " << all[b].to_string();
        }
    }
    // The same number in another type is another value.
    EXPECT_FALSE(Value(1) == Value(std::int64_t{1}));
    EXPECT_FALSE(Value(1.0f) == Value(1.0));
    EXPECT_FALSE(Value(std::uint8_t{1}) == Value(true));

    // Arrays and tables by content, not by the shared payload.
    const Value nested(
        ValueTable{{"list", Value(ValueArray{Value(1), Value(2)})}, {"n", Value(3)}});
    const Value same(ValueTable{{"n", Value(3)}, {"list", Value(ValueArray{Value(1), Value(2)})}});
    const Value other(ValueTable{{"list", Value(ValueArray{Value(1), Value(3)})}, {"n", Value(3)}});
    const Value shorter(ValueTable{{"list", Value(ValueArray{Value(1)})}, {"n", Value(3)}});
    EXPECT_TRUE(nested == same);
    EXPECT_FALSE(nested == other);
    EXPECT_FALSE(nested == shorter);
    EXPECT_FALSE(Value(ValueArray{}) == Value(ValueTable{}));
    EXPECT_TRUE(Value(ValueArray{}) == Value(ValueArray{}));
}

TEST(Value, TableGetOfAMissingKeyIsNull) {
    const ValueTable table{{"Kills", Value(3)}, {"team", Value("TEAM A")}};
    EXPECT_EQ(table_get(table, "Kills").as_int(), 3);
    const Value& missing = table_get(table, "Deaths");
    EXPECT_TRUE(missing.is_null());
    EXPECT_THROW(missing.as_int(), EngineError);
    EXPECT_TRUE(table_get({}, "").is_null());
}

TEST(Value, ToStringIsReadable) {
    EXPECT_EQ(Value().to_string(), "null");
    EXPECT_EQ(Value(ValueArray{Value(1), Value("x")}).to_string(), "[1, x]");
    EXPECT_EQ(Value(ValueTable{{"a", Value(true)}}).to_string(), "{a: true}");
}

}  // namespace
}  // namespace fintide
