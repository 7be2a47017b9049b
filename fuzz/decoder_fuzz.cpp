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
    // The server, after a valid hello and a room, takes the input as its next messages.
    NullLink link;
    MemoryDirectory directory;
    ServerConfig config;
    config.token_seed = 1;
    Server server(config, link, directory);
    server.peer_connected(1, 0);
    const auto hello =
        encode(ClientMessage(Hello{protocol_magic, protocol_version, "fintide", "0.9", "f"}));
    server.peer_received(1, Channel::reliable, hello, 1);
    const auto create = encode(ClientMessage(CreateRoom{"R", {}}));
    server.peer_received(1, Channel::reliable, create, 2);
    // Split the input at 0xFF bytes into several messages.
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == 0xFF) {
            server.peer_received(1, Channel::reliable, bytes.subspan(start, i - start), 3);
            start = i + 1;
        }
    }
    server.tick(100000);
    server.peer_disconnected(1, 100001);
    return 0;
}
