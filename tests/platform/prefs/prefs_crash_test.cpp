// Process-level test: a writer is killed with SIGKILL at random moments, and every write it
// saw return must be in the file afterwards. Timing depends on the machine; the kill moments
// come from a seeded generator.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "platform/prefs/sqlite_prefs.h"
#include "platform/prefs/temp_dir.h"

namespace fintide {
namespace {

namespace fs = std::filesystem;

std::string key_of(int i) {
    return "k" + std::to_string(i);
}

// Types rotate so each kind of row is written under a kill.
void write_entry(Prefs& prefs, int i) {
    switch (i % 3) {
        case 0:
            prefs.set_int(key_of(i), i);
            break;
        case 1:
            prefs.set_float(key_of(i), static_cast<float>(i) * 0.5f);
            break;
        default:
            prefs.set_string(key_of(i), "v" + std::to_string(i));
            break;
    }
}

bool entry_matches(const Prefs& prefs, int i) {
    switch (i % 3) {
        case 0:
            return prefs.get_int(key_of(i)) == i;
        case 1:
            return prefs.get_float(key_of(i)) == static_cast<float>(i) * 0.5f;
        default:
            return prefs.get_string(key_of(i)) == "v" + std::to_string(i);
    }
}

// The child: opens the store and writes from `first` on, reporting each write that returned.
[[noreturn]] void run_writer(const fs::path& path, int first, int report_fd) {
    auto opened = SqlitePrefs::open(path);
    if (!opened.prefs) {
        _exit(3);
    }
    for (int i = first; i < first + 100000; ++i) {
        write_entry(*opened.prefs, i);
        if (::write(report_fd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) {
            _exit(4);
        }
    }
    _exit(0);
}

// Reads one report; false on end of pipe or when the child stays silent for 5 s.
bool read_report(int fd, int& value) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) {
        return false;
    }
    return ::read(fd, &value, sizeof value) == static_cast<ssize_t>(sizeof value);
}

TEST(PrefsCrashIntegration, EveryReturnedWriteSurvivesSigkill) {
    test::TempDir dir;
    const fs::path path = dir / "prefs.sqlite";
    std::mt19937 rng(0x5eed);
    std::uniform_int_distribution<int> writes_before_kill(0, 4);
    std::uniform_int_distribution<int> delay_us(0, 1500);

    constexpr int kKills = 250;
    // Only a guard for very slow disks; the count is the real bound.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    int next = 0;  // the first key the next writer writes
    int kills = 0;
    int caught_between = 0;  // kills inside a write whose data had already reached the file
    for (; kills < kKills && std::chrono::steady_clock::now() < deadline; ++kills) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const int wait_for = writes_before_kill(rng);
        const int delay = delay_us(rng);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            run_writer(path, next, fds[1]);
        }
        ::close(fds[1]);

        int last = next - 1;
        for (int seen = 0, value = 0; seen < wait_for && read_report(fds[0], value); ++seen) {
            last = value;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended on its own, status " << status;
        for (int value = 0; read_report(fds[0], value);) {
            last = value;
        }
        ::close(fds[0]);

        // Opening runs the integrity check; a failing file would have been set aside.
        auto opened = SqlitePrefs::open(path);
        ASSERT_TRUE(opened.prefs) << opened.error;
        ASSERT_FALSE(opened.set_aside) << "after kill " << kills;
        for (int i = 0; i <= last; ++i) {
            ASSERT_TRUE(entry_matches(*opened.prefs, i))
                << "write " << i << " returned but was lost at kill " << kills;
        }
        caught_between += opened.prefs->has_key(key_of(last + 1)) ? 1 : 0;
        next = last + 1;
    }
    EXPECT_GT(next, kills) << "the writers barely wrote anything";
    std::printf(
        "%d kills, %d writes confirmed, %d kills inside a write after its data was in the file\n",
        kills, next, caught_between);
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().string().find(".corrupt-"), std::string::npos);
    }
}

}  // namespace
}  // namespace fintide
