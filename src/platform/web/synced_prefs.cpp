#include "platform/web/synced_prefs.h"

#include <emscripten.h>

namespace fintide {

namespace {
// The page's pre-js defines it; it coalesces syncs already under way.
void sync_to_browser_database() {
    EM_ASM({
        if (Module.fintideSyncStore) {
            Module.fintideSyncStore();
        }
    });
}
}  // namespace

SyncedPrefs::SyncedPrefs(std::unique_ptr<Prefs> store) : m_store(std::move(store)) {
    // Opening may have set a corrupt file aside and started a fresh one.
    sync_to_browser_database();
}

bool SyncedPrefs::synced(bool written) {
    if (written) {
        sync_to_browser_database();
    }
    return written;
}

bool SyncedPrefs::set_int(const std::string& key, int value) {
    return synced(m_store->set_int(key, value));
}

bool SyncedPrefs::set_float(const std::string& key, float value) {
    return synced(m_store->set_float(key, value));
}

bool SyncedPrefs::set_string(const std::string& key, const std::string& value) {
    return synced(m_store->set_string(key, value));
}

}  // namespace fintide
