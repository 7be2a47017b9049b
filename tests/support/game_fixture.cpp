#include "support/game_fixture.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/prefs/prefs.h"
#include "shark/zralok.h"

namespace fintide::test {

std::string game_binary() {
    if (const char* env = std::getenv("FINTIDE_GAME")) {
        return env;
    }
    for (const char* candidate : {"src/fintide", "../src/fintide", "build/src/fintide"}) {
        if (std::ifstream(candidate).good()) {
            return std::filesystem::absolute(candidate).string();
        }
    }
    return {};
}

ScratchDir::ScratchDir() {
    std::string name = (std::filesystem::temp_directory_path() / "fintide-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X characters, so it needs a writable buffer, and
    // the X characters must stay at the end.
    if (!mkdtemp(name.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    m_path = name;
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // The overload with an error code is used because an exception leaving a destructor would end
    // the whole test program.
    std::filesystem::remove_all(m_path, ec);
}

std::unique_ptr<Engine> game_engine(const ScratchDir& dir) {
    EngineOptions options;
    options.data_dir = dir.path();
    options.memory_prefs = true;
    EngineBuild build = make_game_engine(options);
    EXPECT_TRUE(build.engine) << build.error;
    return std::move(build.engine);
}

GameFixture::GameFixture(GameSetup setup) {
    EngineOptions options;
    options.memory_prefs = true;
    options.seed = setup.seed;
    options.data_dir = setup.data_dir;
    options.settings = setup.settings;
    EngineBuild build = make_game_engine(options);
    if (!build.engine) {
        throw std::runtime_error("make_game_engine: " + build.error);
    }
    m_engine = std::move(build.engine);
    for (const auto& [key, value] : setup.prefs) {
        prefs().set_int(key, value);
    }
    // Recording starts after the starting preferences are stored, so pref_writes() does not report
    // them. The sink keeps a pointer to this fixture, which must therefore stay at one address
    // while the engine lives.
    m_engine->trace().add_sink([this](const nlohmann::json& line) { m_trace.push_back(line); });
}

GameFixture::GameFixture(StoredInts stored)
    : GameFixture([&] {
          GameSetup setup;
          setup.prefs = std::move(stored);
          return setup;
      }()) {}

GameFixture::~GameFixture() = default;

Prefs& GameFixture::prefs() {
    return m_engine->service<Prefs>();
}

void GameFixture::load(const std::string& scene) {
    // Maps need a stored play mode, so a missing one becomes 1, while a value chosen by the test
    // is kept. An unknown scene marks the test as failed without stopping it.
    if (scene != "menu" && !prefs().has_key("single")) {
        prefs().set_int("single", 1);
    }
    if (!m_engine->load_scene_now(scene)) {
        ADD_FAILURE() << "no scene " << scene;
    }
}

zralok& GameFixture::shark() {
    // Looked up afresh on each call, so after a reload it returns the new scene's shark. A
    // reference taken before the reload must not be used any more.
    Object* o = m_engine->find_with_tag("Shark");
    if (!o || !o->get<zralok>()) {
        throw std::runtime_error("the scene has no active shark");
    }
    return *o->get<zralok>();
}

void GameFixture::step(int frames) {
    for (int i = 0; i < frames; ++i) {
        m_engine->step(kDt);
    }
}

void GameFixture::tap(const std::string& key) {
    Input& input = m_engine->service<Input>();
    input.press(key);
    // The key stays down for exactly this frame. Releasing it afterwards lets a second tap count
    // as a new press.
    step();
    input.release(key);
}

std::vector<std::string> GameFixture::trace_lines() const {
    std::vector<std::string> out;
    for (const auto& line : m_trace) {
        out.push_back(line.dump());
    }
    return out;
}

std::vector<nlohmann::json> GameFixture::events(const std::string& event) const {
    std::vector<nlohmann::json> out;
    for (const auto& line : m_trace) {
        if (line.value("event", "") == event) {
            out.push_back(line);
        }
    }
    return out;
}

std::vector<nlohmann::json> GameFixture::events(const std::string& event, const std::string& field,
                                                const nlohmann::json& value) const {
    std::vector<nlohmann::json> out;
    for (const auto& line : events(event)) {
        // The field is checked first because indexing a const JSON object with a missing key is
        // undefined.
        if (line.contains(field) && line[field] == value) {
            out.push_back(line);
        }
    }
    return out;
}

std::vector<int> GameFixture::adverts() const {
    std::vector<int> out;
    for (const auto& line : events("advert")) {
        out.push_back(line["network"].get<int>());
    }
    return out;
}

std::vector<int> GameFixture::pref_writes(const std::string& key) const {
    std::vector<int> out;
    for (const auto& line : events("pref", "key", key)) {
        // Writes of other types under the same key are skipped, and the rest keep the order in
        // which they were made.
        if (line["type"] == "int") {
            out.push_back(line["value"].get<int>());
        }
    }
    return out;
}

Object& GameFixture::object(const std::string& name) {
    Object* o = m_engine->find(name);
    if (!o) {
        throw std::runtime_error("no object named " + name);
    }
    return *o;
}

Object& GameFixture::spawn_prey(const std::string& template_name) {
    // The prey starts far from the mouth but level with it, at the same spot move_away() uses.
    // Since mouth() is called, a scene with a shark must be loaded first.
    Object* prey = m_engine->spawn(template_name, Vec3(200.0f, mouth().y, 200.0f));
    if (!prey) {
        throw std::runtime_error("no prey template " + template_name);
    }
    return *prey;
}

Vec3 GameFixture::mouth() {
    auto* sphere = shark().object().get<SphereCollider>();
    if (!sphere) {
        throw std::runtime_error("the shark has no mouth trigger");
    }
    // Taken from the collider's present place in the world, so the point moves with the shark and
    // should not be kept across frames.
    return sphere->world_center();
}

void GameFixture::put_at_mouth(Object& prey) {
    prey.set_position(mouth());
}

void GameFixture::move_away(Object& prey) {
    prey.set_position(Vec3(200.0f, mouth().y, 200.0f));
}

// Takes two frames: one for the contact to be noticed at the mouth, and one away from it, so that
// a following bite counts as a new contact.
void GameFixture::bite(Object& prey) {
    put_at_mouth(prey);
    step();
    move_away(prey);
    step();
}

}  // namespace fintide::test
