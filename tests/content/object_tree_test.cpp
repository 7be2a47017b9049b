// The object tree of every scene (as a map is entered online and in single player), of every
// template and of the room session in a beach and a team match. Set FINTIDE_OBJECT_TREES to a
// file name and the dump is written there: compare it before and after a refactoring that
// must not change what the scenes build.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/game_engine.h"
#include "avatars/shooter_room.h"
#include "match/online_room.h"
#include "platform/prefs/pref_keys.h"
#include "platform/prefs/prefs.h"
#include "support/game_fixture.h"
#include "support/object_tree.h"

namespace fintide::test {
namespace {

std::string built_content() {
    std::string out;
    std::vector<std::string> scenes, templates;
    {
        ScratchDir dir;
        auto engine = game_engine(dir);
        scenes = engine->scenes().names();
        templates = engine->templates().names();
    }
    for (const int single : {0, 1}) {
        for (const std::string& scene : scenes) {
            ScratchDir dir;
            auto engine = game_engine(dir);
            engine->service<Prefs>().set_int(pref::kSingle, single);
            EXPECT_TRUE(engine->load_scene_now(scene)) << scene;
            out += fmt::format("=== scene {} single {}\n", scene, single) + object_tree(*engine);
        }
    }
    for (const std::string& name : templates) {
        ScratchDir dir;
        auto engine = game_engine(dir);
        EXPECT_NE(engine->spawn(name), nullptr) << name;
        out += "=== template " + name + "\n" + object_tree(*engine);
    }
    return out;
}

// Two players met in a beach, and four in a team match, a few seconds in.
std::string rooms() {
    std::string out;
    {
        OnlineRoom room(2);
        room.meet(60);
        room[0].room()->JoinTeam("TEAM A", "battle");
        room.seconds(3.0);
        out += "=== beach\n" + object_tree(room[0].engine);
    }
    {
        ShooterRoom room("TDM", {"TEAM A", "TEAM B", "TEAM A", "TEAM B"});
        room.seconds(3.0);
        out += "=== team match\n" + object_tree(room[0].engine);
    }
    return out;
}

TEST(ObjectTree, TheSameContentPrintsTheSameTree) {
    const std::string first = built_content() + rooms();
    EXPECT_EQ(first, built_content() + rooms());
    EXPECT_NE(first.find("RoomMultiplayerMenu"), std::string::npos);
    if (const char* file = std::getenv("FINTIDE_OBJECT_TREES")) {
        std::ofstream(file) << first;
    }
}

}  // namespace
}  // namespace fintide::test
