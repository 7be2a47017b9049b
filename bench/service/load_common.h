#pragma once
// Shared by the service benchmarks and their load programs: clocks, process control, result
// files and latency histograms. Bench code only; everything runs on 127.0.0.1.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/server_args.h"

namespace fintide::bench {

using test::server_args;

// CLOCK_MONOTONIC is one clock for every process of the machine, so a sender's stamp and a
// receiver's reading compare across the load processes.
inline std::int64_t mono_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}
inline std::int64_t mono_ms() {
    return mono_ns() / 1'000'000;
}
inline void sleep_ms(std::int64_t ms) {
    if (ms > 0) {
        usleep(static_cast<useconds_t>(ms * 1000));
    }
}

// key=value arguments.
struct Args {
    std::map<std::string, std::string> values;
    Args(int argc, char** argv) {
        for (int i = 1; i < argc; ++i) {
            std::string a = argv[i];
            const auto eq = a.find('=');
            if (eq != std::string::npos) {
                values[a.substr(0, eq)] = a.substr(eq + 1);
            }
        }
    }
    std::string str(const std::string& k, const std::string& fallback = "") const {
        auto it = values.find(k);
        return it == values.end() ? fallback : it->second;
    }
    std::int64_t num(const std::string& k, std::int64_t fallback = 0) const {
        auto it = values.find(k);
        return it == values.end() ? fallback : std::strtoll(it->second.c_str(), nullptr, 10);
    }
};

// Latency histogram in 50 µs buckets up to 2 s; later ones land in the last bucket.
struct Histogram {
    static constexpr std::int64_t bucket_ns = 50'000;
    static constexpr std::size_t buckets = 40'000;
    std::vector<std::uint64_t> counts = std::vector<std::uint64_t>(buckets, 0);
    std::uint64_t total = 0;
    void add(std::int64_t ns) {
        const auto b = static_cast<std::size_t>(std::max<std::int64_t>(ns, 0) / bucket_ns);
        ++counts[std::min(b, buckets - 1)];
        ++total;
    }
    void merge(const Histogram& other) {
        for (std::size_t i = 0; i < buckets; ++i) {
            counts[i] += other.counts[i];
        }
        total += other.total;
    }
    // The upper edge of the bucket holding the q-quantile, in ms.
    double quantile_ms(double q) const {
        if (total == 0) {
            return 0.0;
        }
        const auto want = static_cast<std::uint64_t>(q * static_cast<double>(total - 1)) + 1;
        std::uint64_t seen = 0;
        for (std::size_t i = 0; i < buckets; ++i) {
            seen += counts[i];
            if (seen >= want) {
                return static_cast<double>((i + 1) * bucket_ns) / 1e6;
            }
        }
        return static_cast<double>(buckets * bucket_ns) / 1e6;
    }
};

// What one load process reports: counters by name and a histogram.
struct Report {
    std::map<std::string, std::int64_t> counters;
    Histogram latency;
    std::vector<double> samples_ms;  // for the join bench: every latency, in order

    void write(const std::string& path) const {
        std::ofstream out(path);
        for (const auto& [k, v] : counters) {
            out << "C " << k << ' ' << v << '\n';
        }
        for (std::size_t i = 0; i < Histogram::buckets; ++i) {
            if (latency.counts[i] != 0) {
                out << "H " << i << ' ' << latency.counts[i] << '\n';
            }
        }
        for (double s : samples_ms) {
            out << "S " << s << '\n';
        }
    }
    bool read(const std::string& path) {
        std::ifstream in(path);
        if (!in) {
            return false;
        }
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream ls(line);
            std::string tag;
            ls >> tag;
            if (tag == "C") {
                std::string k;
                std::int64_t v = 0;
                ls >> k >> v;
                counters[k] += v;
            } else if (tag == "H") {
                std::size_t i = 0;
                std::uint64_t n = 0;
                ls >> i >> n;
                if (i < Histogram::buckets) {
                    latency.counts[i] += n;
                    latency.total += n;
                }
            } else if (tag == "S") {
                double s = 0;
                ls >> s;
                samples_ms.push_back(s);
            }
        }
        return true;
    }
    void merge(const Report& other) {
        for (const auto& [k, v] : other.counters) {
            counters[k] += v;
        }
        latency.merge(other.latency);
        samples_ms.insert(samples_ms.end(), other.samples_ms.begin(), other.samples_ms.end());
    }
};

// The folder of this program: the load program and the bare relay sit beside it, the server
// two folders up in src/.
inline std::filesystem::path exe_dir() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}
inline std::string server_binary() {
    if (const char* env = std::getenv("FINTIDE_SERVER")) {
        return env;
    }
    return (exe_dir() / ".." / ".." / "src" / "fintide-server").lexically_normal().string();
}

