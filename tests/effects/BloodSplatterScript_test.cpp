#include "effects/BloodSplatterScript.h"

#include <cmath>

#include "effects_fixture.h"

namespace fintide::test {
namespace {

class BloodTest : public EffectsFixture {
protected:
    Object& turner = make("turner", {0.0f, 0.0f, 0.0f});
    Object& spot = make("spot", {1.0f, 2.0f, 3.0f});
    BloodSplatterScript& splatter = make("splatter", {0.0f, 0.0f, 0.0f}).add<BloodSplatterScript>();

    BloodTest() {
        splatter.decalTemplate = Template{kBloodDecalTemplate};
        splatter.bloodPosition = spot.ref();
        splatter.bloodRotation = turner.ref();
    }
    std::vector<Object*> decals() { return engine.find_all_with_tag("blood"); }
    static float yaw(const Object& o) {
        const Vec3 f = o.forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }
};

TEST_F(BloodTest, AtTheLimitATapAddsOneAndRemovesTheOldest) {
    std::vector<ObjectRef> placed;
    for (int i = 0; i < 20; ++i) {
        placed.push_back(engine.spawn(kBloodDecalTemplate, Vec3(0.0f, -1.0f, float(i)))->ref());
    }
    step();
    tap();
    auto now = decals();
    ASSERT_EQ(now.size(), 20u);
    EXPECT_FALSE(placed.front());
    EXPECT_TRUE(placed[1]);
    EXPECT_EQ(now.back()->position(), spot.position());
    // The pointer held down leaves no more decals; only a new press does.
    input.set_pointer_button(true);
    step(5);
    EXPECT_EQ(decals().size(), 20u);
}

TEST_F(BloodTest, DecalsStayBoundedAndEachTurnsFurtherByTheOffset) {
    splatter.bloodLocalRotationYOffset = 30;
    std::vector<float> yaws;
    for (int i = 0; i < 30; ++i) {
        tap();
        EXPECT_LE(decals().size(), 20u);
        yaws.push_back(yaw(*decals().back()));
    }
    // The limit is the number kept: the 20th tap used to take one away and leave 19.
    EXPECT_EQ(decals().size(), 20u);
    for (std::size_t i = 1; i < 5; ++i) {
        EXPECT_NEAR(std::remainder(yaws[i] - yaws[i - 1], 360.0f), 30.0f, 1e-3f);
    }
}

// Unset references would dereference nothing on the first tap.
TEST_F(BloodTest, AMissingReferenceIsLoggedAndLeavesNoDecal) {
    splatter.bloodPosition = nullptr;
    tap();
    EXPECT_TRUE(decals().empty());
    EXPECT_TRUE(log.contains("bloodPosition")) << log.str();
}

}  // namespace
}  // namespace fintide::test
