#pragma once
// Where a service benchmark runs: the cores it may use, and optionally a network namespace of
// its own whose loopback device hands each datagram's receive path to other cores. Bench code
// only; the namespace is the benchmark's, the machine's own loopback device is never touched.

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace fintide::bench {

// "2-12", "0,2,4-6": the cores named, in order, without repeats; empty when the text is not
// such a list or names a core outside 0..`cores`-1.
inline std::vector<int> parse_cores(const std::string& text, int cores) {
    std::vector<int> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto comma = text.find(',', pos);
        const std::string item =
            text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        pos = comma == std::string::npos ? text.size() : comma + 1;
        char* end = nullptr;
        const long from = std::strtol(item.c_str(), &end, 10);
        long to = from;
        if (end == item.c_str()) {
            return {};
        }
        if (*end == '-') {
            const char* rest = end + 1;
            to = std::strtol(rest, &end, 10);
            if (end == rest) {
                return {};
            }
        }
        if (*end != '\0' || from < 0 || to < from || to >= cores) {
            return {};
        }
        for (long c = from; c <= to; ++c) {
            if (std::find(out.begin(), out.end(), static_cast<int>(c)) == out.end()) {
                out.push_back(static_cast<int>(c));
            }
        }
    }
    return out;
}

// The kernel's CPU mask text for `cpus`: 32-bit hex groups, the highest first, comma-separated.
inline std::string cpu_mask_text(const std::vector<int>& cpus) {
    int highest = 0;
    for (int c : cpus) {
        highest = std::max(highest, c);
    }
    std::vector<std::uint32_t> groups(static_cast<std::size_t>(highest / 32 + 1), 0);
    for (int c : cpus) {
        groups[static_cast<std::size_t>(c / 32)] |= std::uint32_t{1} << (c % 32);
    }
    std::string out;
    for (std::size_t i = groups.size(); i > 0; --i) {
        char part[16];
        std::snprintf(part, sizeof part, i == groups.size() ? "%x" : ",%08x", groups[i - 1]);
        out += part;
    }
    return out;
}

// Moves this process (and all it starts after) into a network namespace of its own with its
// loopback device up, and Receive Packet Steering spreading that device's receive path over
// `rps_cpus`. On loopback the sender's system call otherwise runs the receiver's whole receive
// path too (IP, UDP, queueing, the wake-up) on the sender's core; a server behind a network
// card does not pay for its clients' receives, nor the card's interrupt for its own. Needs
// root (or CAP_SYS_ADMIN); single-threaded callers only. False, with `error` set, on failure.
inline bool enter_rps_namespace(const std::vector<int>& rps_cpus, std::string& error) {
    const auto fail = [&](const char* what) {
        error = std::string(what) + ": " + std::strerror(errno);
        return false;
    };
    if (::unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) {
        return fail("unshare(network and mount namespaces)");
    }
    // The fresh sysfs, which shows this namespace's devices, must not show outside it.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return fail("making the mounts private");
    }
    if (::mount("sysfs", "/sys", "sysfs", 0, nullptr) != 0) {
        return fail("mounting sysfs");
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) {
        return fail("socket");
    }
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    const bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0 &&
                    (request.ifr_flags |= IFF_UP, ::ioctl(fd, SIOCSIFFLAGS, &request) == 0);
    ::close(fd);
    if (!up) {
        return fail("bringing the namespace's loopback device up");
    }
    std::ofstream mask("/sys/class/net/lo/queues/rx-0/rps_cpus");
    mask << cpu_mask_text(rps_cpus) << std::flush;
    if (!mask) {
        return fail("writing the loopback device's rps_cpus");
    }
    return true;
}

}  // namespace fintide::bench
