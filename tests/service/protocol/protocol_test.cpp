#include <gtest/gtest.h>

#include "service/protocol/limits.h"
#include "service/protocol/messages.h"
#include "service/protocol/value_codec.h"

using namespace fintide;
using namespace fintide::net;

namespace {

ValueTable sample_table() {
    return ValueTable{{"b", Value(true)},
                      {"by", Value(std::uint8_t{7})},
                      {"i", Value(std::int32_t{-5})},
                      {"l", Value(std::int64_t{1} << 40)},
                      {"f", Value(1.5f)},
                      {"d", Value(2.25)},
                      {"s", Value("žralok")},
                      {"v", Value(Vec3(1, 2, 3))},
                      {"q", Value(Quat(0.5f, 0.5f, 0.5f, 0.5f))},
                      {"p", Value(PlayerRef{4})},
                      {"a", Value(ValueArray{Value(1), Value("x"), Value()})},
                      {"t", Value(ValueTable{{"k", Value(9)}})}};
}

template <class M>
void expect_client_round_trip(const M& message) {
    const auto bytes = encode(ClientMessage(message));
    auto decoded = decode_client(bytes);
    ASSERT_TRUE(decoded) << decode_error_name(decoded.error);
    EXPECT_EQ(encode(*decoded.message), bytes);
    // Every strict prefix is refused without a crash.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        EXPECT_FALSE(decode_client(std::span(bytes.data(), n))) << "prefix " << n;
    }
}

template <class M>
void expect_server_round_trip(const M& message) {
    const auto bytes = encode(ServerMessage(message));
    auto decoded = decode_server(bytes);
    ASSERT_TRUE(decoded) << decode_error_name(decoded.error);
    EXPECT_EQ(encode(*decoded.message), bytes);
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        EXPECT_FALSE(decode_server(std::span(bytes.data(), n))) << "prefix " << n;
    }
}

}  // namespace

TEST(Protocol, ValuesRoundTripEveryType) {
    ByteWriter w;
    write_table(w, sample_table());
    ByteReader r(w.bytes());
    auto table = read_table(r);
    ASSERT_TRUE(table);
    EXPECT_TRUE(r.at_end());
    EXPECT_EQ(*table, sample_table());
}

TEST(Protocol, EveryMessageRoundTripsAndRefusesItsPrefixes) {
    RoomOptions options{6, 5000, true, false, {"MapName"}, sample_table()};
    expect_client_round_trip(Hello{protocol_magic, protocol_version, "fintide", "0.9", "Ann"});
    expect_client_round_trip(JoinLobby{});
    expect_client_round_trip(CreateRoom{"BEACH 1", options});
    expect_client_round_trip(JoinRoom{"BEACH 1"});
    expect_client_round_trip(RejoinRoom{"BEACH 1", 0x1122334455667788ULL});
    expect_client_round_trip(SetPlayerProperties{3, sample_table()});
    expect_client_round_trip(RpcRequest{
        2000001, RpcTarget::others_buffered, "doSkore", {Value(5), Value(PlayerRef{2})}});
    expect_client_round_trip(SpawnRequest{2000001, "shark", Vec3(1, 2, 3), Quat(1, 0, 0, 0), 0});
    expect_client_round_trip(StreamWrite{2000001, 77, {Value(Vec3(1, 2, 3)), Value(Quat())}});
    expect_client_round_trip(Ping{123456789});

    expect_server_round_trip(Welcome{99, 3, 1});
    expect_server_round_trip(DisconnectNotice{ErrorCode::rate_limit, "slow down"});
    expect_server_round_trip(RoomList{{{"A", sample_table(), 2, 6, true}, {"B", {}, 0, 4, false}}});
    expect_server_round_trip(OperationFailed{Operation::join_room, ErrorCode::room_full, "full"});
    expect_server_round_trip(JoinedRoom{"A",
                                        true,
                                        false,
                                        1,
                                        42,
                                        1,
                                        "Hra",
                                        options,
                                        {{1, "Ann", true, sample_table()}, {2, "Bob", false, {}}}});
    expect_server_round_trip(PlayerLeft{2, true});
    expect_server_round_trip(RpcEvent{2, 1, "networkAddMessage", {Value("a"), Value("b")}});
    expect_server_round_trip(SpawnEvent{2, 2000001, "shark", Vec3(1, 2, 3), Quat(), 3});
    expect_server_round_trip(Pong{5, 6});
    expect_server_round_trip(Redirect{"", 5056, Operation::create_room, "BEACH 1"});
    expect_server_round_trip(Redirect{"10.0.0.2", 1, Operation::join_random, "R"});
}

TEST(Protocol, RedirectWithoutAPortOrForAnotherOperationIsRefused) {
    // redirect: host "", port, operation, room "R"
    auto redirect = [](std::uint16_t port, std::uint8_t op) {
        return std::vector<std::uint8_t>{83,
                                         0,
                                         0,
                                         static_cast<std::uint8_t>(port & 0xFF),
                                         static_cast<std::uint8_t>(port >> 8),
                                         op,
                                         1,
                                         0,
                                         'R'};
    };
    EXPECT_TRUE(decode_server(redirect(5056, 1)));
    EXPECT_FALSE(decode_server(redirect(0, 1)));
    EXPECT_FALSE(decode_server(redirect(5056, static_cast<std::uint8_t>(Operation::rpc))));
    EXPECT_FALSE(decode_server(redirect(5056, operation_count)));
}

