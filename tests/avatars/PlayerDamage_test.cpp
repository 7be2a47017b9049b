#include "avatars/PlayerDamage.h"

#include <algorithm>
#include <limits>

#include <gtest/gtest.h>

#include "avatars/shooter_room.h"
#include "support/log_capture.h"

namespace fintide::test {
namespace {

// Puts `who`'s avatar (on its owner's device) 10 m in front of `at`'s, along +z at `x`.
void face_off(ShooterRoom& room, std::size_t at, std::size_t who, float x) {
    Object* shooter = room[at].avatar_of(room[at]);
    Object* target = room[who].avatar_of(room[who]);
    shooter->set_position({x, 0.1f, -5.0f});
    shooter->set_rotation(Quat(1, 0, 0, 0));
    target->set_position({x, 0.1f, 5.0f});
    room.seconds(1.5);  // the copies glide into place
}

TEST(PlayerDamage, AppliedDamageIsWholeTenths) {
    const std::pair<float, int> cases[] = {{97.0f, 9},     {9.0f, 0},   {-15.0f, -1},
                                           {1000.0f, 100}, {19.99f, 1}, {1e30f, 200000000}};
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(PlayerDamage::applied_damage(in), out) << in;
    }
}

// Team play on the camp: a team mate's blow is dropped on the attacker's device; an
// opponent's lands on every copy; 1000 leaves exactly 0 and alive; the next blow kills, the
// killer's device counts the kill and the team score, the victim's the death, and the victim
// comes back a few seconds later.
TEST(PlayerDamage, TeamMatchDamageKillAndRespawn) {
    ShooterRoom room("TDM", {"TEAM A", "TEAM A", "TEAM B"});
    ShooterGame& ann = room[0];
    ShooterGame& bob = room[1];
    ShooterGame& cid = room[2];
    for (auto& g : room.games) {
        ASSERT_NE(g->avatar_of(ann), nullptr);
        ASSERT_NE(g->avatar_of(bob), nullptr);
        ASSERT_NE(g->avatar_of(cid), nullptr);
    }
    EXPECT_TRUE(ann.damage_of(bob)->disableDamage);
    EXPECT_FALSE(ann.damage_of(cid)->disableDamage);
    EXPECT_TRUE(ann.avatar_of(bob)->get<DrawPlayerName>()->enabled());
    EXPECT_FALSE(ann.avatar_of(cid)->get<DrawPlayerName>()->enabled());

    ann.damage_of(bob)->TotalDamage(900.0f);
    room.frames(5);
    for (auto& g : room.games) {
        EXPECT_EQ(g->damage_of(bob)->currentHp, 100.0f);
    }

    // The gun, aimed by the avatar's heading: the crate in the middle takes the shot; in
    // the open it hits Cid's torso for 15.
    face_off(room, 0, 2, -4.0f);  // crate 1 stands between
    auto* hands = ann.avatar_of(ann)->get<ShooterWeapons>();
    EXPECT_EQ(hands->attack(), nullptr);
    face_off(room, 0, 2, 10.0f);
    ASSERT_NE(hands->attack(), nullptr);
    room.frames(5);
    for (auto& g : room.games) {
        EXPECT_EQ(g->damage_of(cid)->currentHp, 85.0f);
    }
    ann.damage_of(cid)->TotalDamage(850.0f);
    room.frames(5);
    for (auto& g : room.games) {
        EXPECT_EQ(g->damage_of(cid)->currentHp, 0.0f);
        EXPECT_FALSE(g->damage_of(cid)->weKilled);
    }
    ann.damage_of(cid)->TotalDamage(10.0f);
    room.frames(15);
    for (auto& g : room.games) {
        EXPECT_EQ(g->count_of(kShooterRagdoll), 1);
        EXPECT_EQ(g->seen("Ann", "Kills"), "1");
        EXPECT_EQ(g->seen("Cid", "Deaths"), "1");
        EXPECT_EQ(g->seen("Bob", "Kills"), "0");
        EXPECT_EQ(g->room_prop("Team1Score"), "1");
        EXPECT_EQ(g->room_prop("Team2Score"), "0");
        EXPECT_EQ(g->avatar_of(cid), nullptr);  // gone for the room 0.2 s after death
        EXPECT_TRUE(g->in_feed("Ann|killed|Cid"));
    }
    room.seconds(3.3);
    for (auto& g : room.games) {
        ASSERT_NE(g->avatar_of(cid), nullptr);
        EXPECT_EQ(g->damage_of(cid)->currentHp, 100.0f);
    }
    EXPECT_EQ(cid.room()->local_team(), "TEAM B");
}

// Two kills by one team in the same frame, by two machines (the master client's and
// another's): neither point is lost, and every machine shows one line, one kill and one
// death per victim and the same team score.
TEST(PlayerDamage, TwoKillsByOneTeamInOneFrameEachScore) {
    ShooterRoom room("TDM", {"TEAM A", "TEAM A", "TEAM B", "TEAM B"});
    ASSERT_TRUE(room[0].network->is_master_client());
    room[0].damage_of(room[2])->TotalDamage(2000.0f);
    room[1].damage_of(room[3])->TotalDamage(2000.0f);
    room.frames(15);
    for (auto& g : room.games) {
        const auto lines = g->feed_lines();
        for (const char* line : {"Ann|killed|Cid", "Bob|killed|Dee"}) {
            EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line;
        }
        EXPECT_EQ(g->seen("Ann", "Kills"), "1");
        EXPECT_EQ(g->seen("Bob", "Kills"), "1");
        EXPECT_EQ(g->seen("Cid", "Deaths"), "1");
        EXPECT_EQ(g->seen("Dee", "Deaths"), "1");
        EXPECT_EQ(g->room_prop("Team1Score"), "2");
        EXPECT_EQ(g->room_prop("Team2Score"), "0");
        EXPECT_EQ(g->room()->team1Score, 2);
    }
}

// Walking off the arena: the dead zone kills the owner through the room, counts his death,
// announces the fall, counts no kill, and he comes back.
TEST(PlayerDamage, FallDeathAndRespawn) {
    ShooterRoom room("TDM", {"TEAM A", "TEAM B"});
    room[1].avatar_of(room[1])->set_position({60.0f, -20.0f, 0.0f});
    room.frames(5);
    for (auto& g : room.games) {
        EXPECT_TRUE(g->in_feed("Bob|fell down|"));
        EXPECT_EQ(g->seen("Bob", "Deaths"), "1");
        EXPECT_EQ(g->seen("Ann", "Kills"), "0");
        EXPECT_EQ(g->seen("Bob", "Kills"), "0");
        EXPECT_EQ(g->room_prop("Team1Score"), "0");
        EXPECT_EQ(g->room_prop("Team2Score"), "0");
    }
    room.seconds(3.5);
    Object* back = room[1].avatar_of(room[1]);
    ASSERT_NE(back, nullptr);
    EXPECT_GT(back->position().y, -1.0f);  // at a team spawn point again
}

// A killer whose team name is neither team's adds to no team score; ApplyFallDamage on a
// copy that is not ours does nothing.
TEST(PlayerDamage, KillsToNoTeamAndFallDamageOnlyOnTheOwner) {
    ShooterRoom room("DM", {"TEAM A", "TEAM A"});
    room[0].damage_of(room[1])->ApplyFallDamage(5000.0f);
    room.frames(5);
    EXPECT_EQ(room[1].damage_of(room[1])->currentHp, 100.0f);

    room[0].network->set_local_player_properties({{"TeamName", Value("RED")}});
    room.frames(3);
    room[0].damage_of(room[1])->TotalDamage(2000.0f);
    room.frames(15);  // the blow to the victim's machine, its death back, the kill to all
    for (auto& g : room.games) {
        EXPECT_EQ(g->seen("Ann", "Kills"), "1");
        EXPECT_EQ(g->room_prop("Team1Score"), "0");
        EXPECT_EQ(g->room_prop("Team2Score"), "0");
    }
}

// A player names another as the source of his blow: every copy ignores the call.
TEST(PlayerDamage, ForgedSourceIsRefused) {
    ShooterRoom room("TDM", {"TEAM A", "TEAM B", "TEAM B"});
    Object* cid_on_bob = room[1].avatar_of(room[2]);
    cid_on_bob->get<NetworkView>()->rpc("DoDamage", RpcTarget::all,
                                        {Value(2000.0f), Value(room[0].network->local_player())});
    // Malformed calls are dropped too.
    cid_on_bob->get<NetworkView>()->rpc("DoDamage", RpcTarget::all, {Value(2000.0f)});
    cid_on_bob->get<NetworkView>()->rpc("DoDamage", RpcTarget::all,
                                        {Value("lots"), Value(room[1].network->local_player())});
    room.frames(5);
    for (auto& g : room.games) {
        EXPECT_EQ(g->damage_of(room[2])->currentHp, 100.0f);
        EXPECT_EQ(g->seen("Ann", "Kills"), "0");
    }
}

// Two players' blows in the same frame reach the machines in different orders: the owner's
// order alone decides, so every machine shows one killer, one kill, one death, one team
// point and one feed line. 600 takes 60 (the second blow kills); 1010 kills on its own.
TEST(PlayerDamage, SimultaneousBlowsHaveOneKiller) {
    for (float blow : {600.0f, 1010.0f}) {
        ShooterRoom room("DM", {"TEAM A", "TEAM A", "TEAM A"});
        ShooterGame& ann = room[0];
        room[1].damage_of(ann)->TotalDamage(blow);
        room[2].damage_of(ann)->TotalDamage(blow);
        room.frames(15);
        std::vector<std::string> kill_lines;
        for (auto& g : room.games) {
            EXPECT_EQ(g->seen("Ann", "Deaths"), "1") << blow;
            const int kills =
                std::stoi(g->seen("Bob", "Kills")) + std::stoi(g->seen("Cid", "Kills"));
            EXPECT_EQ(kills, 1) << blow;
            EXPECT_EQ(g->room_prop("Team1Score"), "1") << blow;
            EXPECT_EQ(g->count_of(kShooterRagdoll), 1) << blow;
            std::vector<std::string> here;
            for (const std::string& line : g->feed_lines()) {
                if (line.find("|killed|") != std::string::npos) {
                    here.push_back(line);
                }
            }
            ASSERT_EQ(here.size(), 1u) << blow;
            kill_lines.push_back(here[0]);
        }
        EXPECT_EQ(kill_lines[0], kill_lines[1]) << blow;
        EXPECT_EQ(kill_lines[0], kill_lines[2]) << blow;
        const std::string killer = kill_lines[0].substr(0, 3);
        EXPECT_EQ(room[0].seen(killer, "Kills"), "1") << blow;
    }
}

// Calls a modified client could send: a team swap of another player's avatar, and blows
// that would heal. Every copy ignores them.
TEST(PlayerDamage, ForeignSwapAndHealingBlowsAreRefused) {
    ShooterRoom room("DM", {"TEAM A", "TEAM A"});
    ShooterGame& ann = room[0];
    ShooterGame& bob = room[1];
    bob.damage_of(ann)->TotalDamage(600.0f);
    room.frames(5);
    NetworkView* ann_on_bob = bob.avatar_of(ann)->get<NetworkView>();
    ann_on_bob->rpc("DoSwapTeams", RpcTarget::all);
    const Value bob_ref(bob.network->local_player());
    const float inf = std::numeric_limits<float>::infinity();
    for (float amount : {-1000.0f, -inf, inf, std::numeric_limits<float>::quiet_NaN()}) {
        ann_on_bob->rpc("DoDamage", RpcTarget::all, {Value(amount), bob_ref});
    }
    // Ann's own client naming herself: a blow of her own may hurt, never heal.
    ann.avatar_of(ann)->get<NetworkView>()->rpc(
        "DoDamage", RpcTarget::all, {Value(-5000.0f), Value(ann.network->local_player())});
    room.frames(10);
    for (auto& g : room.games) {
        ASSERT_NE(g->avatar_of(ann), nullptr);
        EXPECT_EQ(g->damage_of(ann)->currentHp, 40.0f);
        EXPECT_EQ(g->count_of(kShooterRagdoll), 0);
    }
}

// Changing sides breaks the avatar up everywhere without a death, and brings it back on
// the new side.
TEST(PlayerDamage, TeamSwap) {
    ShooterRoom room("TDM", {"TEAM A", "TEAM B"});
    room[0].room()->JoinTeam("TEAM B", "TEAM B");
    room.frames(5);
    for (auto& g : room.games) {
        EXPECT_EQ(g->count_of(kShooterRagdoll), 1);
        EXPECT_EQ(g->avatar_of(room[0]), nullptr);
        EXPECT_EQ(g->seen("Ann", "Deaths"), "0");
        EXPECT_EQ(g->seen("Ann", "TeamName"), "TEAM B");
    }
    room.seconds(3.5);
    ASSERT_NE(room[1].avatar_of(room[0]), nullptr);
    EXPECT_TRUE(room[1].damage_of(room[0])->disableDamage);  // now Bob's team mate
    EXPECT_EQ(room[0].room()->team_2.spawnPoints.size(), 4u);
}

// A third player keeps firing at a victim until the victim's owner has removed him: the
// shots at the corpse were sent through a view the server no longer had, and every player's
// terminal showed the refusal.
TEST(PlayerDamage, ShotsAtACorpseAreNoCalls) {
    ShooterRoom room("TDM", {"TEAM A", "TEAM A", "TEAM B"});
    LogCapture log;
    room[0].damage_of(room[2])->TotalDamage(2000.0f);
    for (int frame = 0; frame < 30 && room[1].damage_of(room[2]); ++frame) {
        room[1].damage_of(room[2])->TotalDamage(200.0f);
        room.frames(1);
    }
    room.frames(10);
    EXPECT_EQ(room[1].avatar_of(room[2]), nullptr);
    EXPECT_EQ(log.count("refused"), 0u) << log.str();
    for (auto& g : room.games) {
        EXPECT_EQ(g->seen("Ann", "Kills"), "1");
        EXPECT_EQ(g->seen("Bob", "Kills"), "0");
        EXPECT_EQ(g->seen("Cid", "Deaths"), "1");
    }
    // Back, he changes sides under fire: his avatar goes at once, and the shots already on
    // their way find it gone. That race is no fault of anyone's, and the terminal stays quiet.
    room.seconds(3.5);
    ASSERT_NE(room[0].damage_of(room[2]), nullptr);
    room[2].room()->JoinTeam("TEAM A", "TEAM A");
    for (int frame = 0; frame < 30 && room[0].damage_of(room[2]); ++frame) {
        room[0].damage_of(room[2])->TotalDamage(20.0f);
        room.frames(1);
    }
    room.frames(10);
    EXPECT_EQ(log.count("refused"), 0u) << log.str();
    EXPECT_EQ(log.count("not here"), 0u) << log.str();
}

}  // namespace
}  // namespace fintide::test
