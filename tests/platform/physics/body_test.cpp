/*
 * Steps bodies through the engine and reads back velocity and position under gravity, drag,
 * impulses and explosions. Both kinds of push change velocity at once, so the explosion test
 * checks it without a step. Kinematic and massless bodies must ignore them.
 */
#include "platform/physics/body.h"

#include "physics_fixture.h"

namespace fintide::test {
namespace {

TEST_F(PhysicsFixture, BodyFallsUnderGravityAndDragSlowsIt) {
    Object& stone = make("stone", {0.0f, 10.0f, 0.0f});
    auto& body = stone.add<Body>();
    step(50);  // one second
    EXPECT_NEAR(body.velocity.y, -9.81f, 1e-3f);
    EXPECT_LT(stone.position().y, 10.0f - 4.5f);

    Object& leaf = make("leaf", {0.0f, 0.0f, 0.0f});
    auto& slow = leaf.add<Body>();
    slow.use_gravity = false;
    slow.drag = 2.0f;
    slow.add_impulse({4.0f, 0.0f, 0.0f});
    step(50);
    EXPECT_GT(slow.velocity.x, 0.0f);
    // Exponential decay would leave 4 × e^-2, about 0.54; the bound of 0.8 leaves room for the
    // integration method.
    EXPECT_LT(slow.velocity.x, 4.0f * 0.2f);
}

TEST_F(PhysicsFixture, BodyIgnoresImpulsesWhenKinematicOrMassless) {
    // The unary plus turns each lambda into a plain function pointer, so the list has one element
    // type.
    for (auto setup : {+[](Body& b) { b.is_kinematic = true; }, +[](Body& b) { b.mass = 0.0f; }}) {
        Object& o = make("o", {0.0f, 0.0f, 0.0f});
        auto& body = o.add<Body>();
        body.use_gravity = false;
        setup(body);
        body.add_impulse({1.0f, 0.0f, 0.0f});
        body.add_explosion_force(10.0f, {-1.0f, 0.0f, 0.0f}, 5.0f);
        step(5);
        EXPECT_EQ(body.velocity, Vec3(0.0f));
        EXPECT_EQ(o.position(), Vec3(0.0f));
    }
}

TEST_F(PhysicsFixture, ExplosionForceFallsOffAndStopsAtTheRadius) {
    Object& near = make("near", {1.0f, 0.0f, 0.0f});
    Object& far = make("far", {6.0f, 0.0f, 0.0f});
    Object& centre = make("centre", {0.0f, 0.0f, 0.0f});
    for (Object* o : {&near, &far, &centre}) {
        o->add<Body>().use_gravity = false;
        o->get<Body>()->add_explosion_force(10.0f, Vec3(0.0f), 5.0f);
    }
    // At distance 1 of radius 5 the strength is 10 × (1 - 1/5) = 8; at distance 6 nothing is left.
    EXPECT_NEAR(near.get<Body>()->velocity.x, 8.0f, 1e-5f);
    EXPECT_EQ(far.get<Body>()->velocity, Vec3(0.0f));
    // No direction away from its own centre: straight up, at full strength.
    EXPECT_NEAR(centre.get<Body>()->velocity.y, 10.0f, 1e-5f);
}

}  // namespace
}  // namespace fintide::test
