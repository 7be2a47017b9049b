/*
 * Turns client and server messages into wire bytes and back. A message is one type byte, derived
 * from its index in the variant, followed by the fields in the order its fields() overload names
 * them. Encoding visits the variant with a WriteStream; decoding checks size and type, picks the
 * alternative through a table, runs the same overload with a ReadStream and then demands that no
 * byte is left. Stream writes and room lists also have hand-written paths that work on bytes
 * directly, and these must keep the layout the overloads define.
 */
#include "service/protocol/messages.h"

#include <array>
#include <utility>

#include "service/protocol/byte_stream.h"
#include "service/protocol/limits.h"
#include "service/protocol/value_codec.h"

namespace fintide::net {
namespace {

// One description of each message serves both directions (write and checked read), so the
// encoder and the decoder cannot drift apart.
struct WriteStream {
    // The stream owns its writer, so the encoder can take the finished bytes out of it without a
    // copy.
    ByteWriter w;
    bool u8(std::uint8_t& v) { return w.u8(v), true; }
    bool u16(std::uint16_t& v) { return w.u16(v), true; }
    bool u32(std::uint32_t& v) { return w.u32(v), true; }
    bool u64(std::uint64_t& v) { return w.u64(v), true; }
    bool i32(std::int32_t& v) { return w.i32(v), true; }
    bool i64(std::int64_t& v) { return w.i64(v), true; }
    bool boolean(bool& v) { return w.u8(v ? 1 : 0), true; }
    // The limit is ignored here but enforced by ReadStream::text, so a caller must keep names and
    // texts within it or the receiver refuses the message.
    bool text(std::string& s, std::size_t) { return w.str(s), true; }
    bool vec3(Vec3& v) { return w.f32(v.x), w.f32(v.y), w.f32(v.z), true; }
    bool quat(Quat& q) { return w.f32(q.w), w.f32(q.x), w.f32(q.y), w.f32(q.z), true; }
    bool table(ValueTable& t) { return write_table(w, t), true; }
    bool array(ValueArray& a) { return write_array(w, a), true; }
    bool check(bool) { return true; }  // the writer trusts its own values
    // The enum's size sets the width on the wire: one byte for a one-byte enum, otherwise a u16.
    // Changing an enum's underlying type can therefore change the message layout. The count
    // matters only when reading.
    template <class E>
    bool enumeration(E& e, unsigned) {
        if constexpr (sizeof(E) == 1) {
            w.u8(static_cast<std::uint8_t>(e));
        } else {
            w.u16(static_cast<std::uint16_t>(e));
        }
        return true;
    }
    // The count goes out as a u16 ahead of the items. The limit is not applied here, and the
    // callback's result is ignored.
    template <class T, class Fn>
    bool list(std::vector<T>& items, std::size_t, Fn&& fn) {
        w.u16(static_cast<std::uint16_t>(items.size()));
        for (T& item : items) {
            fn(*this, item);
        }
        return true;
    }
};

struct ReadStream {
    // A reference, because decode_variant asks the same reader afterwards whether it failed and
    // whether it reached the end.
    ByteReader& r;
    bool u8(std::uint8_t& v) { return v = r.u8(), r.ok(); }
    bool u16(std::uint16_t& v) { return v = r.u16(), r.ok(); }
    bool u32(std::uint32_t& v) { return v = r.u32(), r.ok(); }
    bool u64(std::uint64_t& v) { return v = r.u64(), r.ok(); }
    bool i32(std::int32_t& v) { return v = r.i32(), r.ok(); }
    bool i64(std::int64_t& v) { return v = r.i64(), r.ok(); }
    // Only 0 and 1 are accepted. A byte of 2 gives false for the value and also fails the read, so
    // each flag has a single valid encoding.
    bool boolean(bool& v) {
        const std::uint8_t b = r.u8();
        v = b == 1;
        return r.ok() && b <= 1;
    }
    bool text(std::string& s, std::size_t max) { return s = r.str(max), r.ok(); }
    bool vec3(Vec3& v) { return v.x = r.f32(), v.y = r.f32(), v.z = r.f32(), r.ok(); }
    bool quat(Quat& q) {
        return q.w = r.f32(), q.x = r.f32(), q.y = r.f32(), q.z = r.f32(), r.ok();
    }
    // The target is assigned only when the whole table was read; on failure it keeps what it had.
    bool table(ValueTable& t) {
        auto v = read_table(r);
        return v ? (t = std::move(*v), true) : false;
    }
    bool array(ValueArray& a) {
        auto v = read_array(r);
        return v ? (a = std::move(*v), true) : false;
    }
    // Lets a description state a rule between two fields. A false result ends the && chain, so the
    // fields after it are not read.
    bool check(bool condition) { return condition; }
    template <class E>
    bool enumeration(E& e, unsigned count) {
        unsigned raw;
        if constexpr (sizeof(E) == 1) {
            raw = r.u8();
        } else {
            raw = r.u16();
        }
        // The cast comes before the range check, so on failure e may hold a value with no
        // enumerator. That does no harm as long as the caller drops the message, as decode_one
        // does.
        e = static_cast<E>(raw);
        return r.ok() && raw < count;
    }
    template <class T, class Fn>
    bool list(std::vector<T>& items, std::size_t max, Fn&& fn) {
        const std::size_t n = r.u16();
        // Each item described here takes at least one byte, so a count above the remaining bytes
        // cannot be honest. With 20 bytes left, a count of 300 is refused before resize()
        // allocates anything, even where max would allow it.
        if (!r.ok() || n > max || n > r.remaining()) {
            return false;
        }
        items.resize(n);
        for (T& item : items) {
            if (!fn(*this, item)) {
                return false;
            }
        }
        return true;
    }
};

// Error codes are sparse; the decoder accepts only the ones defined.
bool known_error(ErrorCode code) {
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when a code is added. Until the code is listed, the decoder refuses messages that carry it.
    switch (code) {
        case ErrorCode::ok:
        case ErrorCode::protocol_mismatch:
        case ErrorCode::app_mismatch:
        case ErrorCode::bad_hello:
        case ErrorCode::server_full:
        case ErrorCode::room_name_taken:
        case ErrorCode::room_not_found:
        case ErrorCode::room_full:
        case ErrorCode::room_closed:
        case ErrorCode::no_match_found:
        case ErrorCode::already_in_room:
        case ErrorCode::not_in_room:
        case ErrorCode::invalid_argument:
        case ErrorCode::not_allowed:
        case ErrorCode::rejoin_refused:
        case ErrorCode::room_on_other_server:
        case ErrorCode::actors_exhausted:
        case ErrorCode::unknown_view:
        case ErrorCode::view_exists:
        case ErrorCode::message_too_large:
        case ErrorCode::rate_limit:
        case ErrorCode::too_many_properties:
        case ErrorCode::handshake_timeout:
        case ErrorCode::server_shutdown:
        case ErrorCode::replaced:
            return true;
    }
    return false;
}

}  // namespace

// These are the operations that lead into a room. Decoding a Redirect that names any other
// operation fails on this test.
bool redirectable(Operation op) {
    return op == Operation::create_room || op == Operation::join_room ||
           op == Operation::join_random || op == Operation::rejoin_room;
}

namespace {

// The bound 0x10000 lets every u16 through the range check, since the codes have gaps and a plain
// count could not describe them; known_error then decides.
template <class S>
bool error_code(S& s, ErrorCode& code) {
    return s.enumeration(code, 0x10000) && known_error(code);
}

// CreateRoom and JoinedRoom both use this layout, so a change to its fields or their order changes
// both messages.
template <class S>
bool options(S& s, RoomOptions& o, bool with_properties) {
    return s.u8(o.max_players) && s.i32(o.player_ttl_ms) && s.boolean(o.open) &&
           s.boolean(o.visible) &&
           s.list(o.lobby_keys, max_lobby_keys,
                  [](auto& st, std::string& k) { return st.text(k, max_name_bytes); }) &&
           (!with_properties || s.table(o.properties));
}

// Used for each player in JoinedRoom and for the one in PlayerEntered, so both stay in the same
// format.
template <class S>
bool player_info(S& s, PlayerInfo& p) {
    return s.i32(p.actor) && s.text(p.name, max_name_bytes) && s.boolean(p.active) &&
           s.table(p.properties);
}

// clang-format off
template <class S> bool fields(S& s, Hello& m) {
    // Magic and version are read but not compared with the expected values, so a Hello carrying
    // others still decodes and the caller can answer with a specific error.
    return s.u32(m.magic) && s.u16(m.version) && s.text(m.app_id, max_name_bytes) &&
           s.text(m.game_version, max_name_bytes) && s.text(m.nickname, max_name_bytes);
}
// A message without fields is its type byte alone; anything after that byte makes the decoder
// report trailing bytes.
template <class S> bool fields(S&, JoinLobby&) { return true; }
template <class S> bool fields(S&, LeaveLobby&) { return true; }
template <class S> bool fields(S& s, CreateRoom& m) {
    return s.text(m.name, max_name_bytes) && options(s, m.options, true);
}
template <class S> bool fields(S& s, JoinRoom& m) { return s.text(m.name, max_name_bytes); }
template <class S> bool fields(S&, JoinRandom&) { return true; }
template <class S> bool fields(S& s, RejoinRoom& m) {
    return s.text(m.name, max_name_bytes) && s.u64(m.token);
}
template <class S> bool fields(S&, LeaveRoom&) { return true; }
template <class S> bool fields(S& s, SetRoomProperties& m) { return s.table(m.properties); }
template <class S> bool fields(S& s, SetPlayerProperties& m) {
    return s.i32(m.actor) && s.table(m.properties);
}
template <class S> bool fields(S& s, SetNickname& m) { return s.text(m.name, max_name_bytes); }
template <class S> bool fields(S& s, RpcRequest& m) {
    return s.i32(m.view_id) && s.enumeration(m.target, rpc_target_count) &&
           s.text(m.method, max_method_bytes) && s.array(m.args);
}
template <class S> bool fields(S& s, SpawnRequest& m) {
    return s.i32(m.view_id) && s.text(m.template_name, max_name_bytes) && s.vec3(m.position) &&
           s.quat(m.rotation) && s.u8(m.group);
}
template <class S> bool fields(S& s, DestroyRequest& m) { return s.i32(m.view_id); }
// peek_stream_write and stamp_stream_event rely on this order of view, sequence and values without
// calling this overload. Change all three together, along with StreamEvent.
template <class S> bool fields(S& s, StreamWrite& m) {
    return s.i32(m.view_id) && s.u32(m.sequence) && s.array(m.values);
}
template <class S> bool fields(S& s, LoadLevel& m) { return s.text(m.scene, max_name_bytes); }
template <class S> bool fields(S& s, Ping& m) { return s.i64(m.client_time_ms); }

template <class S> bool fields(S& s, Welcome& m) {
    return s.i64(m.server_time_ms) && s.u32(m.players_online) && s.u32(m.rooms);
}
template <class S> bool fields(S& s, DisconnectNotice& m) {
    return error_code(s, m.code) && s.text(m.message, max_string_bytes);
}
template <class S> bool fields(S& s, Counts& m) {
    return s.u32(m.players_online) && s.u32(m.rooms);
}
template <class S> bool fields(S&, LobbyJoined&) { return true; }
// Both list messages and encode_room_list go through this one function, which keeps pages encoded
// by hand readable by the normal decoder.
template <class S> bool room_entry(S& s, RoomListEntry& e) {
    return s.text(e.name, max_name_bytes) && s.table(e.properties) && s.u16(e.players) &&
           s.u8(e.max_players) && s.boolean(e.open);
}
template <class S> bool fields(S& s, RoomList& m) {
    return s.list(m.rooms, max_room_list, [](auto& st, RoomListEntry& e) { return room_entry(st, e); });
}
// Must stay identical to RoomList: encode_room_list builds both kinds of page the same way and
// changes only the type byte.
template <class S> bool fields(S& s, RoomListMore& m) {
    return s.list(m.rooms, max_room_list, [](auto& st, RoomListEntry& e) { return room_entry(st, e); });
}
template <class S> bool fields(S& s, OperationFailed& m) {
    return s.enumeration(m.operation, operation_count) && error_code(s, m.code) &&
           s.text(m.message, max_string_bytes);
}
template <class S> bool fields(S& s, JoinedRoom& m) {
    return s.text(m.name, max_name_bytes) && s.boolean(m.created) && s.boolean(m.rejoined) &&
           s.i32(m.actor) && s.u64(m.token) && s.i32(m.master) &&
           s.text(m.scene, max_name_bytes) && options(s, m.options, true) &&
           s.list(m.players, max_room_players, [](auto& st, PlayerInfo& p) {
               return player_info(st, p);
           });
}
template <class S> bool fields(S& s, PlayerEntered& m) {
    return player_info(s, m.player) && s.boolean(m.rejoined);
}
template <class S> bool fields(S& s, PlayerLeft& m) { return s.i32(m.actor) && s.boolean(m.inactive); }
template <class S> bool fields(S& s, MasterChanged& m) { return s.i32(m.actor); }
template <class S> bool fields(S& s, RoomPropertiesChanged& m) {
    return s.i32(m.sender) && s.table(m.properties);
}
template <class S> bool fields(S& s, PlayerPropertiesChanged& m) {
    return s.i32(m.sender) && s.i32(m.actor) && s.table(m.properties);
}
template <class S> bool fields(S& s, RpcEvent& m) {
    return s.i32(m.sender) && s.i32(m.view_id) && s.text(m.method, max_method_bytes) &&
           s.array(m.args);
}
template <class S> bool fields(S& s, SpawnEvent& m) {
    return s.i32(m.owner) && s.i32(m.view_id) && s.text(m.template_name, max_name_bytes) &&
           s.vec3(m.position) && s.quat(m.rotation) && s.u8(m.group);
}
template <class S> bool fields(S& s, DestroyEvent& m) { return s.i32(m.view_id); }
// The same as StreamWrite with the sender put in front, which is what allows a write to become an
// event without decoding its values.
template <class S> bool fields(S& s, StreamEvent& m) {
    return s.i32(m.sender) && s.i32(m.view_id) && s.u32(m.sequence) && s.array(m.values);
}
template <class S> bool fields(S& s, LevelChanged& m) { return s.text(m.scene, max_name_bytes); }
template <class S> bool fields(S& s, Pong& m) {
    return s.i64(m.client_time_ms) && s.i64(m.server_time_ms);
}
template <class S> bool fields(S&, LeftRoom&) { return true; }
// The checks stand right after the fields they concern, so port 0 or an operation that cannot be
// redirected ends the read there. When writing, check() passes everything, so the sender must fill
// in valid values.
template <class S> bool fields(S& s, Redirect& m) {
    return s.text(m.host, max_name_bytes) && s.u16(m.port) && s.check(m.port != 0) &&
           s.enumeration(m.operation, operation_count) && s.check(redirectable(m.operation)) &&
           s.text(m.room, max_name_bytes);
}
// clang-format on

// Variant index i of ClientMessage is wire type client_base + i, of ServerMessage server_base + i.
constexpr unsigned client_base = 1;
// Adding or reordering variant alternatives renumbers wire types. Client types must stay below 64
// to keep the two ranges apart, and server types below batch_frame_type: server index 63 would
// give 64 + 63 = 127, and such a message would look like a batch.
constexpr unsigned server_base = 64;

template <class Variant>
std::vector<std::uint8_t> encode_variant(const Variant& message, unsigned base) {
    WriteStream s;
    s.w.u8(static_cast<std::uint8_t>(base + message.index()));
    // The descriptions take non-const references because reading fills the fields. The cast lets a
    // const message use them, and WriteStream only passes the values on to its writer.
    std::visit([&](const auto& m) { fields(s, const_cast<std::remove_cvref_t<decltype(m)>&>(m)); },
               message);
    return s.w.take();
}

// Reads into a fresh alternative and moves it to out only when every field was accepted, so a
// failed read never leaves a half-filled message there.
template <class Variant, std::size_t I>
bool decode_one(ReadStream& s, Variant& out) {
    std::variant_alternative_t<I, Variant> m;
    if (!fields(s, m)) {
        return false;
    }
    out = std::move(m);
    return true;
}

template <class Variant, std::size_t... I>
bool decode_index(std::size_t index, ReadStream& s, Variant& out, std::index_sequence<I...>) {
    using Fn = bool (*)(ReadStream&, Variant&);
    // One decoder per alternative, in variant order, so the index picks the type at run time.
    // Server type 66 gives index 66 - 64 = 2 and calls decode_one for alternative 2. The lookup
    // has no bounds check; decode_variant must have checked the index first.
    static constexpr std::array<Fn, sizeof...(I)> table{&decode_one<Variant, I>...};
    return table[index](s, out);
}

template <class Variant>
Decoded<Variant> decode_variant(std::span<const std::uint8_t> bytes, unsigned base) {
    Decoded<Variant> result;
    if (bytes.empty()) {
        result.error = DecodeError::empty;
        return result;
    }
    if (bytes.size() > max_message_bytes) {
        result.error = DecodeError::too_large;
        return result;
    }
    const unsigned type = bytes[0];
    constexpr std::size_t count = std::variant_size_v<Variant>;
    // The accepted types run from base to base + count - 1. A client type such as 1 passed to
    // decode_server is below 64 and is refused here, before any field is read.
    if (type < base || type - base >= count) {
        result.error = DecodeError::unknown_type;
        return result;
    }
    ByteReader reader(bytes.subspan(1));
    ReadStream s{reader};
    Variant out;
    if (!decode_index(type - base, s, out, std::make_index_sequence<count>{}) || !reader.ok()) {
        result.error = DecodeError::invalid;
        return result;
    }
    // at_end() is also false after a failed read, so that case has to be ruled out above. What
    // remains here is a complete message with extra bytes behind it.
    if (!reader.at_end()) {
        result.error = DecodeError::trailing_bytes;
        return result;
    }
    result.message = std::move(out);
    return result;
}

// Searches the variant at compile time, one alternative per step. A type the variant does not
// contain runs past its end and fails to compile instead of yielding a wrong index.
template <class T, class Variant, std::size_t I = 0>
constexpr std::size_t index_in() {
    if constexpr (std::is_same_v<T, std::variant_alternative_t<I, Variant>>) {
        return I;
    } else {
        return index_in<T, Variant, I + 1>();
    }
}
// Derived from the variant so that these two constants follow when alternatives are added or
// moved.
constexpr auto stream_write_type =
    static_cast<std::uint8_t>(client_base + index_in<StreamWrite, ClientMessage>());
constexpr auto stream_event_type =
    static_cast<std::uint8_t>(server_base + index_in<StreamEvent, ServerMessage>());

}  // namespace

// Looks at the type byte only; the rest may still be malformed. Use peek_stream_write when the
// body has to be checked as well.
bool is_stream_write(std::span<const std::uint8_t> bytes) {
    return !bytes.empty() && bytes[0] == stream_write_type;
}

// Reads the view and sequence without building a StreamWrite. The result is empty for another
// type, an oversized message, a cut header, a bad value array or bytes left after the array.
std::optional<StreamWriteHeader> peek_stream_write(std::span<const std::uint8_t> bytes) {
    if (!is_stream_write(bytes) || bytes.size() > max_message_bytes) {
        return std::nullopt;
    }
    ByteReader r(bytes.subspan(1));
    StreamWriteHeader h;
    h.view_id = r.i32();
    h.sequence = r.u32();
    if (!r.ok() || !skip_array(r) || !r.at_end()) {
        return std::nullopt;
    }
    return h;
}

// The write must hold at least its type byte, because copying starts at its second byte. It must
// not be a view into out, which is cleared before the copy.
void stamp_stream_event(std::span<const std::uint8_t> write, std::int32_t sender,
                        std::vector<std::uint8_t>& out) {
    // A write is (type, view, sequence, values) and an event (type, sender, view, sequence,
    // values): the sender goes in after the type byte, the rest is the write's own bytes.
    out.clear();
    // The type byte is replaced one for one, so the event is longer than the write by just the
    // four sender bytes.
    out.reserve(write.size() + 4);
    out.push_back(stream_event_type);
    // Little-endian, as ByteReader::i32 expects: sender 258 becomes the bytes 2, 1, 0, 0. The
    // unsigned cast gives a negative number its two's complement bytes.
    const auto u = static_cast<std::uint32_t>(sender);
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    out.insert(out.end(), write.begin() + 1, write.end());
}

std::vector<std::uint8_t> encode(const ClientMessage& message) {
    return encode_variant(message, client_base);
}
std::vector<std::uint8_t> encode(const ServerMessage& message) {
    return encode_variant(message, server_base);
}

// Accepts the client's range of types only, so a server message given to it comes back as
// unknown_type.
Decoded<ClientMessage> decode_client(std::span<const std::uint8_t> bytes) {
    return decode_variant<ClientMessage>(bytes, client_base);
}
Decoded<ServerMessage> decode_server(std::span<const std::uint8_t> bytes) {
    return decode_variant<ServerMessage>(bytes, server_base);
}

// Packs the entries in order into as few pages as this single pass allows, opening a new page when
// the current one is full. The result always has at least one message: with no rooms it is a
// room_list with count 0, which tells the client that the list is empty.
std::vector<std::vector<std::uint8_t>> encode_room_list(std::span<const RoomListEntry> rooms,
                                                        std::size_t max_bytes,
                                                        std::size_t& left_out) {
    constexpr std::size_t header = 3;  // type, u16 count
    constexpr auto list_type = static_cast<std::uint8_t>(MessageType::room_list);
    constexpr auto more_type = static_cast<std::uint8_t>(MessageType::room_list_more);
    std::vector<std::vector<std::uint8_t>> pages(1);
    // Runs parallel to pages: counts[i] is the number of entries in pages[i], so the two must grow
    // together.
    std::vector<std::uint16_t> counts(1, 0);
    left_out = 0;
    for (const RoomListEntry& room : rooms) {
        WriteStream entry;
        room_entry(entry, const_cast<RoomListEntry&>(room));
        const std::vector<std::uint8_t> bytes = entry.w.take();
        // An entry that would not fit even on a page of its own is counted and skipped, and the
        // rest still go out. With max_bytes 1000, an entry of 997 bytes just fits and one of 998
        // does not.
        if (header + bytes.size() > max_bytes) {
            ++left_out;
            continue;
        }
        // With max_bytes 1000 and entries of 300 bytes, three make 3 + 900 = 903 bytes; a fourth
        // would make 1203 and starts a new page. The count limit is the one the decoder applies to
        // a list, so a page beyond it would be refused.
        if (header + pages.back().size() + bytes.size() > max_bytes ||
            counts.back() == max_room_list) {
            pages.emplace_back();
            counts.push_back(0);
        }
        pages.back().insert(pages.back().end(), bytes.begin(), bytes.end());
        ++counts.back();
    }
    std::vector<std::vector<std::uint8_t>> messages;
    messages.reserve(pages.size());
    // Pages 1.. first, as room_list_more; page 0 last, as the room_list that completes them.
    for (std::size_t i = 1; i <= pages.size(); ++i) {
        // With three pages, i runs 1, 2, 3 and the page is 1, 2, 0. With a single page, 1 % 1 is
        // 0, so only the room_list goes out.
        const std::size_t page = i % pages.size();
        std::vector<std::uint8_t> m;
        m.reserve(header + pages[page].size());
        m.push_back(page == 0 ? list_type : more_type);
        // The entries are already encoded, so the count is written by hand, low byte first, just
        // as WriteStream::list writes it.
        m.push_back(static_cast<std::uint8_t>(counts[page] & 0xFF));
        m.push_back(static_cast<std::uint8_t>(counts[page] >> 8));
        m.insert(m.end(), pages[page].begin(), pages[page].end());
        messages.push_back(std::move(m));
    }
    return messages;
}

// Holds only while the MessageType enumerators are numbered as base plus variant index; a new
// alternative needs its enumerator at the matching value.
MessageType message_type(const ClientMessage& message) {
    return static_cast<MessageType>(client_base + message.index());
}
MessageType message_type(const ServerMessage& message) {
    return static_cast<MessageType>(server_base + message.index());
}

const char* decode_error_name(DecodeError error) {
    switch (error) {
        case DecodeError::none:
            return "none";
        case DecodeError::empty:
            return "empty";
        case DecodeError::too_large:
            return "too large";
        case DecodeError::unknown_type:
            return "unknown type";
        case DecodeError::invalid:
            return "invalid";
        case DecodeError::trailing_bytes:
            return "trailing bytes";
    }
    // Reached only by a value that has no enumerator.
    return "?";
}

// Returns string literals, so the caller frees nothing and may keep the pointer.
const char* error_code_name(ErrorCode code) {
    switch (code) {
        case ErrorCode::ok:
            return "ok";
        case ErrorCode::protocol_mismatch:
            return "protocol mismatch";
        case ErrorCode::app_mismatch:
            return "application mismatch";
        case ErrorCode::bad_hello:
            return "bad hello";
        case ErrorCode::server_full:
            return "server full";
        case ErrorCode::room_name_taken:
            return "room name taken";
        case ErrorCode::room_not_found:
            return "room not found";
        case ErrorCode::room_full:
            return "room full";
        case ErrorCode::room_closed:
            return "room closed";
        case ErrorCode::no_match_found:
            return "no match found";
        case ErrorCode::already_in_room:
            return "already in a room";
        case ErrorCode::not_in_room:
            return "not in a room";
        case ErrorCode::invalid_argument:
            return "invalid argument";
        case ErrorCode::not_allowed:
            return "not allowed";
        case ErrorCode::rejoin_refused:
            return "rejoin refused";
        case ErrorCode::room_on_other_server:
            return "room on another server";
        case ErrorCode::actors_exhausted:
            return "room's actor numbers exhausted";
        case ErrorCode::unknown_view:
            return "unknown view";
        case ErrorCode::view_exists:
            return "view exists";
        case ErrorCode::message_too_large:
            return "message too large";
        case ErrorCode::rate_limit:
            return "too many messages per second";
        case ErrorCode::too_many_properties:
            return "too many properties";
        case ErrorCode::handshake_timeout:
            return "handshake timeout";
        case ErrorCode::server_shutdown:
            return "server shutting down";
        case ErrorCode::replaced:
            return "replaced by a newer connection";
    }
    // Covers numbers cast to ErrorCode without a check. A code that came through the decoder has
    // passed known_error, and those all have a name above; keep the two switches in step when
    // adding one.
    return "unknown";
}

}  // namespace fintide::net