// Starts `args` pinned to `cpus` (empty: anywhere); its stderr goes to `log` (empty: nowhere).
inline pid_t spawn(const std::vector<std::string>& args, const std::vector<int>& cpus = {},
                   const std::string& log = {}) {
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    if (!cpus.empty()) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int c : cpus) {
            CPU_SET(c, &set);
        }
        sched_setaffinity(0, sizeof set, &set);
    }
    if (std::FILE* f = std::freopen(log.empty() ? "/dev/null" : log.c_str(), "w", stderr)) {
        (void)f;
    }
    std::vector<char*> argv;
    for (const auto& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

inline int wait_for(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline void stop(pid_t pid) {
    kill(pid, SIGTERM);
    wait_for(pid);
}

// Resident set of a process, in KiB, from /proc.
inline std::int64_t rss_kib(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            std::int64_t kib = 0;
            in >> kib;
            return kib;
        }
        in.ignore(1 << 12, '\n');
    }
    return 0;
}

// User plus system CPU time of a process (all its threads), in ms.
inline std::int64_t cpu_ms(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = content.rfind(')');
    if (close == std::string::npos) {
        return 0;
    }
    std::istringstream fields(content.substr(close + 2));
    std::string f;
    std::int64_t utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) {
            utime = std::strtoll(f.c_str(), nullptr, 10);
        } else if (i == 15) {
            stime = std::strtoll(f.c_str(), nullptr, 10);
        }
    }
    return (utime + stime) * 1000 / sysconf(_SC_CLK_TCK);
}

// Time the threads of a process spent ready to run but waiting for a core (the kernel's run
// delay), in ms: a server starved by other work on its core shows it here, not in its CPU time.
inline std::int64_t run_wait_ms(pid_t pid) {
    std::int64_t ns = 0;
    std::error_code error;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream in(task.path() / "schedstat");
        std::int64_t on_cpu = 0, waited = 0;
        if (in >> on_cpu >> waited) {
            ns += waited;
        }
    }
    return ns / 1'000'000;
}

// The `sessions=` figure of the last statistics line fintide-server wrote to `log`; -1: none.
inline std::int64_t last_sessions(const std::string& log) {
    std::ifstream in(log);
    std::string line;
    std::int64_t sessions = -1;
    while (std::getline(in, line)) {
        const auto at = line.find(" sessions=");
        if (at != std::string::npos) {
            sessions = std::strtoll(line.c_str() + at + 10, nullptr, 10);
        }
    }
    return sessions;
}

inline std::string temp_path(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("fintide-bench-" + std::to_string(getpid()) + "-" + name))
        .string();
}

// `count` consecutive UDP ports free on 127.0.0.1 now (a second run of a bench, or anything
// else on the machine, holds others); 0 when none were found.
inline int free_udp_ports(int count) {
    std::mt19937 random(static_cast<unsigned>(mono_ns() ^ getpid()));
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int base = 20000 + static_cast<int>(random() % 40000);
        bool all_free = true;
        for (int i = 0; i < count && all_free; ++i) {
            const int fd = socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<std::uint16_t>(base + i));
            a.sin_addr.s_addr = htonl(INADDR_ANY);
            all_free = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            close(fd);
        }
        if (all_free) {
            return base;
        }
    }
    return 0;
}

// Waits until the fintide-server started as `pid` says it listens in `log`, for up to
// `timeout_ms`; false (with the reason on stderr) when it exited or stayed silent.
inline bool wait_for_listening(pid_t pid, const std::string& log, std::int64_t timeout_ms = 5000) {
    const std::int64_t deadline = mono_ms() + timeout_ms;
    while (mono_ms() < deadline) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            std::fprintf(stderr, "the server exited at start-up; its log: %s\n", log.c_str());
            return false;
        }
        std::ifstream in(log);
        std::string line;
        while (std::getline(in, line)) {
            if (line.find("listening on") != std::string::npos) {
                return true;
            }
        }
        sleep_ms(20);
    }
    std::fprintf(stderr, "the server did not start within %lld ms; its log: %s\n",
                 static_cast<long long>(timeout_ms), log.c_str());
    return false;
}

// The load programs run every player from 127.0.0.1: a server under load lifts its limits
// per address (connections, datagrams, connects, rooms, buffered bytes), which such a crowd
// would exceed at once.
inline std::vector<std::string> one_address_load_args() {
    return {"--max-per-address",          "0",         "--address-rate",          "0",
            "--address-connects",         "0",         "--max-rooms-per-address", "1000000",
            "--max-address-buffer-bytes", "1073741824"};
}

// fintide-server at `port` with `extra`, its limits per address lifted for a load program's
// crowd.
inline std::vector<std::string> load_server_args(int port,
                                                 std::initializer_list<std::string> extra = {}) {
    std::vector<std::string> args = server_args(server_binary(), port, extra);
    const auto lifted = one_address_load_args();
    args.insert(args.end(), lifted.begin(), lifted.end());
    return args;
}

}  // namespace fintide::bench
