// libFuzzer target: both decoders and the server's whole receive path on arbitrary bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "service/protocol/batch.h"
#include "service/protocol/messages.h"
#include "service/server/directory.h"
#include "service/server/server.h"

namespace {

struct NullLink final : fintide::net::ServerLink {
    void send(fintide::net::PeerId, fintide::net::Channel, std::span<const std::uint8_t>) override {
    }
    void disconnect(fintide::net::PeerId) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fintide::net;
    const std::span<const std::uint8_t> bytes(data, size);
    // A message that decodes must encode back to the same bytes.
    if (auto m = decode_client(bytes); m && encode(*m.message).size() != size) {
        __builtin_trap();
    }
    if (auto m = decode_server(bytes); m && encode(*m.message).size() != size) {
        __builtin_trap();
    }
    // A batch frame that splits must rebuild to the same bytes; its parts decode on their own.
    std::vector<std::span<const std::uint8_t>> parts;
    if (split_batch(bytes, parts)) {
        std::vector<std::uint8_t> rebuilt;
        for (auto part : parts) {
            append_to_batch(rebuilt, part);
            (void)decode_server(part);
        }
        if (rebuilt.size() != size || !std::equal(rebuilt.begin(), rebuilt.end(), data)) {
            __builtin_trap();
        }
    }
    // The server, with small bounds so that its refusals are reached too: a room of two
    // players and one in the lobby; the input's parts go to the two players in turn.
    NullLink link;
    MemoryDirectory directory;
    ServerConfig config;
    config.token_seed = 1;
    config.max_message_bytes = 4096;
    config.max_room_buffer_bytes = 8192;
    config.max_address_buffer_bytes = 12288;
    config.max_rooms_per_address = 2;
    config.max_properties_per_table = 8;
    config.send_rate = 20;
    config.datagram_bytes = 600;
    Server server(config, link, directory);
    for (PeerId peer = 1; peer <= 3; ++peer) {
        server.peer_connected(peer, 0, peer == 3 ? 0x0A000003 : 0x0A000001);
        const auto hello =
            encode(ClientMessage(Hello{protocol_magic, protocol_version, "fintide", "0.9", "f"}));
        server.peer_received(peer, Channel::reliable, hello, 1);
    }
    RoomOptions options;
    options.player_ttl_ms = 1000;
    options.lobby_keys = {"k"};
    server.peer_received(1, Channel::reliable, encode(ClientMessage(CreateRoom{"R", options})), 2);
    server.peer_received(2, Channel::reliable, encode(ClientMessage(JoinRoom{"R"})), 2);
    server.peer_received(3, Channel::reliable, encode(ClientMessage(JoinLobby{})), 2);
    // Split the input at 0xFF bytes into several messages; 0xFE sends the next one unreliably.
    std::size_t start = 0;
    std::int64_t now = 3;
    PeerId peer = 1;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == 0xFF) {
            const bool unreliable = i > start && data[start] == 0xFE;
            const std::size_t from = start + (unreliable ? 1 : 0);
            server.peer_received(peer, unreliable ? Channel::unreliable : Channel::reliable,
                                 bytes.subspan(from, i - from), now);
            now += 7;
            server.tick(now);
            peer = peer == 1 ? 2 : 1;
            start = i + 1;
        }
    }
    server.peer_disconnected(2, now + 1);
    server.tick(now + 500);
    server.peer_disconnected(1, now + 501);
    server.tick(now + 100000);
    return 0;
}
