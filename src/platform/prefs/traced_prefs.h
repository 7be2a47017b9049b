#pragma once

#include <memory>

#include "platform/core/trace.h"
#include "platform/prefs/prefs.h"

namespace fintide {

// Stored preferences that pass every write to the real store and report in the trace the
// ones that it stored: a trace line is a value on disk.
class TracedPrefs final : public Prefs {
public:
    TracedPrefs(std::unique_ptr<Prefs> store, Trace& trace)
        : m_store(std::move(store)), m_trace(trace) {}

    int get_int(const std::string& key) const override { return m_store->get_int(key); }
    float get_float(const std::string& key) const override { return m_store->get_float(key); }
    std::string get_string(const std::string& key) const override {
        return m_store->get_string(key);
    }
    bool has_key(const std::string& key) const override { return m_store->has_key(key); }

    bool set_int(const std::string& key, int value) override {
        if (!m_store->set_int(key, value)) {
            return false;
        }
        m_trace.emit("pref", {{"key", key}, {"type", "int"}, {"value", value}});
        return true;
    }
    bool set_float(const std::string& key, float value) override {
        if (!m_store->set_float(key, value)) {
            return false;
        }
        m_trace.emit("pref", {{"key", key}, {"type", "float"}, {"value", value}});
        return true;
    }
    bool set_string(const std::string& key, const std::string& value) override {
        if (!m_store->set_string(key, value)) {
            return false;
        }
        m_trace.emit("pref", {{"key", key}, {"type", "string"}, {"value", value}});
        return true;
    }

private:
    std::unique_ptr<Prefs> m_store;
    Trace& m_trace;
};

}  // namespace fintide
