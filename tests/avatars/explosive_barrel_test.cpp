#include "avatars/explosive_barrel.h"

#include <gtest/gtest.h>

#include "avatars/shooter_room.h"
#include "effects/ExplosionDamage.h"
#include "platform/physics/collider.h"

namespace fintide::test {
namespace {

ExplosiveBarrel* tank(const ShooterGame& g, int n) {
    Object* o = g.engine.find("fuel tank " + std::to_string(n));
    return o ? o->get<ExplosiveBarrel>() : nullptr;
}

// Ann shoots the tank beside the crates: it bursts on every device, once with damage (hers),
// so Cid's death is her kill and her team mate Bob beside it is spared; the tank stands
// again later everywhere. A blast on her device sets off another tank too.
TEST(ExplosiveBarrel, ShotTankBurstsOnceForItsShooter) {
    ShooterRoom room("TDM", {"TEAM A", "TEAM A", "TEAM B"});
    ShooterGame& ann = room[0];
    for (auto& g : room.games) {
        ASSERT_NE(tank(*g, 1), nullptr);
        tank(*g, 1)->respawnDelay = 2.0f;
    }
    const Vec3 at = tank(ann, 1)->object().position();
    room.place({{0, at + Vec3(0.0f, 0.1f, -9.0f)},
                {2, at + Vec3(-1.4f, 0.1f, 0.0f)},
                {1, at + Vec3(0.0f, 0.1f, 1.6f)}});

    auto* hands = ann.avatar_of(ann)->get<ShooterWeapons>();
    EXPECT_EQ(hands->attack(), nullptr);  // the tank took the shot
    room.frames(10);
    for (auto& g : room.games) {
        EXPECT_EQ(tank(*g, 1)->state(), ExplosiveBarrel::State::down);
        EXPECT_FALSE(tank(*g, 1)->body->active_self());
        EXPECT_EQ(g->count_of(kExplosionTemplate), g.get() == &ann ? 1 : 0);
        EXPECT_EQ(g->count_of(kRemoteExplosionTemplate), g.get() == &ann ? 0 : 1);
        EXPECT_EQ(g->seen("Ann", "Kills"), "1");
        EXPECT_EQ(g->seen("Cid", "Deaths"), "1");
        EXPECT_EQ(g->seen("Bob", "Deaths"), "0");
        EXPECT_EQ(g->damage_of(room[1])->currentHp, 100.0f);
    }
    // Down, it is no target and no cover.
    EXPECT_EQ(tank(ann, 1)->body->get<Collider>()->is_active_and_enabled(), false);
    room.seconds(2.2);
    for (auto& g : room.games) {
        EXPECT_EQ(tank(*g, 1)->state(), ExplosiveBarrel::State::standing);
        EXPECT_TRUE(tank(*g, 1)->body->active_self());
    }

    // Caught in a blast on Ann's device: it goes off a moment later, everywhere.
    spawn_explosion(ann.engine, tank(ann, 3)->object().position() + Vec3(0.0f, 1.0f, 1.5f));
    room.frames(2);
    EXPECT_EQ(tank(ann, 3)->state(), ExplosiveBarrel::State::fused);
    room.frames(12);
    for (auto& g : room.games) {
        EXPECT_EQ(tank(*g, 3)->state(), ExplosiveBarrel::State::down);
    }
}

// The blows of a tank are dealt only by the device that set it off: a remote call of its
// damage receiver, or of an avatar's, is refused everywhere.
TEST(ExplosiveBarrel, RemoteCallsDealNoBlows) {
    ShooterRoom room("TDM", {"TEAM A", "TEAM B"});
    room[1].avatar_of(room[1])->set_position(tank(room[1], 2)->object().position() +
                                             Vec3(1.0f, 0.1f, 0.0f));
    room.seconds(1.5);
    tank(room[1], 2)
        ->object()
        .get<NetworkView>()
        ->rpc("ApplyDamage", RpcTarget::all, {Value(1000.0f)});
    NetworkView* ann = room[1].avatar_of(room[0])->get<NetworkView>();
    ann->rpc("TotalDamage", RpcTarget::all, {Value(2000.0f)});
    ann->rpc("ApplyDamage", RpcTarget::all, {Value(2000.0f)});
    ann->rpc("ApplyFallDamage", RpcTarget::all, {Value(5000.0f)});
    room.frames(20);
    for (auto& g : room.games) {
        EXPECT_EQ(tank(*g, 2)->state(), ExplosiveBarrel::State::standing);
        EXPECT_EQ(g->damage_of(room[0])->currentHp, 100.0f);
        EXPECT_EQ(g->damage_of(room[1])->currentHp, 100.0f);
    }
}

}  // namespace
}  // namespace fintide::test
