// Memory per connected client and per idle room: fintide-server's resident set (RSS) before
// and after 6,000 idle clients connect, then after 3,000 more that each create a room of their
// own. Prints the figures last.
//
//   memory_bench [clients=6000] [rooms=3000]
#include <cstdio>
#include <thread>

#include "load_common.h"

using namespace fintide::bench;

namespace {

std::int64_t settle_rss(pid_t pid) {
    sleep_ms(3000);
    return rss_kib(pid);
}

// Connects `count` idle clients (each making a room when `create`), in processes of 1,000.
std::vector<pid_t> connect(int count, bool create, int port, int first, std::int64_t end) {
    std::vector<pid_t> loads;
    for (int done = 0; done < count; done += 1000) {
        loads.push_back(spawn(
            {(exe_dir() / "net_load").string(), "mode=idle", "port=" + std::to_string(port),
             "ports=4", "clients=" + std::to_string(std::min(1000, count - done)),
             "create=" + std::string(create ? "1" : "0"), "first=" + std::to_string(first + done),
             "end=" + std::to_string(end), "out=/dev/null"}));
        sleep_ms(300);
    }
    return loads;
}

}  // namespace

int main(int argc, char** argv) {
    const Args args(argc, argv);
    const int clients = static_cast<int>(args.num("clients", 6000));
    const int rooms = static_cast<int>(args.num("rooms", 3000));
    const int port = static_cast<int>(args.num("port", free_udp_ports(4)));
    const std::vector<std::string> command = load_server_args(port, {"--threads", "4"});
    const std::string log = temp_path("memory-server.log");
    const pid_t server = spawn(command, {}, log);
    if (!wait_for_listening(server, log)) {
        return 1;
    }
    const std::int64_t base = settle_rss(server);
    const std::int64_t end = mono_ms() + 60'000;
    auto loads = connect(clients, false, port, 0, end);
    const std::int64_t with_clients = settle_rss(server);
    auto more = connect(rooms, true, port, clients, end);
    loads.insert(loads.end(), more.begin(), more.end());
    const std::int64_t with_rooms = settle_rss(server);
    for (pid_t pid : loads) {
        kill(pid, SIGKILL);
        wait_for(pid);
    }
    stop(server);
    const double per_client = double(with_clients - base) * 1024.0 / clients;
    // The room makers are clients too: their own share is taken off.
    const double per_room =
        (double(with_rooms - with_clients) * 1024.0 - per_client * rooms) / rooms;
    std::printf(
        "cores=%u, fintide-server --threads 4: RSS %lld KiB idle, %lld KiB with %d clients, "
        "%lld KiB with %d more each in a room of its own\n",
        std::thread::hardware_concurrency(), static_cast<long long>(base),
        static_cast<long long>(with_clients), clients, static_cast<long long>(with_rooms), rooms);
    std::printf(
        "\nmemory: %.0f bytes (%.1f KiB) per connected client, %.0f bytes (%.1f KiB) per "
        "idle room\n",
        per_client, per_client / 1024.0, per_room, per_room / 1024.0);
    return 0;
}
