// Stored preferences: cached reads and durable writes (each one synced to disk).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/prefs/sqlite_prefs.h"

namespace {

namespace fs = std::filesystem;

// The store lives in a fresh folder under the system's temporary folder (set TMPDIR to
// measure another disk).
class BenchStore {
public:
    BenchStore() {
        std::string name = fs::temp_directory_path() / "fintide-prefs-bench-XXXXXX";
        if (mkdtemp(name.data())) {
            m_dir = name;
            prefs = fintide::SqlitePrefs::open(m_dir / "prefs.sqlite").prefs;
        }
    }
    ~BenchStore() {
        prefs.reset();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    std::unique_ptr<fintide::SqlitePrefs> prefs;

private:
    fs::path m_dir;
};

void BM_PrefsReadCached(benchmark::State& state) {
    BenchStore store;
    if (!store.prefs) {
        state.SkipWithError("cannot open a store");
        return;
    }
    for (int i = 0; i < 20; ++i) {
        store.prefs->set_int("key" + std::to_string(i), i);
    }
    const std::string key = "key7";
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.prefs->get_int(key));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrefsReadCached);

void BM_PrefsDurableWrite(benchmark::State& state) {
    BenchStore store;
    if (!store.prefs) {
        state.SkipWithError("cannot open a store");
        return;
    }
    int value = 0;
    for (auto _ : state) {
        store.prefs->set_int("level", ++value);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrefsDurableWrite)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PrefsDurableWriteString(benchmark::State& state) {
    BenchStore store;
    if (!store.prefs) {
        state.SkipWithError("cannot open a store");
        return;
    }
    const std::string name(static_cast<std::size_t>(state.range(0)), 'n');
    for (auto _ : state) {
        store.prefs->set_string("PlayerName", name);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrefsDurableWriteString)
    ->Arg(16)
    ->Arg(4096)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void BM_PrefsOpen(benchmark::State& state) {
    BenchStore store;
    if (!store.prefs) {
        state.SkipWithError("cannot open a store");
        return;
    }
    for (int i = 0; i < 50; ++i) {
        store.prefs->set_string("key" + std::to_string(i), "value");
    }
    const fs::path path = store.prefs->path();
    store.prefs.reset();
    for (auto _ : state) {
        benchmark::DoNotOptimize(fintide::SqlitePrefs::open(path).prefs);
    }
}
BENCHMARK(BM_PrefsOpen)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
