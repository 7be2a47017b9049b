/*
 * Checks how the blood overlay's amount fades as the engine steps, and how shown() limits it to
 * 0..1.
 */
#include "platform/render/blood_overlay.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/engine.h"

namespace fintide {
namespace {

TEST(BloodOverlay, FadesInGameTimeDownToItsMinimum) {
    Engine engine;
    BloodOverlay& blood = engine.add_service(std::make_unique<BloodOverlay>());
    blood.amount = 1.5f;
    EXPECT_EQ(blood.shown(), 1.0f);
    for (int i = 0; i < 50; ++i) {
        engine.step(0.02f);
    }
    // 50 steps of 0.02 are 1 s, and 1.5 fell to 1.0: a fade of 0.5 per second.
    EXPECT_NEAR(blood.amount, 1.0f, 1e-4f);

    blood.minimum = 0.3f;
    for (int i = 0; i < 100; ++i) {
        engine.step(0.02f);
    }
    // Two more seconds would take 1.0 down to 0, so the fade has to stop at minimum.
    EXPECT_NEAR(blood.amount, 0.3f, 1e-6f);
    EXPECT_NEAR(blood.shown(), 0.3f, 1e-6f);

    blood.amount = 0.8f;
    engine.set_time_scale(0.0f);  // paused: the overlay freezes
    for (int i = 0; i < 20; ++i) {
        engine.step(0.02f);
    }
    EXPECT_EQ(blood.amount, 0.8f);
    engine.set_time_scale(2.0f);
    engine.step(0.1f);
    // At double speed 0.1 s counts as 0.2 s, which takes off 0.1.
    EXPECT_NEAR(blood.amount, 0.7f, 1e-5f);

    blood.minimum = -1.0f;
    blood.amount = -0.5f;
    EXPECT_EQ(blood.shown(), 0.0f);
}

}  // namespace
}  // namespace fintide