TEST(Protocol, MalformedInputIsRefusedWithAReason) {
    const auto valid = encode(ClientMessage(JoinRoom{"abc"}));
    auto with_trailing = valid;
    with_trailing.push_back(0);
    const std::vector<std::uint8_t> oversized(max_message_bytes + 1, 5);

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        DecodeError error;
    };
    const std::vector<Case> cases = {
        {"empty", {}, DecodeError::empty},
        {"server type on client decoder", {64}, DecodeError::unknown_type},
        {"unknown type", {200}, DecodeError::unknown_type},
        {"zero type", {0}, DecodeError::unknown_type},
        {"trailing byte", with_trailing, DecodeError::trailing_bytes},
        {"oversized", oversized, DecodeError::too_large},
        // join_room whose name claims 0xFFFF bytes
        {"string longer than the packet", {5, 0xFF, 0xFF, 'a'}, DecodeError::invalid},
        // set_room_properties, 1 entry, key "k", value tag 99
        {"bad value tag", {9, 1, 0, 1, 0, 'k', 99}, DecodeError::invalid},
        // set_room_properties, 1 entry, key "k", bool 2
        {"bool out of range", {9, 1, 0, 1, 0, 'k', 1, 2}, DecodeError::invalid},
        // set_room_properties, duplicate key
        {"duplicate key", {9, 2, 0, 1, 0, 'k', 0, 1, 0, 'k', 0}, DecodeError::invalid},
        // set_room_properties claiming 60000 entries
        {"count beyond remaining bytes", {9, 0x60, 0xEA, 1, 0}, DecodeError::invalid},
        // rpc with target 9
        {"rpc target out of range", {12, 1, 0, 0, 0, 9, 0, 0, 0, 0}, DecodeError::invalid},
    };
    for (const Case& c : cases) {
        auto decoded = decode_client(c.bytes);
        EXPECT_FALSE(decoded) << c.name;
        EXPECT_EQ(decoded.error, c.error) << c.name;
    }
}

TEST(Protocol, NestingDeeperThanTheLimitIsRefused) {
    Value v(1);
    for (std::size_t i = 0; i < max_value_depth + 2; ++i) {
        v = Value(ValueArray{v});
    }
    EXPECT_FALSE(value_within_limits(v));
    const auto bytes = encode(ClientMessage(RpcRequest{1, RpcTarget::all, "m", {v}}));
    EXPECT_EQ(decode_client(bytes).error, DecodeError::invalid);
}

TEST(Protocol, UnknownErrorCodeIsRefused) {
    // operation_failed(join_room, code 999, "")
    const std::vector<std::uint8_t> bytes = {69, 1, 0xE7, 0x03, 0, 0};
    EXPECT_EQ(decode_server(bytes).error, DecodeError::invalid);
}

// The server forwards streams from peek_stream_write and stamp_stream_event alone, so they
// must accept exactly what the decoder accepts and write what the encoder writes.
TEST(Protocol, StreamWritesCheckedInPlaceAgreeWithTheDecoder) {
    // The values array is a level of its own: a value in it nested this often is the deepest.
    Value at_limit(1);
    for (std::size_t i = 1; i < max_value_depth; ++i) {
        at_limit = Value(ValueArray{at_limit});
    }
    const Value too_deep(ValueArray{at_limit});
    const std::vector<ValueArray> cases = {
        {},
        {Value(std::int64_t{7}), Value(std::string(40, 'x'))},
        {Value(), Value(true), Value(std::uint8_t{3}), Value(-2), Value(2.5f), Value(0.25),
         Value(Vec3(1, 2, 3)), Value(Quat()), Value(PlayerRef{2}), Value(sample_table())},
        {at_limit},
        {too_deep},
    };
    const auto agree = [](std::span<const std::uint8_t> bytes) {
        const auto decoded = decode_client(bytes);
        const auto header = peek_stream_write(bytes);
        return bool(decoded) == header.has_value();
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const StreamWrite write{2'000'001, 0xFFFFFFF0u + static_cast<std::uint32_t>(i), cases[i]};
        const auto bytes = encode(ClientMessage(write));
        ASSERT_TRUE(is_stream_write(bytes));
        const auto header = peek_stream_write(bytes);
        ASSERT_EQ(header.has_value(), i + 1 < cases.size()) << "case " << i;
        EXPECT_TRUE(agree(bytes)) << "case " << i;
        if (header) {
            EXPECT_EQ(header->view_id, write.view_id);
            EXPECT_EQ(header->sequence, write.sequence);
            std::vector<std::uint8_t> event{9, 9, 9};  // replaced, not appended to
            stamp_stream_event(bytes, 2, event);
            EXPECT_EQ(
                event,
                encode(ServerMessage(StreamEvent{2, write.view_id, write.sequence, write.values})));
        }
        // Every prefix, a trailing byte, and each byte set to values that matter to a tag, a
        // bool or a length.
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            EXPECT_TRUE(agree(std::span(bytes).first(n))) << "case " << i << " prefix " << n;
        }
        auto longer = bytes;
        longer.push_back(0);
        EXPECT_TRUE(agree(longer)) << "case " << i;
        for (std::size_t at = 1; at < bytes.size(); ++at) {
            for (std::uint8_t b : {0, 1, 2, 12, 13, 99, 0xFF}) {
                auto mutated = bytes;
                mutated[at] = b;
                EXPECT_TRUE(agree(mutated)) << "case " << i << " byte " << at << " = " << int(b);
            }
        }
    }
}
