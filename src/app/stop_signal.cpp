/*
 * Turns SIGINT and SIGTERM into an atomic flag that the handler sets and stop_signalled() reads;
 * nothing clears it.
 */
#include "app/stop_signal.h"

#include <atomic>
#include <csignal>

namespace fintide {

namespace {
std::atomic<bool> g_stop{false};

extern "C" void on_stop_signal(int) {
    g_stop = true;
}
}  // namespace

void catch_stop_signals() {
    std::signal(SIGINT, on_stop_signal);
    std::signal(SIGTERM, on_stop_signal);
}

bool stop_signalled() {
    return g_stop;
}

}  // namespace fintide
