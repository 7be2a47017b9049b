// Starting fintide-server (and its neighbours) as real processes on loopback, for the
// integration tests that run them.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/server_args.h"

extern char** environ;

namespace fintide::test {

// FINTIDE_SERVER, else the build tree's own binary seen from where ctest runs.
inline std::string server_binary() {
    if (const char* env = std::getenv("FINTIDE_SERVER")) {
        return env;
    }
    for (const char* path :
         {"src/fintide-server", "../src/fintide-server", "build/src/fintide-server"}) {
        if (std::filesystem::exists(path)) {
            return path;
        }
    }
    return {};
}

// Whether `port` on loopback can be bound right now (UDP by default).
inline bool port_is_free(std::uint16_t port, int type = SOCK_DGRAM) {
    const int fd = ::socket(AF_INET, type, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return bound;
}

// A port free on loopback right now, UDP by default.
inline std::uint16_t free_port(int type = SOCK_DGRAM) {
    const int fd = ::socket(AF_INET, type, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// The first of `count` consecutive loopback ports free right now, for a server of `count`
// shards: shard i listens on the first + i, so a free first port alone is not enough.
inline std::uint16_t free_ports(int count, int type = SOCK_DGRAM) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        const std::uint16_t first = free_port(type);
        bool all = first != 0 && first + count - 1 <= 65535;
        for (int i = 1; all && i < count; ++i) {
            all = port_is_free(static_cast<std::uint16_t>(first + i), type);
        }
        if (all) {
            return first;
        }
    }
    return 0;
}

// The process's id, or -1 when it could not be started.
inline pid_t start(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    return pid;
}

// The process's exit status once it ends; -1 when a signal ended it.
inline int wait_exit(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Sends the signal and waits for the end, as wait_exit; a process not started is left alone.
inline int stop(pid_t& pid, int signal = SIGTERM) {
    if (pid <= 0) {
        return -1;
    }
    ::kill(pid, signal);
    const int status = wait_exit(pid);
    pid = -1;
    return status;
}

inline std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Asks `ready` every `every_ms` until it holds (true) or `limit_ms` pass (false): a loaded
// machine may take a while to start a process or answer.
inline bool wait_until(const std::function<bool()>& ready, std::int64_t limit_ms = 5000,
                       std::int64_t every_ms = 20) {
    for (const auto end = now_ms() + limit_ms; now_ms() < end;) {
        if (ready()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(every_ms));
    }
    return false;
}

}  // namespace fintide::test
