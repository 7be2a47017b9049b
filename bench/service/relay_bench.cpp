// Relay capacity: rooms of 6 players, each writing a 60-byte stream 10 times a second that the
// server forwards to the other 5, over ENet on 127.0.0.1 with the players in separate load
// processes. In one run: the bare relay (the ceiling), fintide-server sending each message at
// once, fintide-server batching at 20 send ticks a second, each on one core; then batched
// shards on 4 cores towards 2,000 rooms. Prints a line per step and the figures last.
//
//   relay_bench [measure=5] [rooms=400,600,800,1000] [batched=600,900,1200,1500]
//               [sharded=1000,1500,2000] [only=bare,immediate,batched,sharded (any of them)]
//               [server_core=C] [cores=LIST] [netns=rps] [threads=one|each]
// cores: the cores the bench may use, e.g. 2-12 or 0,2,4-8 (default: all of them).
// server_core: the first of the server's cores, one of `cores` (default: the first of them);
// the load processes get the others. On a shared machine, one that others keep less busy.
// netns=rps: the whole run in a network namespace of its own whose loopback device hands each
// datagram's receive path to the load cores (Receive Packet Steering), as a network card
// would: the server's core then pays for its own sends and reads, not for its clients'
// receives. Needs root.
// threads: past one ENet host's peers (600 rooms) a core's server runs a shard per host, all
// on one thread (one, the default, as the bare relay services its hosts) or each on its own
// (each: how fintide-server ran them before it could share a thread; for older builds).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

#include "bench_cores.h"
#include "load_common.h"

using namespace fintide::bench;

namespace {

constexpr int rooms_per_load = 100;  // 600 players per load process
constexpr int rooms_per_host = 600;  // the bare relay's, within ENet's 4,095 peers a host
constexpr int sharded_cores = 4;
constexpr int load_cores_min = 2;

struct Step {
    std::string kind;
    int rooms = 0;
    double p50 = 0, p99 = 0, delivered = 0;
    std::int64_t in_room = 0;
    double server_wait = 0;  // share of the window its threads waited for a core, summed
};

// Past this, a step's latencies tell of the wait as much as of the relay.
constexpr double starved_wait = 0.10;

std::vector<int> parse_list(const std::string& text) {
    std::vector<int> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto comma = text.find(',', pos);
        out.push_back(std::atoi(text.substr(pos, comma - pos).c_str()));
        pos = comma == std::string::npos ? text.size() : comma + 1;
    }
    return out;
}

std::vector<std::string> parse_names(const std::string& text) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto comma = text.find(',', pos);
        out.push_back(text.substr(pos, comma - pos));
        pos = comma == std::string::npos ? text.size() : comma + 1;
    }
    return out;
}

// The cores a run may use: the server's, from `server_core` on in the bench's list, and the
// load processes' (the rest of the list).
struct Cores {
    std::vector<int> all;
    std::size_t server_first = 0;
    std::vector<int> server(int count) const {
        const std::size_t first = std::min(server_first, all.size() - std::size_t(count));
        return {all.begin() + long(first), all.begin() + long(first) + count};
    }
    std::vector<int> load(int server_count) const {
        const std::vector<int> taken = server(server_count);
        std::vector<int> out;
        for (int c : all) {
            if (std::find(taken.begin(), taken.end(), c) == taken.end()) {
                out.push_back(c);
            }
        }
        return out;
    }
};

