// Starting fintide-server (and its neighbours) as real processes on loopback, for the
// integration tests that run them.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

}  // namespace fintide::test
