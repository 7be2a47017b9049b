#pragma once

#include <memory>

#include "platform/prefs/prefs.h"

namespace fintide {

// The browser keeps the store's file in memory; the page copies its data folder to the
// browser's database (IndexedDB) at start and after every write through this layer, and when
// the tab is hidden or closed. A write is kept once that copy is done, a moment after it
// returns: as durable as a page can make it.
class SyncedPrefs final : public Prefs {
public:
    explicit SyncedPrefs(std::unique_ptr<Prefs> store);

    int get_int(const std::string& key) const override { return m_store->get_int(key); }
    float get_float(const std::string& key) const override { return m_store->get_float(key); }
    std::string get_string(const std::string& key) const override {
        return m_store->get_string(key);
    }
    bool has_key(const std::string& key) const override { return m_store->has_key(key); }

    bool set_int(const std::string& key, int value) override;
    bool set_float(const std::string& key, float value) override;
    bool set_string(const std::string& key, const std::string& value) override;

private:
    bool synced(bool written);
    std::unique_ptr<Prefs> m_store;
};

}  // namespace fintide
