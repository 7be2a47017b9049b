// What abandoned rooms' buffered calls cost fintide-server: `connections` clients on 127.0.0.1
// each create a room keeping dropped slots for 5 minutes, buffer up to `calls` remote calls of
// about 16 KB for late joiners, then vanish. Prints the server's resident set (RSS) before,
// while the abandoned rooms are held, and after they expire (with ttl=MS below 100 s).
//
//   buffer_bench [connections=4] [calls=4096] [ttl=300000] [bounded=1] [port=49400]
// bounded=0 lifts the server's byte bounds on buffered calls to 1 GiB.
#include <cstdio>
#include <memory>

#include "load_common.h"
#include "service/client/client.h"
#include "service/transport/enet_transport.h"

using namespace fintide;
using namespace fintide::bench;
using namespace fintide::net;

namespace {

struct Flooder : ClientListener {
    void on_disconnected(ErrorCode code, const std::string& message) override {
        std::printf("disconnected: %d %s\n", static_cast<int>(code), message.c_str());
    }
    explicit Flooder(int port) : client(std::make_unique<EnetClientLink>("127.0.0.1", port)) {}
    Client client;
    int refused = 0;
    void on_operation_failed(Operation op, ErrorCode, const std::string&) override {
        refused += op == Operation::rpc ? 1 : 0;
    }
};

}  // namespace

int main(int argc, char** argv) {
    const Args args(argc, argv);
    const int connections = static_cast<int>(args.num("connections", 4));
    const int calls = static_cast<int>(args.num("calls", 4096));
    const int port = static_cast<int>(args.num("port", 49400));
    const int ttl_ms = static_cast<int>(args.num("ttl", 300'000));
    std::vector<std::string> command = server_args(server_binary(), port);
    if (args.num("bounded", 1) == 0) {
        for (const char* flag : {"--max-room-buffer-bytes", "--max-address-buffer-bytes"}) {
            command.insert(command.end(), {flag, "1073741824"});
        }
    }
    const pid_t server = spawn(command);
    sleep_ms(1500);
    const std::int64_t base = rss_kib(server);

    std::vector<std::unique_ptr<Flooder>> flooders;
    for (int i = 0; i < connections; ++i) {
        flooders.push_back(std::make_unique<Flooder>(port));
        flooders.back()->client.connect("bench", "flood" + std::to_string(i));
    }
    // 16 KB of arguments: a call just under the server's default message limit.
    const ValueArray payload(4, Value(std::string(4050, 'x')));
    std::vector<int> sent(connections, 0);
    const std::int64_t deadline = mono_ms() + 120'000;
    while (mono_ms() < deadline) {
        const std::int64_t now = mono_ms();
        bool done = true;
        for (int i = 0; i < connections; ++i) {
            Flooder& f = *flooders[i];
            f.client.service(now);
            f.client.dispatch(f);
            if (f.client.state() == ClientState::connected) {
                RoomOptions o;
                o.player_ttl_ms = ttl_ms;
                f.client.create_room("flood-" + std::to_string(i), o);
            }
            // One per pass of at least 10 ms: well within the server's 300 messages a second,
            // also when a busy machine delays a pass and ENet sends two passes' calls together.
            if (f.client.in_room() && sent[i] < calls) {
                // Each of another kind, so that none replaces the one before it.
                f.client.rpc(1, RpcTarget::others_buffered, "Flood" + std::to_string(sent[i]),
                             payload);
                ++sent[i];
            }
            done = done && sent[i] >= calls;
        }
        if (done) {
            break;
        }
        sleep_ms(10);
    }
    // Let the last calls arrive and their refusals come back, then vanish without a word.
    for (int t = 0; t < 300; ++t) {
        for (auto& f : flooders) {
            f->client.service(mono_ms());
            f->client.dispatch(*f);
        }
        sleep_ms(10);
    }
    int refused = 0;
    int lost = 0;
    for (auto& f : flooders) {
        refused += f->refused;
        lost += f->client.in_room() ? 0 : 1;
    }
    if (lost > 0) {
        std::printf("%d connections were not in their room at the end\n", lost);
    }
    flooders.clear();
    sleep_ms(3000);
    const std::int64_t after = rss_kib(server);
    std::int64_t expired = -1;
    if (ttl_ms < 100'000) {
        sleep_ms(ttl_ms + 4000);  // the drop is noticed within 3.5 s
        expired = rss_kib(server);
    }
    stop(server);
    int total = 0;
    for (int n : sent) {
        total += n;
    }
    std::printf(
        "fintide-server RSS %lld KiB before, %lld KiB after %d connections sent %d "
        "buffered calls of 16 KB (%d refused) and vanished\n",
        static_cast<long long>(base), static_cast<long long>(after), connections, total, refused);
    if (expired >= 0) {
        std::printf("fintide-server RSS %lld KiB after the rooms expired\n",
                    static_cast<long long>(expired));
    }
    std::printf("\nbuffers: +%.1f MiB held for abandoned rooms\n", (after - base) / 1024.0);
    return 0;
}
