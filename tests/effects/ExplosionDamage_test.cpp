/*
 * Sets off blasts near colliders, bodies and damage receivers and checks what reaches them:
 * damage, push, log lines and the blast object's own removal. A test builds its targets first,
 * adds the blast, and adjusts its fields before stepping, because the effect lands during the
 * first step. Later steps then show that damage is not repeated and that the blast goes on time.
 * DamageReceiver records hits, which the tests compare by count and amount.
 */
#include "effects/ExplosionDamage.h"

#include <cmath>

#include "effects_fixture.h"
#include "platform/physics/body.h"
#include "platform/render/particle_emitter.h"

namespace fintide::test {
namespace {

class ExplosionTest : public EffectsFixture {
protected:
    // A target of radius 0.5 whose bounds' nearest point lies `gap` from the origin on +x.
    DamageReceiver& target_at_gap(const std::string& name, float gap) {
        // The centre sits one radius beyond the gap, so a gap of 2.5 puts it at x = 3. A gap of
        // -0.5 puts it on the origin, inside the blast's centre.
        Object& o = make(name, {gap + 0.5f, 0.0f, 0.0f});
        o.add<SphereCollider>().radius = 0.5f;
        return o.add<DamageReceiver>();
    }
    ExplosionDamage& explode_at(Vec3 position) {
        Object& blast = make("blast", position);
        return blast.add<ExplosionDamage>();
    }
};

// One row of the falloff table; an empty hits list means the receiver must not be called, which
// differs from a single hit of 0.
struct FalloffCase {
    const char* name;
    float gap;  // from the centre to the nearest point of the target's bounds
    std::vector<float> hits;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failure
// messages.
void PrintTo(const FalloffCase& c, std::ostream* out) {
    *out << c.name;
}

class ExplosionFalloff : public ExplosionTest, public ::testing::WithParamInterface<FalloffCase> {};

TEST_P(ExplosionFalloff, DamageFallsLinearlyFromTheCentreToTheRim) {
    DamageReceiver& target = target_at_gap("target", GetParam().gap);
    explode_at({0.0f, 0.0f, 0.0f});
    // Three steps, though one is enough for the damage: a blast that hit again on a later step
    // would make the counts differ.
    step(3);
    // The assertion ends the test on a size mismatch, so the loop below cannot index past the
    // shorter list.
    ASSERT_EQ(target.hits.size(), GetParam().hits.size());
    for (std::size_t i = 0; i < target.hits.size(); ++i) {
        EXPECT_NEAR(target.hits[i], GetParam().hits[i], 1e-4f);
    }
}

// Damage is 100 × (1 - gap / 5): a gap of 2.5 gives 50, and 5 gives a hit of 0. At 5.2 the bounds
// lie outside the radius, so no hit arrives.
INSTANTIATE_TEST_SUITE_P(Defaults, ExplosionFalloff,
                         ::testing::Values(FalloffCase{"centre_inside_bounds", -0.5f, {100.0f}},
                                           FalloffCase{"half_radius", 2.5f, {50.0f}},
                                           FalloffCase{"rim", 5.0f, {0.0f}},
                                           FalloffCase{"beyond", 5.2f, {}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ExplosionTest, DamageGoesUpwardsOncePerColliderAndWithoutReceiversNothingIsLogged) {
    Object& avatar = make("avatar", {1.0f, 0.0f, 0.0f});
    auto& receiver = avatar.add<DamageReceiver>();
    // The limb has a collider but no receiver of its own, so its damage must climb to the avatar.
    Object& limb = make("limb", {1.0f, 0.0f, 0.0f}, &avatar);
    limb.add<SphereCollider>().radius = 0.2f;
    Object& torso = make("torso", {1.0f, 1.0f, 0.0f}, &avatar);
    torso.add<BoxCollider>();
    // Colliders nobody listens to: crates, the sea floor's rocks.
    make("crate", {0.0f, 2.0f, 0.0f}).add<BoxCollider>();
    make("rock", {-2.0f, 0.0f, 0.0f}).add<SphereCollider>();

    explode_at({0.0f, 0.0f, 0.0f});
    step(3);
    // One hit for each of the avatar's two colliders, both reaching its root.
    EXPECT_EQ(receiver.hits.size(), 2u);
    EXPECT_FALSE(log.contains("ApplyDamage")) << log.str();
    EXPECT_FALSE(log.contains("no receiver")) << log.str();
}

TEST_F(ExplosionTest, PushesBodiesAwayAndUpWithFalloffAlsoWhenRemote) {
    for (bool remote : {false, true}) {
        SCOPED_TRACE(remote ? "remote" : "local");
        Object& crate = make("crate", {2.0f, 0.0f, 0.0f});
        crate.add<SphereCollider>().radius = 0.5f;
        auto& receiver = crate.add<DamageReceiver>();
        auto& body = crate.add<Body>();
        body.use_gravity = false;
        // No collider: queries never find it, so it is not pushed.
        auto& hidden = make("hidden", {1.0f, 0.0f, 0.0f}).add<Body>();
        hidden.use_gravity = false;

        // A remote blast still pushes bodies but deals no damage, as the hit count below expects.
        explode_at({0.0f, 0.0f, 0.0f}).isRemote = remote;
        step();
        // Away from the centre lowered by 3, i.e. from (0, -3, 0); 1 − 2/5 of power 10.
        const Vec3 expected = glm::normalize(Vec3(2.0f, 3.0f, 0.0f)) * 6.0f;
        // The push falls off with the distance to the body's position, 2, not to the nearest point
        // of its bounds, 1.5, which would give 7 instead of 6. The expected velocity is about
        // (3.33, 4.99, 0).
        EXPECT_NEAR(body.velocity.x, expected.x, 1e-4f);
        EXPECT_NEAR(body.velocity.y, expected.y, 1e-4f);
        EXPECT_EQ(hidden.velocity, Vec3(0.0f));
        EXPECT_EQ(receiver.hits.size(), remote ? 0u : 1u);
        step();
        EXPECT_GT(crate.position().x, 2.0f);
        EXPECT_GT(crate.position().y, 0.0f);
        // Both passes reuse the same places, so the first pass's objects must go before the second
        // blast.
        for (Object* o : engine.objects()) {
            engine.destroy(*o);
        }
        step();
    }
}

TEST_F(ExplosionTest, RemovalWaitsForTheBurstOnlyWhenThereIsAnEmitter) {
    Object& plain = make("plain", {0.0f, 0.0f, 0.0f});
    plain.add<ExplosionDamage>();
    const ObjectRef plain_ref = plain.ref();
    Object& smoky = make("smoky", {50.0f, 0.0f, 0.0f});
    smoky.add<ExplosionDamage>();
    auto& emitter = smoky.add<ParticleEmitter>();
    // The refs are taken while both objects live; testing them later tells whether the object is
    // gone without touching it.
    const ObjectRef smoky_ref = smoky.ref();

    step();
    EXPECT_TRUE(emitter.emitting);
    run_for(0.4);
    EXPECT_TRUE(emitter.emitting);
    run_for(0.2);
    EXPECT_FALSE(emitter.emitting);
    run_for(1.3);  // 1.92 s on
    EXPECT_TRUE(plain_ref);
    // This passes 2 s, at 2.04 s: the plain blast goes, while the smoky one waits out its 0.5 s
    // burst as well.
    run_for(0.12);
    EXPECT_FALSE(plain_ref);
    EXPECT_TRUE(smoky_ref);
    run_for(0.6);  // 2.64 s on: past 0.5 + 2
    EXPECT_FALSE(smoky_ref);
}

// A zero radius once divided 0 by 0 into NaN damage for a collider at the centre.
TEST_F(ExplosionTest, ANonPositiveRadiusHitsNothingAndStillGoes) {
    // The target's centre coincides with the blast's, so the distance is 0 as well as the radius.
    DamageReceiver& target = target_at_gap("target", -0.5f);
    auto& body = target.object().add<Body>();
    body.use_gravity = false;
    ExplosionDamage& blast = explode_at({0.0f, 0.0f, 0.0f});
    blast.explosionRadius = 0.0f;
    const ObjectRef ref = blast.object().ref();
    step();
    EXPECT_TRUE(target.hits.empty());
    EXPECT_EQ(body.velocity, Vec3(0.0f));
    EXPECT_TRUE(log.contains("explosionRadius")) << log.str();
    run_for(2.1);
    EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace fintide::test
