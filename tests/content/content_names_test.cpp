// Operations are named by strings in buttons, deferred calls, messages and remote calls; a
// wrong name shows only when it runs. This builds every scene and template the game
// registers and checks each name that their objects use against the operation tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_engine.h"
#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/gui/widgets.h"
#include "platform/prefs/pref_keys.h"
#include "platform/prefs/prefs.h"
#include "support/game_fixture.h"
#include "support/log_capture.h"

namespace fintide {
namespace {

bool offers(const Object& target, const std::string& operation) {
    for (const auto& component : target.components()) {
        auto* behaviour = dynamic_cast<Behaviour*>(component.get());
        if (behaviour && behaviour->has_operation(operation)) {
            return true;
        }
    }
    return false;
}

// Every binding of every button, inactive ones included: "object: operation" for each whose
// target is gone or has no behaviour with that operation.
std::vector<std::string> broken_bindings(const Engine& engine) {
    std::vector<std::string> broken;
    for (Object* object : engine.objects()) {
        for (const auto& component : object->components()) {
            auto* button = dynamic_cast<Button*>(component.get());
            if (!button) {
                continue;
            }
            for (const Button::Binding& b : button->on_click) {
                if (!b.target || !offers(*b.target, b.operation)) {
                    broken.push_back(object->name() + ": " + b.operation);
                }
            }
        }
    }
    return broken;
}

// What the engine logs when a name finds no operation: a deferred call, a message, a routine
// started by name, a remote call.
void expect_no_unknown_names(const test::LogCapture& log, const std::string& what) {
    for (const char* sign : {"names no operation", "has no receiver", "no routine named",
                             "no behaviour has that operation"}) {
        EXPECT_FALSE(log.contains(sign)) << what << ":\n" << log.str();
    }
}

constexpr int kFrames = 250;  // 5 s: every start-up's deferred calls have fallen due

std::vector<std::string> scene_names() {
    test::ScratchDir dir;
    return game_engine(dir)->scenes().names();
}

std::vector<std::string> template_names() {
    test::ScratchDir dir;
    return game_engine(dir)->templates().names();
}

TEST(ContentNames, EverySceneNamesOnlyOperationsItsObjectsHave) {
    const std::vector<std::string> scenes = scene_names();
    ASSERT_FALSE(scenes.empty());
    // A map shows other objects in single player ("single" = 1) than online.
    for (const int single : {1, 0}) {
        for (const std::string& scene : scenes) {
            const std::string what = "scene " + scene + ", single " + std::to_string(single);
            SCOPED_TRACE(what);
            test::ScratchDir dir;
            auto engine = game_engine(dir);
            engine->service<Prefs>().set_int(pref::kSingle, single);
            test::LogCapture log;
            ASSERT_TRUE(engine->load_scene_now(scene));
            EXPECT_EQ(broken_bindings(*engine), std::vector<std::string>{});
            for (int i = 0; i < kFrames; ++i) {
                engine->step(0.02f);
            }
            expect_no_unknown_names(log, what);
        }
    }
}

TEST(ContentNames, EveryTemplateNamesOnlyOperationsItsObjectsHave) {
    const std::vector<std::string> templates = template_names();
    ASSERT_FALSE(templates.empty());
    for (const std::string& name : templates) {
        SCOPED_TRACE("template " + name);
        test::ScratchDir dir;
        auto engine = game_engine(dir);
        test::LogCapture log;
        ASSERT_NE(engine->spawn(name), nullptr);
        EXPECT_EQ(broken_bindings(*engine), std::vector<std::string>{});
        for (int i = 0; i < kFrames; ++i) {
            engine->step(0.02f);
        }
        expect_no_unknown_names(log, name);
    }
}

}  // namespace
}  // namespace fintide
