/*
 * Checks that light directions and colours reach the material of the renderer on the same object.
 * Tests fill the light slots, step the engine and read the named vectors back from the material. A
 * slot that was never filled shows up as a vector that is absent, not as zeros.
 */
#include "effects/SynchronizeLights.h"

#include "effects_fixture.h"
#include "platform/render/material_vectors.h"
#include "platform/render/mesh_renderer.h"

namespace fintide::test {
namespace {

class LightsTest : public EffectsFixture {
protected:
    Light& light(Quat rotation, glm::vec4 colour) {
        Object& o = make("light", {0.0f, 10.0f, 0.0f});
        o.set_rotation(rotation);
        auto& l = o.add<Light>();
        l.color = colour;
        return l;
    }
    // Pairs the owning object's weak pointer with the component's address, so the slot does not
    // keep the light's object alive.
    static Ref<Light> ref(Light& l) { return Ref<Light>(l.object().weak_from_this(), &l); }
};

// The assertion leaves this helper before an empty optional is dereferenced; the calling test
// carries on.
void expect_vec(std::optional<glm::vec4> got, glm::vec4 want) {
    ASSERT_TRUE(got.has_value());
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR((*got)[i], want[i], 1e-5f) << "component " << i;
    }
}

TEST_F(LightsTest, FeedsTheReverseOfEachLightsForwardAndItsColour) {
    // Forward (0, −1, 0): shining straight down.
    Light& sun =
        light(glm::angleAxis(glm::radians(90.0f), Vec3(1, 0, 0)), {1.0f, 0.9f, 0.8f, 1.0f});
    // The identity rotation faces +Z, so the direction expected for this slot is (0, 0, -1).
    Light& lamp = light(Quat(1.0f, 0.0f, 0.0f, 0.0f), {0.1f, 0.2f, 0.3f, 1.0f});
    Object& lit = make("lit", {0.0f, 0.0f, 0.0f});
    auto& renderer = lit.add<MeshRenderer>();
    auto& sync = lit.add<SynchronizeLights>();
    sync.light0 = ref(sun);
    sync.light1 = ref(lamp);
    step();
    expect_vec(get_vector(renderer.material, "_LightDirection0"), {0.0f, 1.0f, 0.0f, 0.0f});
    expect_vec(get_vector(renderer.material, "_MyLightColor0"), sun.color);
    expect_vec(get_vector(renderer.material, "_LightDirection1"), {0.0f, 0.0f, -1.0f, 0.0f});
    expect_vec(get_vector(renderer.material, "_MyLightColor1"), lamp.color);

    // A light turned during the frame is seen in that frame.
    sun.object().set_rotation(glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0)));
    step();
    // A quarter turn about Y swings forward from +Z to +X, and the material receives its reverse,
    // -X.
    expect_vec(get_vector(renderer.material, "_LightDirection0"), {-1.0f, 0.0f, 0.0f, 0.0f});
}

TEST_F(LightsTest, AnEmptyOrRemovedSlotIsSkippedAndAMissingRendererLoggedOnce) {
    Light& sun = light(Quat(1.0f, 0.0f, 0.0f, 0.0f), glm::vec4(1.0f));
    Object& lit = make("lit", {0.0f, 0.0f, 0.0f});
    auto& renderer = lit.add<MeshRenderer>();
    auto& sync = lit.add<SynchronizeLights>();
    sync.light1 = ref(sun);
    step();
    EXPECT_FALSE(get_vector(renderer.material, "_LightDirection0"));
    EXPECT_TRUE(get_vector(renderer.material, "_LightDirection1"));
    // The slot still refers to the light after this, so the following steps run with a reference
    // whose object has been removed.
    engine.destroy(sun.object());
    step(2);  // no crash on the dangling slot

    Object& bare = make("bare", {0.0f, 0.0f, 0.0f});
    bare.add<SynchronizeLights>();
    // Several steps are needed to show that the message is not repeated each frame.
    step(3);
    EXPECT_TRUE(log.contains("MeshRenderer")) << log.str();
    // The count covers the whole test, so the empty and removed slots above must have logged
    // nothing either.
    EXPECT_EQ(log.size(), 1u) << log.str();
}

}  // namespace
}  // namespace fintide::test
