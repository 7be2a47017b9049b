#include "avatars/PlayerNetworkController.h"

#include <gtest/gtest.h>

#include "avatars/shooter_room.h"
#include "platform/render/mesh_renderer.h"

namespace fintide::test {
namespace {

Object* weapon_model(Object& avatar, const char* name) {
    return avatar.find_child("third person weapons")->find_child(name);
}

// The owner's twelve values arrive in order on the other copy, and the copy glides towards
// them at rate 8; a stream with a value of the wrong type changes nothing.
TEST(PlayerNetworkController, TwelveValueStreamRoundTrip) {
    ShooterRoom room("TDM", {"TEAM A", "TEAM B"});
    Object* own = room[0].avatar_of(room[0]);
    auto* sync = own->get<PlayerNetworkController>();
    sync->currentAnimation = "run";
    sync->blendedAnimation = "aim";
    sync->animType = "rifle";
    sync->useThisMove = 3;
    NetworkStream out;
    sync->on_serialize(out);
    ASSERT_EQ(out.count(), 12u);
    EXPECT_EQ(out.values()[2], Value("Ann"));
    EXPECT_EQ(out.values()[5], Value("TEAM A"));
    EXPECT_EQ(out.values()[8], Value(kShooterGun));

    // The same values on Bob's copy, with the position moved so the glide shows.
    ValueArray values = out.values();
    values[0] = Value(Vec3(4.0f, 0.0f, 0.0f));
    Object* copy = room[1].avatar_of(room[0]);
    auto* remote = copy->get<PlayerNetworkController>();
    copy->set_position(Vec3(0.0f));
    NetworkStream in(values);
    remote->on_serialize(in);
    EXPECT_EQ(remote->PlayerName, "Ann");
    EXPECT_EQ(remote->playerTeam, std::optional<std::string>("TEAM A"));
    EXPECT_EQ(remote->currentWeaponName, std::optional<std::string>(kShooterGun));
    EXPECT_EQ(remote->currentAnimation, "run");
    EXPECT_EQ(remote->blendedAnimation, "aim");
    EXPECT_EQ(remote->animType, "rifle");
    EXPECT_EQ(remote->useThisMove, 3);
    EXPECT_FALSE(remote->strileni);
    room[1].engine.step(0.02f);  // one frame: 8 × 0.02 = 16 % of the gap
    EXPECT_NEAR(copy->position().x, 0.64f, 1e-4f);

    values[6] = Value(7);  // the current animation as a number
    values[0] = Value(Vec3(-50.0f));
    NetworkStream bad(values);
    EXPECT_THROW(remote->on_serialize(bad), EngineError);
    EXPECT_EQ(remote->correctPlayerPos, Vec3(4.0f, 0.0f, 0.0f));
}

// A fresh remote copy stays at its spawn pose until the first serialization (it once glided
// towards (0, -100, 0) meanwhile), and its first frame switches every weapon model off and
// plays "idlemp5" once per model.
TEST(PlayerNetworkController, FreshRemoteCopy) {
    ShooterRoom room("TDM", {"TEAM A", "TEAM B"});
    Object* copy = room[1].engine.spawn(kShooterPlayer, Vec3(0.0f, 10.0f, 0.0f));
    // Made by hand on Bob's device, so not his own: it sets itself up as a remote copy.
    auto* sync = copy->get<PlayerNetworkController>();
    room[1].engine.step(0.02f);
    EXPECT_EQ(sync->correctPlayerPos, Vec3(0.0f, -100.0f, 0.0f));
    room[1].engine.step(0.02f);
    EXPECT_EQ(copy->position(), Vec3(0.0f, 10.0f, 0.0f));
    EXPECT_EQ(sync->ruce_plays, 2);
    EXPECT_EQ(sync->ruce->clip, "idlemp5");
    EXPECT_FALSE(weapon_model(*copy, kShooterGun)->active_self());
    EXPECT_FALSE(weapon_model(*copy, kShooterMelee)->active_self());
    EXPECT_EQ(sync->currentActiveWeapon.get(), nullptr);
}

// A player joins a running match: the others' copy of his avatar appears where he stands,
// without a dive towards a made-up point before his first pose arrives.
TEST(PlayerNetworkController, RemoteCopyAppearsAtTheFirstPose) {
    ShooterRoom room(2);
    room.meet("TDM");
    room.join({"TEAM A"});
    room[1].room()->JoinTeam("TEAM B", "TEAM B");
    float lowest = 1e9f;
    for (int i = 0; i < 40; ++i) {
        room.frames(1);
        if (Object* copy = room[0].avatar_of(room[1])) {
            lowest = std::min(lowest, copy->position().y);
        }
    }
    Object* own = room[1].avatar_of(room[1]);
    Object* copy = room[0].avatar_of(room[1]);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_LT(glm::distance(copy->position(), own->position()), 0.1f);
    EXPECT_GT(lowest, own->position().y - 1.0f);
}

// The held weapon shows on the other copies; a name that matches no model switches every
// model off and keeps the last shown one as current; melee weapons swing the arms.
TEST(PlayerNetworkController, WeaponModelSwitchAndSync) {
    ShooterRoom room("DM", {"TEAM A", "TEAM A"});
    Object* copy = room[1].avatar_of(room[0]);
    auto* remote = copy->get<PlayerNetworkController>();
    EXPECT_TRUE(weapon_model(*copy, kShooterGun)->active_self());
    EXPECT_FALSE(weapon_model(*copy, kShooterMelee)->active_self());
    EXPECT_EQ(remote->currentActiveWeapon.get(), weapon_model(*copy, kShooterGun));

    auto* own = room[0].avatar_of(room[0])->get<PlayerNetworkController>();
    own->currentWeaponName = kShooterMelee;
    own->strileni = true;
    room[0].avatar_of(room[0])->get<ShooterWeapons>()->set_enabled(false);  // hold the state
    room.frames(10);
    EXPECT_TRUE(weapon_model(*copy, kShooterMelee)->active_self());
    EXPECT_EQ(remote->ruce->clip, "axe_hit1");

    own->currentWeaponName = "rocket_launcher";
    room.frames(10);
    EXPECT_FALSE(weapon_model(*copy, kShooterGun)->active_self());
    EXPECT_FALSE(weapon_model(*copy, kShooterMelee)->active_self());
    EXPECT_EQ(remote->currentActiveWeapon.get(), weapon_model(*copy, kShooterMelee));

    // "DM": no name tags, and damage between players is never switched off here.
    EXPECT_FALSE(copy->get<DrawPlayerName>()->enabled());
    EXPECT_FALSE(copy->get<PlayerDamage>()->disableDamage);
}

// The relays reach the other copies' current weapon model; without one nothing happens.
TEST(PlayerNetworkController, WeaponRelayReachesTheShownModel) {
    struct Counter : Behaviour {
        int calls = 0;
        float last = 0.0f;
        void syncMachineGun(float v) {
            ++calls;
            last = v;
        }
        void operations(OperationTable& t) override {
            t.add("syncMachineGun", &Counter::syncMachineGun);
        }
    };
    ShooterRoom room("TDM", {"TEAM A", "TEAM B"});
    Object* copy = room[1].avatar_of(room[0]);
    auto& counter = weapon_model(*copy, kShooterGun)->add<Counter>();
    room[0].avatar_of(room[0])->get<PlayerNetworkController>()->syncMachineGun(2.5f);
    room.frames(5);
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(counter.last, 2.5f);
    copy->get<PlayerNetworkController>()->currentActiveWeapon = nullptr;
    room[0].avatar_of(room[0])->get<PlayerNetworkController>()->syncMachineGun(1.0f);
    room.frames(5);
    EXPECT_EQ(counter.calls, 1);
}

// A relay reaches the weapon only from the avatar's owner and only as one of the four weapon
// calls; anything else would run any operation the model has.
TEST(PlayerNetworkController, WeaponRelayOnlyFromTheOwnerAndOnlyTheWeaponCalls) {
    struct Counter : Behaviour {
        std::vector<std::string> calls;
        void syncMachineGun(float) { calls.push_back("syncMachineGun"); }
        void explode(float) { calls.push_back("explode"); }
        void operations(OperationTable& t) override {
            t.add("syncMachineGun", &Counter::syncMachineGun);
            t.add("explode", &Counter::explode);
        }
    };
    ShooterRoom room("TDM", {"TEAM A", "TEAM B", "TEAM B"});
    Object* copy = room[1].avatar_of(room[0]);
    auto& counter = weapon_model(*copy, kShooterGun)->add<Counter>();
    const std::pair<std::size_t, const char*> calls[] = {
        {2, "syncMachineGun"},  // Cid relays on Ann's avatar
        {0, "explode"},         // Ann, with a name that is no weapon call
        {0, "syncMachineGun"},  // the one that goes through
    };
    for (const auto& [sender, method] : calls) {
        room[sender].avatar_of(room[0])->get<NetworkView>()->rpc(
            "SyncWeaponsRPC", RpcTarget::others, {Value(method), Value(1.0f)});
    }
    room.frames(5);
    EXPECT_EQ(counter.calls, (std::vector<std::string>{"syncMachineGun"}));
}

}  // namespace
}  // namespace fintide::test
