// Time to create a room and to join it, as a player waits for it: one load process creates a
// room, a second player joins it, both leave, 500 times, on fintide-server with 4 shards (so
// some creates are redirected to another shard) and with 1. Prints median and p99 last.
//
//   join_bench [count=500]
#include <algorithm>
#include <cstdio>
#include <thread>

#include "load_common.h"

using namespace fintide::bench;

namespace {

struct Figures {
    double create_p50 = 0, create_p99 = 0, join_p50 = 0, join_p99 = 0;
    std::size_t samples = 0;
};

double quantile(std::vector<double> v, double q) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(q * double(v.size() - 1))];
}

Figures run(int threads, int count, int port) {
    const std::vector<std::string> command =
        load_server_args(port, {"--threads", std::to_string(threads)});
    const std::string log = temp_path("join-server.log");
    const pid_t server = spawn(command, {}, log);
    if (!wait_for_listening(server, log)) {
        std::exit(1);
    }
    const std::string out = temp_path("join-" + std::to_string(threads));
    const pid_t load = spawn({(exe_dir() / "net_load").string(), "mode=join",
                              "port=" + std::to_string(port), "count=" + std::to_string(count),
                              "end=" + std::to_string(mono_ms() + 60'000), "out=" + out});
    wait_for(load);
    stop(server);
    Report r;
    r.read(out);
    std::remove(out.c_str());
    // Samples alternate: create, join.
    std::vector<double> create, join;
    for (std::size_t i = 0; i < r.samples_ms.size(); ++i) {
        (i % 2 == 0 ? create : join).push_back(r.samples_ms[i]);
    }
    Figures f{quantile(create, 0.5), quantile(create, 0.99), quantile(join, 0.5),
              quantile(join, 0.99), create.size()};
    std::printf(
        "--threads %d: %zu creates, median %.2f ms, p99 %.2f ms; %zu joins, median %.2f "
        "ms, p99 %.2f ms\n",
        threads, create.size(), f.create_p50, f.create_p99, join.size(), f.join_p50, f.join_p99);
    std::fflush(stdout);
    sleep_ms(300);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    const Args args(argc, argv);
    const int count = static_cast<int>(args.num("count", 500));
    const int port = static_cast<int>(args.num("port", free_udp_ports(4)));
    std::printf("cores=%u\n", std::thread::hardware_concurrency());
    const Figures one = run(1, count, port);
    const Figures four = run(4, count, port);
    std::printf(
        "\ncreate+join on loopback: 1 shard create %.2f/%.2f ms, join %.2f/%.2f ms; 4 "
        "shards create %.2f/%.2f ms, join %.2f/%.2f ms (median/p99)\n",
        one.create_p50, one.create_p99, one.join_p50, one.join_p99, four.create_p50,
        four.create_p99, four.join_p50, four.join_p99);
    return 0;
}