Step run(const std::string& kind, int rooms, int server_cores, const Cores& cores,
         std::int64_t measure_ms, int port, bool thread_per_shard) {
    const std::vector<int> server_cpus = cores.server(server_cores);
    const std::vector<int> load_cpus = cores.load(server_cores);
    std::vector<std::string> server;
    const int shards = kind == "sharded"
                           ? server_cores
                           : std::max(1, (rooms + rooms_per_host - 1) / rooms_per_host);
    if (kind == "bare") {
        server = {(exe_dir() / "bare_relay").string(), "port=" + std::to_string(port),
                  "hosts=" + std::to_string((rooms + rooms_per_host - 1) / rooms_per_host)};
    } else {
        // One host holds 4,095 peers: a single core gets as many shards as the rooms need.
        server = load_server_args(
            port, {"--send-rate", kind == "immediate" ? "0" : "20", "--max-rate", "1000"});
        const std::string n = std::to_string(shards);
        if (kind == "sharded" || thread_per_shard) {
            server.insert(server.end(), {"--threads", n});  // a thread each; any build
        } else {
            server.insert(server.end(), {"--shards", n, "--threads", "1"});
        }
        if (const char* extra = std::getenv("FINTIDE_BENCH_SERVER_ARGS")) {
            std::istringstream words(extra);
            for (std::string w; words >> w;) {
                server.push_back(w);
            }
        }
    }
    const std::string log = temp_path(kind + "-server.log");
    const pid_t server_pid = spawn(server, server_cpus, log);
    if (!wait_for_listening(server_pid, log)) {
        std::exit(1);
    }

    const std::int64_t now = mono_ms();
    const std::int64_t start = now + 2000 + rooms * 2;  // connect, hello, create, join, spawn
    const std::int64_t from = start + 2000;             // warm-up
    const std::int64_t until = from + measure_ms;
    const std::int64_t end = until + 1000;  // what comes later than this is lost
    std::vector<pid_t> loads;
    std::vector<std::string> outs;
    for (int first = 0; first < rooms; first += rooms_per_load) {
        const int n = std::min(rooms_per_load, rooms - first);
        outs.push_back(temp_path(kind + "-" + std::to_string(first)));
        loads.push_back(spawn(
            {(exe_dir() / "net_load").string(),
             "mode=" + std::string(kind == "bare" ? "bare" : "fintide"),
             "port=" + std::to_string(kind == "bare" ? port + first / rooms_per_host : port),
             "rooms=" + std::to_string(n), "first=" + std::to_string(first),
             "start=" + std::to_string(start), "from=" + std::to_string(from),
             "until=" + std::to_string(until), "end=" + std::to_string(end), "out=" + outs.back()},
            load_cpus));
    }
    // The server's CPU over the measured window: what the relaying costs, less swayed by the
    // machine's other load than the latencies.
    sleep_ms(std::max<std::int64_t>(0, from - mono_ms()));
    // Its wait for a core beside it: CPU below 100 % with a long wait is a server starved by
    // others' work on its core (or by its sibling shards), not one that has time to spare.
    // The load processes' wait likewise, on average: a reader that waits for a core delays
    // what it reads.
    const auto loads_wait_ms = [&] {
        std::int64_t sum = 0;
        for (pid_t load : loads) {
            sum += run_wait_ms(load);
        }
        return sum;
    };
    const std::int64_t cpu0 = cpu_ms(server_pid);
    const std::int64_t wait0 = run_wait_ms(server_pid);
    const std::int64_t loads_wait0 = loads_wait_ms();
    const std::int64_t t0 = mono_ms();
    sleep_ms(std::max<std::int64_t>(0, until - mono_ms()));
    const double window = double(std::max<std::int64_t>(mono_ms() - t0, 1));
    const double cpu_percent = 100.0 * double(cpu_ms(server_pid) - cpu0) / window;
    const double wait_percent = 100.0 * double(run_wait_ms(server_pid) - wait0) / window;
    const double load_wait_percent =
        100.0 * double(loads_wait_ms() - loads_wait0) / window / double(loads.size());
    Report total;
    for (std::size_t i = 0; i < loads.size(); ++i) {
        wait_for(loads[i]);
        Report r;
        r.read(outs[i]);
        total.merge(r);
        std::remove(outs[i].c_str());
    }
    stop(server_pid);
    std::remove(log.c_str());

    Step step;
    step.kind = kind;
    step.rooms = rooms;
    step.p50 = total.latency.quantile_ms(0.50);
    step.p99 = total.latency.quantile_ms(0.99);
    const double expected = static_cast<double>(total.counters["sent"]) * 5.0;
    step.delivered = expected > 0 ? static_cast<double>(total.counters["received"]) / expected : 0;
    step.in_room = total.counters["in_room"];
    step.server_wait = wait_percent / 100.0;
    std::printf(
        "%-9s rooms=%5d players in room=%6lld  p50=%7.2f ms  p99=%7.2f ms  delivered=%5.1f%%  "
        "server CPU=%5.1f %% (waited %5.1f %%, loads %4.1f %%)\n",
        kind.c_str(), rooms, static_cast<long long>(step.in_room), step.p50, step.p99,
        step.delivered * 100.0, cpu_percent, wait_percent, load_wait_percent);
    if (std::getenv("FINTIDE_BENCH_VERBOSE")) {
        std::printf("    p90=%.2f p95=%.2f p99.9=%.2f ms\n", total.latency.quantile_ms(0.90),
                    total.latency.quantile_ms(0.95), total.latency.quantile_ms(0.999));
        for (const auto& [k, v] : total.counters) {
            std::printf("    %s=%lld\n", k.c_str(), static_cast<long long>(v));
        }
    }
    std::fflush(stdout);
    sleep_ms(500);  // the kernel lets the ports go
    return step;
}

