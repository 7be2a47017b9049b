/*
 * Runs explosions and blood decals in a live engine with physics and input, then judges them by
 * what is left: hits on a receiver, tagged objects, and references that go empty.
 */
#include "content/effects_content.h"

#include "effects/BloodSplatterScript.h"
#include "effects/ExplosionDamage.h"
#include "effects_fixture.h"
#include "platform/render/particle_emitter.h"

namespace fintide::test {
namespace {

class EffectsContentTest : public EffectsFixture {};

TEST_F(EffectsContentTest, SpawnedExplosionsDamageOnlyWhenLocalAndGoAway) {
    Object& avatar = make("avatar", {1.0f, 0.0f, 0.0f});
    avatar.add<SphereCollider>();
    auto& receiver = avatar.add<DamageReceiver>();
    Object* local = spawn_explosion(engine, {0.0f, 0.0f, 0.0f});
    Object* remote = spawn_explosion(engine, {0.0f, 0.0f, 0.0f}, true);
    ASSERT_TRUE(local && remote);
    ASSERT_TRUE(local->get<ParticleEmitter>());
    // References are taken while both objects exist, because the raw pointers must not be used
    // once the explosions have gone, whereas a reference can still be tested.
    const ObjectRef a = local->ref(), b = remote->ref();
    step();
    EXPECT_EQ(receiver.hits.size(), 1u);
    run_for(3.0);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
}

TEST_F(EffectsContentTest, BloodDecalsAppearAtTheParentOnTap) {
    Object& mouth = make("mouth", {4.0f, -2.0f, 1.0f});
    add_blood_decals(engine, mouth);
    tap();
    tap();
    const auto decals = engine.find_all_with_tag("blood");
    ASSERT_EQ(decals.size(), 2u);
    EXPECT_EQ(decals[0]->position(), mouth.position());
    // For unit vectors, a dot product below 0.999 means more than about 2.5 degrees apart, so the
    // second decal must be turned differently from the first.
    EXPECT_LT(glm::dot(decals[0]->forward(), decals[1]->forward()), 0.999f);
}

}  // namespace
}  // namespace fintide::test
