// Idle cost: 12,000 connected idle clients on fintide-server (4 shards), in 12 load processes.
// Measures the server's CPU time over a window as a percentage of one core, once with ENet's
// own ping interval and timeouts and once with the server's defaults, and how long the server
// takes to notice 1,000 clients vanishing (a load process killed); then with pings every 3 s.
// Prints the figures last.
//
//   idle_bench [clients=12000] [measure=10] [only=enet|defaults|slow] [cores=LIST]
// cores: the cores the bench may use, e.g. 2-12 (default: all): the server's 4 shards on the
// first four, the load processes on the rest.
#include <cstdio>
#include <thread>

#include "bench_cores.h"
#include "load_common.h"

using namespace fintide::bench;

namespace {

struct Result {
    double cpu_percent = 0;
    std::int64_t sessions = 0;
    double notice_s = -1;
};

constexpr std::size_t server_cores = 4;

Result run(const char* label, const std::vector<std::string>& timing, int clients,
           std::int64_t measure_ms, int client_ping_ms, int port, const std::vector<int>& cores) {
    const std::string log = temp_path(std::string("idle-") + label + ".log");
    std::vector<std::string> server = load_server_args(port, {"--threads", "4", "--stats", "1"});
    server.insert(server.end(), timing.begin(), timing.end());
    const std::vector<int> server_cpus(cores.begin(), cores.begin() + server_cores);
    const std::vector<int> load_cpus(cores.begin() + server_cores, cores.end());
    const pid_t server_pid = spawn(server, server_cpus, log);
    if (!wait_for_listening(server_pid, log)) {
        std::exit(1);
    }
    const int per_load = 1000;
    const std::int64_t end = mono_ms() + 60'000;  // a bound; the bench kills them sooner
    std::vector<pid_t> loads;
    for (int first = 0; first < clients; first += per_load) {
        loads.push_back(
            spawn({(exe_dir() / "net_load").string(), "mode=idle", "port=" + std::to_string(port),
                   "clients=" + std::to_string(std::min(per_load, clients - first)), "ports=4",
                   "ping=" + std::to_string(client_ping_ms), "end=" + std::to_string(end),
                   "out=/dev/null"},
                  load_cpus));
        sleep_ms(300);
    }
    // Every client connected and the connects that timed out in the rush dropped again: the
    // count holds at `clients` for 3 s.
    for (int i = 0, steady = 0; i < 60 && steady < 3; ++i) {
        sleep_ms(1000);
        steady = last_sessions(log) == clients ? steady + 1 : 0;
    }
    Result r;
    r.sessions = last_sessions(log);
    const std::int64_t cpu0 = cpu_ms(server_pid);
    const std::int64_t t0 = mono_ms();
    sleep_ms(measure_ms);
    r.cpu_percent = 100.0 * double(cpu_ms(server_pid) - cpu0) / double(mono_ms() - t0);

    // 1,000 clients vanish without a word.
    kill(loads.back(), SIGKILL);
    wait_for(loads.back());
    loads.pop_back();
    const std::int64_t killed = mono_ms();
    const std::int64_t target = r.sessions - per_load;
    while (mono_ms() - killed < 40'000) {
        if (const std::int64_t s = last_sessions(log); s >= 0 && s <= target) {
            r.notice_s = double(mono_ms() - killed) / 1000.0;
            break;
        }
        sleep_ms(100);
    }
    for (pid_t pid : loads) {
        kill(pid, SIGKILL);
        wait_for(pid);
    }
    stop(server_pid);
    std::remove(log.c_str());
    std::printf(
        "%-22s sessions=%lld  server CPU=%5.1f %% of one core  1,000 dropped clients "
        "noticed after %.1f s (stats every 1 s)\n",
        label, static_cast<long long>(r.sessions), r.cpu_percent, r.notice_s);
    std::fflush(stdout);
    sleep_ms(500);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    const Args args(argc, argv);
    const int clients = static_cast<int>(args.num("clients", 12000));
    const std::int64_t measure = args.num("measure", 10) * 1000;
    const int machine_cores = static_cast<int>(std::thread::hardware_concurrency());
    const std::vector<int> cores =
        parse_cores(args.str("cores", "0-" + std::to_string(machine_cores - 1)), machine_cores);
    if (cores.size() <= server_cores) {
        std::printf(
            "idle_bench needs more than %zu cores: cores=%s names %zu of this machine's %d\n",
            server_cores, args.str("cores", "(all)").c_str(), cores.size(), machine_cores);
        return 1;
    }
    const int port = static_cast<int>(args.num("port", free_udp_ports(4)));
    std::printf("cores=%u, %d idle clients on 4 shards\n", std::thread::hardware_concurrency(),
                clients);
    const std::string only = args.str("only", "");
    const auto wanted = [&](const char* name) { return only.empty() || only == name; };
    Result enet, tuned, slow;
    if (wanted("enet")) {
        enet = run("ENet defaults", {"--ping-ms", "500", "--timeout-ms", "30000"}, clients, measure,
                   500, port, cores);
    }
    if (wanted("defaults")) {
        tuned = run("fintide defaults", {}, clients, measure, 0, port, cores);
    }
    if (wanted("slow")) {
        slow = run("pings every 3 s", {"--ping-ms", "3000", "--timeout-ms", "1500"}, clients,
                   measure, 4000, port, cores);
    }
    std::printf(
        "\nidle cost of %d clients: %.1f %% of one core with ENet's pings, %.1f %% with "
        "fintide-server's (a drop noticed in %.1f s), %.1f %% pinging every 3 s (%.1f s)\n",
        clients, enet.cpu_percent, tuned.cpu_percent, tuned.notice_s, slow.cpu_percent,
        slow.notice_s);
    return 0;
}
