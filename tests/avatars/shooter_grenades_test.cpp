#include "avatars/shooter_grenades.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "avatars/shooter_room.h"
#include "effects/ExplosionDamage.h"
#include "platform/physics/collider.h"

namespace fintide::test {
namespace {

// The hit points one blast of `damage`/`radius` at `at` takes from `avatar` as this
// device's colliders see it: the nearest collider's share, once.
int one_blow(const Object& avatar, Vec3 at, float damage, float radius) {
    float most = 0.0f;
    std::vector<const Object*> parts{&avatar};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        for (const Object* c : parts[i]->children()) {
            parts.push_back(c);
        }
        for (const auto& comp : parts[i]->components()) {
            const auto* c = dynamic_cast<const Collider*>(comp.get());
            if (c && c->is_active_and_enabled()) {
                const float d = glm::length(c->bounds().closest_point(at) - at);
                most = std::max(most, (1.0f - std::clamp(d / radius, 0.0f, 1.0f)) * damage);
            }
        }
    }
    return PlayerDamage::applied_damage(most);
}

// Ann throws at Cid, who stands beside her team mate Bob: the grenade bursts on Cid, the kill
// and the team's point are Ann's, Bob is spared; the others see the grenade fly and burst
// harmlessly, so the blow lands once.
TEST(ShooterGrenades, ThrowKillsForTheThrowerAndSparesTeamMates) {
    ShooterRoom room("TDM", {"TEAM A", "TEAM A", "TEAM B"});
    ShooterGame& ann = room[0];
    ShooterGame& bob = room[1];
    ShooterGame& cid = room[2];
    room.place({{0, {28.0f, 0.1f, -5.0f}}, {2, {28.0f, 0.1f, 5.0f}}, {1, {29.5f, 0.1f, 5.5f}}});

    auto* hand = ann.avatar_of(ann)->get<ShooterGrenades>();
    ASSERT_NE(hand->Throw(), nullptr);
    EXPECT_EQ(hand->Throw(), nullptr);  // the cooldown
    // Not from a copy that is not ours.
    EXPECT_EQ(bob.avatar_of(ann)->get<ShooterGrenades>()->Throw(), nullptr);
    room.frames(10);
    for (auto& g : room.games) {
        EXPECT_EQ(g->count_of(kShooterGrenade), 1);
    }
    room.seconds(1.2);
    EXPECT_EQ(ann.count_of(kExplosionTemplate), 1);
    EXPECT_EQ(ann.count_of(kRemoteExplosionTemplate), 0);
    for (ShooterGame* g : {&bob, &cid}) {
        EXPECT_EQ(g->count_of(kExplosionTemplate), 0);
        EXPECT_EQ(g->count_of(kRemoteExplosionTemplate), 1);
    }
    for (auto& g : room.games) {
        EXPECT_EQ(g->count_of(kShooterGrenade), 0);
        EXPECT_EQ(g->seen("Ann", "Kills"), "1");
        EXPECT_EQ(g->seen("Cid", "Deaths"), "1");
        EXPECT_EQ(g->seen("Ann", "Deaths"), "0");
        EXPECT_EQ(g->room_prop("Team1Score"), "1");
        EXPECT_EQ(g->damage_of(bob)->currentHp, 100.0f);
        EXPECT_EQ(g->damage_of(ann)->currentHp, 100.0f);
        EXPECT_TRUE(g->in_feed("Ann|killed|Cid"));
    }
}

// One blast reaches the body and each hit box of an avatar: it takes one blow, of the
// nearest collider's share, on every copy. The thrower's own blast hurts him too, and counts
// nothing for anyone.
TEST(ShooterGrenades, BlastDealsOneBlowAndHurtsItsThrower) {
    ShooterRoom room("DM", {"TEAM A", "TEAM A"});
    ShooterGame& ann = room[0];
    ShooterGame& bob = room[1];
    room.place({{0, {28.0f, 0.1f, -2.0f}}, {1, {28.0f, 0.1f, 4.5f}}});
    const Vec3 at{28.0f, 1.0f, 0.0f};
    const int ann_loses = one_blow(*ann.avatar_of(ann), at, 1200.0f, 6.0f);
    const int bob_loses = one_blow(*ann.avatar_of(bob), at, 1200.0f, 6.0f);
    ASSERT_GT(ann_loses, 0);
    ASSERT_GT(bob_loses, 0);
    ASSERT_LT(2 * bob_loses, 100);  // a second blow would show

    spawn_explosion(ann.engine, at, false, 1200.0f, 6.0f);
    spawn_explosion(bob.engine, at, true, 1200.0f, 6.0f);  // his copy of it: harmless
    room.frames(10);
    for (auto& g : room.games) {
        EXPECT_EQ(g->damage_of(ann)->currentHp, float(100 - ann_loses));
        EXPECT_EQ(g->damage_of(bob)->currentHp, float(100 - bob_loses));
    }

    // A lethal one at her feet: her own death, nobody's kill.
    spawn_explosion(ann.engine, ann.avatar_of(ann)->position(), false, 2000.0f, 2.0f);
    room.frames(10);
    for (auto& g : room.games) {
        EXPECT_EQ(g->seen("Ann", "Deaths"), "1");
        EXPECT_EQ(g->seen("Ann", "Kills"), "0");
        EXPECT_EQ(g->seen("Bob", "Kills"), "0");
        EXPECT_TRUE(g->in_feed("Ann|fell down|"));
    }
}

// Only the avatar's owner may announce its throws and bursts; malformed ones are dropped.
TEST(ShooterGrenades, ForgedOrMalformedThrowsAreIgnored) {
    ShooterRoom room("TDM", {"TEAM A", "TEAM B"});
    NetworkView* ann_on_bob = room[1].avatar_of(room[0])->get<NetworkView>();
    ann_on_bob->rpc("GrenadeThrown", RpcTarget::all,
                    {Value(std::int32_t(7)), Value(Vec3(0.0f, 2.0f, 0.0f)), Value(Vec3(0.0f))});
    ann_on_bob->rpc("GrenadeBurst", RpcTarget::all,
                    {Value(std::int32_t(7)), Value(Vec3(0.0f, 1.0f, 0.0f))});
    NetworkView* own = room[1].avatar_of(room[1])->get<NetworkView>();
    own->rpc("GrenadeThrown", RpcTarget::others, {Value(std::int32_t(1)), Value(Vec3(0.0f))});
    own->rpc("GrenadeBurst", RpcTarget::others, {Value("here"), Value(Vec3(0.0f, 1.0f, 0.0f))});
    room.frames(5);
    for (auto& g : room.games) {
        EXPECT_EQ(g->count_of(kShooterGrenade), 0);
        EXPECT_EQ(g->count_of(kRemoteExplosionTemplate), 0);
    }
}

}  // namespace
}  // namespace fintide::test
