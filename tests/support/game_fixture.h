#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game_engine.h"
#include "platform/core/engine.h"

namespace fintide {
class Prefs;
class zralok;
}  // namespace fintide

namespace fintide::test {

// Added beside the shark, it records every "Damage" the shark receives: its game time and
// amount.
class DamageLog : public Behaviour {
public:
    struct Hit {
        double time;
        int amount;
    };
    std::vector<Hit> hits;
    void operations(OperationTable& table) override { table.add("Damage", &DamageLog::Damage); }
    void Damage(int amount) { hits.push_back({engine().game_time(), amount}); }
};

// The built game program: $FINTIDE_GAME, else src/fintide under the build folder, from there or
// from the repository's root; empty when it is not built.
std::string game_binary();

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// The bare game engine on the headless services, preferences in memory, data in `dir`:
// for tests that build scenes themselves (fails the test when it cannot be made).
std::unique_ptr<Engine> game_engine(const ScratchDir& dir);

using StoredInts = std::map<std::string, int>;

struct GameSetup {
    StoredInts prefs;                // stored before anything runs, untraced
    std::filesystem::path data_dir;  // empty: the current folder
    std::uint64_t seed = 1;
    Settings settings = default_settings();
};

// The whole game on the headless services with preferences in memory, a scene loaded the
// way the runner does it, and every trace line kept for the test to look at.
class GameFixture {
public:
    explicit GameFixture(GameSetup setup = {});
    // Only stored preferences set up front.
    explicit GameFixture(StoredInts stored);
    ~GameFixture();

    Engine& engine() { return *m_engine; }
    Prefs& prefs();

    // Loads `scene` now. A map is entered as the menu would enter it: "single" = 1 stored,
    // unless the setup stored "single" itself.
    void load(const std::string& scene);
    // The shark of the loaded map (fails the test when there is none).
    zralok& shark();

    // Frames of 0.02 s of real time.
    void step(int frames = 1);
    void run_for(double seconds) { step(static_cast<int>(seconds / kDt + 0.5)); }
    // Runs frames until `done` holds or `max_frames` ran; true when it held.
    template <class Fn>
    bool step_until(Fn&& done, int max_frames) {
        for (int i = 0; i < max_frames; ++i) {
            if (done()) {
                return true;
            }
            step();
        }
        return done();
    }
    // A key pressed before the next frame and released after it.
    void tap(const std::string& key);

    const std::vector<nlohmann::json>& trace() const { return m_trace; }
    std::vector<std::string> trace_lines() const;
    void clear_trace() { m_trace.clear(); }
    // Trace lines of `event`, optionally only those whose `field` equals `value`.
    std::vector<nlohmann::json> events(const std::string& event) const;
    std::vector<nlohmann::json> events(const std::string& event, const std::string& field,
                                       const nlohmann::json& value) const;
    int count(const std::string& event) const { return int(events(event).size()); }
    int count(const std::string& event, const std::string& field,
              const nlohmann::json& value) const {
        return int(events(event, field, value).size());
    }
    // The networks of the "advert" lines, in order.
    std::vector<int> adverts() const;
    // The values written to stored int `key`, in order.
    std::vector<int> pref_writes(const std::string& key) const;

    Object& object(const std::string& name);

    // Prey for bite tests: a template spawned far from the shark and every path, with no
    // path of its own, so only the test moves it.
    Object& spawn_prey(const std::string& template_name);
    // The centre of the shark's mouth (its trigger sphere).
    Vec3 mouth();
    void put_at_mouth(Object& prey);
    void move_away(Object& prey);
    // One new contact: into the mouth for a frame, then out for a frame.
    void bite(Object& prey);

    static constexpr float kDt = 0.02f;

private:
    std::unique_ptr<Engine> m_engine;
    std::vector<nlohmann::json> m_trace;
};

}  // namespace fintide::test