// The most rooms of a sweep that stayed under `p99_limit` with 99 % delivered.
int capacity(const std::vector<Step>& steps, double p99_limit) {
    int best = 0;
    for (const Step& s : steps) {
        if (s.p99 < p99_limit && s.delivered >= 0.99 && s.in_room >= s.rooms * 6) {
            best = std::max(best, s.rooms);
        }
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const Args args(argc, argv);
    const std::int64_t measure = args.num("measure", 5) * 1000;
    const int machine_cores = static_cast<int>(std::thread::hardware_concurrency());
    Cores cores;
    cores.all =
        parse_cores(args.str("cores", "0-" + std::to_string(machine_cores - 1)), machine_cores);
    const long server_core = args.num("server_core", cores.all.front());
    const auto server_at = std::find(cores.all.begin(), cores.all.end(), server_core);
    if (server_at == cores.all.end()) {
        std::printf("relay_bench: server_core=%ld is not one of cores=%s\n", server_core,
                    args.str("cores", "(all)").c_str());
        return 1;
    }
    cores.server_first = std::size_t(server_at - cores.all.begin());
    const std::vector<std::string> only = parse_names(args.str("only"));
    const auto wanted = [&](const char* kind) {
        return only.empty() || std::find(only.begin(), only.end(), kind) != only.end();
    };
    const int cores_min = (wanted("sharded") ? sharded_cores : 1) + load_cores_min;
    if (cores.all.size() < std::size_t(cores_min)) {
        std::printf(
            "relay_bench needs %d cores for these steps: cores=%s names %zu of this "
            "machine's %d\n",
            cores_min, args.str("cores", "(all)").c_str(), cores.all.size(), machine_cores);
        return 1;
    }
    const std::string threads = args.str("threads", "one");
    if (threads != "one" && threads != "each") {
        std::printf("relay_bench: threads=%s: one or each\n", threads.c_str());
        return 1;
    }
    const bool thread_per_shard = threads == "each";
    const std::string netns = args.str("netns");
    if (!netns.empty()) {
        std::string error;
        if (netns != "rps") {
            std::printf("relay_bench: netns=%s: the one kind is netns=rps\n", netns.c_str());
            return 1;
        }
        // Off every core a server of this run uses.
        if (!enter_rps_namespace(cores.load(wanted("sharded") ? sharded_cores : 1), error)) {
            std::printf("relay_bench: netns=rps: %s\n", error.c_str());
            return 1;
        }
    }
    // A free port unless one is asked for: a second run at the same time would otherwise
    // feed the first one's server, and count its deliveries twice.
    const int port = static_cast<int>(args.num("port", free_udp_ports(8)));
    if (port == 0) {
        std::printf("relay_bench: no free UDP ports on 127.0.0.1\n");
        return 1;
    }
    std::printf("cores=%zu (server from core %d), load processes of %d rooms on the others; %s\n",
                cores.all.size(), cores.all[cores.server_first], rooms_per_load,
                netns.empty() ? "the machine's loopback"
                              : "own namespace, loopback receives steered to the load cores");
    std::vector<Step> bare, immediate, batched, sharded;
    for (int rooms : parse_list(args.str("rooms", "400,600,800,1000"))) {
        if (wanted("bare")) {
            bare.push_back(run("bare", rooms, 1, cores, measure, port, thread_per_shard));
        }
        if (wanted("immediate")) {
            immediate.push_back(run("immediate", rooms, 1, cores, measure, port, thread_per_shard));
        }
    }
    if (wanted("batched")) {
        for (int rooms : parse_list(args.str("batched", "600,900,1200,1500"))) {
            batched.push_back(run("batched", rooms, 1, cores, measure, port, thread_per_shard));
        }
    }
    if (wanted("sharded")) {
        for (int rooms : parse_list(args.str("sharded", "1000,1500,2000"))) {
            sharded.push_back(
                run("sharded", rooms, sharded_cores, cores, measure, port, thread_per_shard));
        }
    }
    int starved = 0;
    for (const auto* steps : {&bare, &immediate, &batched, &sharded}) {
        for (const Step& s : *steps) {
            starved += s.server_wait > starved_wait ? 1 : 0;
        }
    }
    if (starved > 0) {
        std::printf(
            "\n%d steps had the server's threads wait for a core over %.0f %% of the "
            "window (other work on its cores, or shards sharing one): their latencies "
            "tell of that as much as of the relay\n",
            starved, starved_wait * 100.0);
    }
    const int bare_rooms = capacity(bare, 5.0);
    const int immediate_rooms = capacity(immediate, 5.0);
    const int batched_rooms = capacity(batched, 60.0);
    const int sharded_rooms = capacity(sharded, 60.0);
    std::printf(
        "\nrooms held on one core: bare relay %d (p99 < 5 ms), fintide at once %d (p99 < 5 ms), "
        "fintide batched 20/s %d (p99 < 60 ms)\n",
        bare_rooms, immediate_rooms, batched_rooms);
    if (!sharded.empty()) {
        std::printf("rooms held on 4 cores, batched: %d (p99 < 60 ms)\n", sharded_rooms);
    }
    if (bare_rooms > 0) {
        std::printf("ratio at once / bare = %.2f, batched / bare = %.2f\n",
                    double(immediate_rooms) / bare_rooms, double(batched_rooms) / bare_rooms);
    }
    return 0;
}
