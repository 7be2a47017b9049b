// The server's cost per WebSocket client beside an ENet client's: fintide-server (one shard,
// pinned to one core) with N clients of one kind in rooms of 6, idle (connected, in a room)
// and then active (each calls the others 10 times a second), the server's CPU time over a
// window as a percentage of one core. The clients live in one load process (this program
// again, mode=load) on the other cores. Prints the figures last.
//
//   web_cost_bench [clients=300] [measure=10] [only=enet|web]
#include <cstdio>
#include <memory>
#include <thread>

#include "load_common.h"
#include "service/client/client.h"
#include "service/transport/enet_transport.h"
#include "service/transport/websocket_client_link.h"

using namespace fintide;
using namespace fintide::bench;

namespace {

constexpr int room_size = 6;

int free_tcp_port() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

// Load mode: `clients` players of `kind` join rooms of 6, idle until `active_at`, then call
// the others of their room at 10 Hz until `end` (monotonic ms).
int load(const Args& args) {
    const bool web = args.str("kind") == "web";
    const int count = static_cast<int>(args.num("clients", 300));
    const auto port = static_cast<std::uint16_t>(args.num("port"));
    const std::int64_t active_at = args.num("active_at");
    const std::int64_t end = args.num("end");
    struct Player : net::ClientListener {
        std::unique_ptr<net::Client> client;
        bool asked = false;
    };
    std::vector<std::unique_ptr<Player>> players;
    for (int i = 0; i < count; ++i) {
        auto p = std::make_unique<Player>();
        std::unique_ptr<net::ClientLink> link;
        if (web) {
            link = std::make_unique<net::WebSocketClientLink>("127.0.0.1", port);
        } else {
            link = std::make_unique<net::EnetClientLink>("127.0.0.1", port);
        }
        p->client = std::make_unique<net::Client>(std::move(link));
        p->client->connect("bench", "p" + std::to_string(i));
        players.push_back(std::move(p));
    }
    std::int64_t next_call = active_at;
    while (mono_ms() < end) {
        const std::int64_t now = mono_ms();
        for (std::size_t i = 0; i < players.size(); ++i) {
            Player& p = *players[i];
            p.client->service(now);
            p.client->dispatch(p);
            const std::string room = "R" + std::to_string(i / room_size);
            const bool first = i % room_size == 0;
            // The room's first player makes it; the others join once it is in.
            if (!p.asked && p.client->is_connected() &&
                (first || players[i - i % room_size]->client->in_room())) {
                p.asked = first ? p.client->create_room(room, {}) : p.client->join_room(room);
            }
        }
        if (now >= next_call) {
            next_call += 100;
            for (auto& p : players) {
                if (p->client->in_room()) {
                    p->client->rpc(1, net::RpcTarget::others, "tick", {Value(now)});
                }
            }
        }
        sleep_ms(1);
    }
    return 0;
}

// Messages the server has received, from the last statistics line in `log`.
std::int64_t messages_in(const std::string& log) {
    std::ifstream in(log);
    std::string line;
    std::int64_t count = -1;
    while (std::getline(in, line)) {
        if (const auto at = line.find(" in="); at != std::string::npos) {
            count = std::strtoll(line.c_str() + at + 4, nullptr, 10);
        }
    }
    return count;
}

struct Cost {
    double idle = 0;
    double active = 0;
    double messages_per_s = 0;  // received while active
    std::int64_t sessions = 0;
};

Cost run(const std::string& kind, int clients, std::int64_t measure_ms) {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    const int port = free_udp_ports(1);
    const int web_port = free_tcp_port();
    const std::string log = temp_path("web-cost-" + kind + ".log");
    const pid_t pid = spawn(
        load_server_args(port, {"--web-port", std::to_string(web_port), "--stats", "1"}), {0}, log);
    if (!wait_for_listening(pid, log)) {
        std::exit(1);
    }
    const std::int64_t settle_ms = 4000;
    const std::int64_t start = mono_ms();
    const std::int64_t active_at = start + settle_ms + measure_ms;
    const std::int64_t end = active_at + 1000 + measure_ms + 500;
    std::vector<int> load_cpus;
    for (int c = 1; c < cores; ++c) {
        load_cpus.push_back(c);
    }
    const pid_t loader =
        spawn({(exe_dir() / "web_cost_bench").string(), "mode=load", "kind=" + kind,
               "clients=" + std::to_string(clients),
               "port=" + std::to_string(kind == "web" ? web_port : port),
               "active_at=" + std::to_string(active_at), "end=" + std::to_string(end)},
              load_cpus);
    Cost cost;
    sleep_ms(settle_ms);
    cost.sessions = last_sessions(log);
    std::int64_t cpu0 = cpu_ms(pid);
    std::int64_t t0 = mono_ms();
    sleep_ms(measure_ms);
    cost.idle = 100.0 * double(cpu_ms(pid) - cpu0) / double(mono_ms() - t0);
    sleep_ms(std::max<std::int64_t>(0, active_at + 1000 - mono_ms()));
    cpu0 = cpu_ms(pid);
    t0 = mono_ms();
    const std::int64_t in0 = messages_in(log);
    sleep_ms(measure_ms);
    cost.active = 100.0 * double(cpu_ms(pid) - cpu0) / double(mono_ms() - t0);
    cost.messages_per_s = double(messages_in(log) - in0) * 1000.0 / double(mono_ms() - t0);
    wait_for(loader);
    stop(pid);
    std::remove(log.c_str());
    std::printf(
        "%-9s %4lld sessions  idle: server CPU %5.1f %% of one core  active (10 calls/s "
        "each, rooms of 6): %5.1f %%, %.0f messages/s in (stats every 1 s)\n",
        kind == "web" ? "WebSocket" : "ENet", static_cast<long long>(cost.sessions), cost.idle,
        cost.active, cost.messages_per_s);
    std::fflush(stdout);
    return cost;
}

}  // namespace

int main(int argc, char** argv) {
    const Args args(argc, argv);
    if (args.str("mode") == "load") {
        return load(args);
    }
    const int clients = static_cast<int>(std::min<std::int64_t>(args.num("clients", 300), 2000));
    const std::int64_t measure = std::min<std::int64_t>(args.num("measure", 10), 60) * 1000;
    const std::string only = args.str("only");
    std::printf("cores=%u, %d clients of each kind, one shard on core 0\n",
                std::thread::hardware_concurrency(), clients);
    Cost enet, web;
    if (only.empty() || only == "enet") {
        enet = run("enet", clients, measure);
    }
    if (only.empty() || only == "web") {
        web = run("web", clients, measure);
    }
    std::printf(
        "\nserver cost of %d clients: idle ENet %.1f %%, WebSocket %.1f %%; active ENet "
        "%.1f %% (%.0f msg/s), WebSocket %.1f %% (%.0f msg/s) of one core\n",
        clients, enet.idle, web.idle, enet.active, enet.messages_per_s, web.active,
        web.messages_per_s);
    return 0;
}
