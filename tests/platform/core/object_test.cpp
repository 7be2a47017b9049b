/*
 * Checks how messages sent by name find their receivers, and how positions, rotations and scales
 * pass between parent and child. In the message tests small behaviours publish operations by name
 * and journal the calls, so one string shows who was reached and in what order. The transform
 * tests use bare objects and read each pose straight after a change, without stepping the engine.
 * They compare through helpers that share one tolerance.
 */
#include "platform/core/object.h"

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/core_fixture.h"

namespace fintide {
namespace {

using test::Counting;
using test::Journal;
using test::LogCapture;

// ---- messages by name ------------------------------------------------------------------

class TakesFloat : public Behaviour {
public:
    // Must be set before a message arrives, as the operations use it without a check.
    Journal* journal = nullptr;
    std::string label = "float";
    void operations(OperationTable& t) override {
        // The name is what senders use; the parameter type of the method decides which arguments
        // are accepted.
        t.add("Damage", &TakesFloat::Damage);
        t.add("Ping", &TakesFloat::Ping);
    }
    // Cast to int to keep the text short: 5.0f is journaled as 5, not 5.000000.
    void Damage(float amount) { journal->note(label + ":" + std::to_string(int(amount))); }
    void Ping() { journal->note(label + ":ping"); }
};

class TakesValue : public Behaviour {
public:
    Journal* journal = nullptr;
    void operations(OperationTable& t) override { t.add("Damage", &TakesValue::Damage); }
    // Takes the value as it was sent, so an argument that the float version rejects still arrives
    // here.
    void Damage(const Value& v) { journal->note("value:" + v.to_string()); }
};

// Publishes no operation, so a message must pass it by without counting it as a receiver.
class Deaf : public Behaviour {};

// The journal is declared before the engine and is therefore destroyed after it, so behaviours
// never outlive the journal they point to.
struct Messages : testing::Test {
    Journal j;
    Engine engine;

    TakesFloat& add_float(Object& o, const std::string& label) {
        TakesFloat& b = o.add<TakesFloat>();
        b.journal = &j;
        b.label = label;
        return b;
    }
};

TEST_F(Messages, SendMessageReachesEveryEnabledBehaviourWithTheOperation) {
    Object& o = engine.create_object("target");
    add_float(o, "first");
    o.add<Deaf>();
    o.add<TakesValue>().journal = &j;
    add_float(o, "disabled").set_enabled(false);
    add_float(o, "last");

    o.send_message("Damage", 5.0f);
    // Receivers are called in the order they were added; the disabled one is left out.
    EXPECT_EQ(j.str(), "first:5 value:5 last:5");
    j.clear();
    o.send_message("Ping");
    // TakesValue publishes no Ping and is skipped without ending the round.
    EXPECT_EQ(j.str(), "first:ping last:ping");
}

TEST_F(Messages, UpwardsVisitsTheObjectThenEachParent) {
    Object& top = engine.create_object("top");
    Object& middle = engine.create_object("middle", &top);
    Object& bottom = engine.create_object("bottom", &middle);
    Object& sibling = engine.create_object("sibling", &middle);
    add_float(top, "top");
    // A parent that cannot answer must not stop the climb to the top.
    middle.add<Deaf>();
    add_float(bottom, "bottom");
    add_float(sibling, "sibling");

    bottom.send_message_upwards("Damage", 2.0f);
    // The sibling would have journaled its own entry had the message also gone sideways or down.
    EXPECT_EQ(j.str(), "bottom:2 top:2");
}

TEST_F(Messages, MissingReceiverIsLoggedOnlyWhenRequired) {
    Object& o = engine.create_object("lonely");
    Object& child = engine.create_object("child", &o);
    o.add<Deaf>();
    {
        // Kept in its own scope, so that the demand for silence is checked apart from the messages
        // logged below.
        LogCapture log;
        o.send_message("ApplyDamage", 1.0f, MessageOptions::dont_require_receiver);
        child.send_message_upwards("ApplyDamage", 1.0f, MessageOptions::dont_require_receiver);
        EXPECT_EQ(log.size(), 0u) << log.str();
    }
    LogCapture log;
    // Without the option a receiver is required, and the log names the object the message was sent
    // to. The upward form names the object it started from, not the last parent tried.
    o.send_message("ApplyDamage", 1.0f);
    EXPECT_TRUE(log.contains("\"ApplyDamage\" sent to lonely has no receiver")) << log.str();
    child.send_message_upwards("ApplyDamage");
    EXPECT_TRUE(log.contains("sent upwards from child has no receiver")) << log.str();
}

TEST_F(Messages, WrongArgumentTypeAbandonsOnlyThatCall) {
    Object& o = engine.create_object("target");
    // Added before the behaviour that accepts any value, so its failure comes first and must not
    // cut off the next receiver.
    add_float(o, "float");
    o.add<TakesValue>().journal = &j;
    Counting& c = o.add<Counting>();
    c.journal = &j;

    LogCapture log;
    o.send_message("Damage", "a lot");
    EXPECT_EQ(j.str(), "value:a lot");
    EXPECT_TRUE(log.contains("Damage on \"target\": expected float, got string")) << log.str();

    j.clear();
    // The failed call must leave the object in working order: a frame runs as usual and the next
    // good message reaches both receivers.
    engine.step(0.02f);
    o.send_message("Damage", 3.0f);
    EXPECT_EQ(j.str(), "c.start c.physics c.update c.late c.gui float:3 value:3");
}

// ---- transform -------------------------------------------------------------------------

constexpr float kEps = 1e-4f;

void expect_near(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, kEps);
    EXPECT_NEAR(a.y, b.y, kEps);
    EXPECT_NEAR(a.z, b.z, kEps);
}

// For unit quaternions the dot product is the cosine of half the angle between them, so the
// tolerance of 1e-4 lets through about 1.6 degrees.
void expect_same_rotation(Quat a, Quat b) {
    // q and -q are the same rotation.
    EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, kEps) << "rotations differ";
}

// The axis may have any length except zero, which cannot be normalised.
Quat axis_angle(float degrees, Vec3 axis) {
    return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

TEST(Transform, SetParentKeepsTheWorldPose) {
    struct Case {
        Vec3 parent_position;
        Quat parent_rotation;
        Vec3 parent_scale;
    };
    // From no change at all, through a move, a turn and an even scale, to a scale that differs on
    // each axis. Quat takes w first, so (1, 0, 0, 0) is no rotation.
    const Case cases[] = {
        {Vec3(0.0f), Quat(1, 0, 0, 0), Vec3(1.0f)},
        {Vec3(3.0f, -2.0f, 5.0f), Quat(1, 0, 0, 0), Vec3(1.0f)},
        {Vec3(1.0f, 2.0f, 3.0f), axis_angle(90.0f, {0, 1, 0}), Vec3(1.0f)},
        {Vec3(-4.0f, 0.5f, 2.0f), axis_angle(37.0f, {1, 2, -1}), Vec3(2.0f)},
        {Vec3(0.0f, 10.0f, 0.0f), axis_angle(-120.0f, {0, 0, 1}), Vec3(0.5f, 2.0f, 4.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "parent at " << c.parent_position.x << ","
                                        << c.parent_position.y << "," << c.parent_position.z);
        Engine engine;
        Object& grand = engine.create_object("grand");
        // A moved and turned grandparent makes the parent's world pose differ from its local one,
        // so mixing the two up would fail.
        grand.set_position(Vec3(1.0f, 1.0f, 1.0f));
        grand.set_rotation(axis_angle(30.0f, {0, 1, 0}));
        Object& parent = engine.create_object("parent", &grand);
        parent.set_position(c.parent_position);
        parent.set_rotation(c.parent_rotation);
        parent.set_local_scale(c.parent_scale);
        // Positions set this way are world positions and must read back unchanged under a parent.
        expect_near(parent.position(), c.parent_position);

        Object& child = engine.create_object("child");
        const Vec3 world_position(7.0f, -3.0f, 2.0f);
        const Quat world_rotation = axis_angle(45.0f, {1, 1, 0});
        child.set_position(world_position);
        child.set_rotation(world_rotation);

        child.set_parent(&parent);
        EXPECT_EQ(child.parent(), &parent);
        expect_near(child.position(), world_position);
        expect_same_rotation(child.rotation(), world_rotation);
        // Checks the stored local position by itself: mapped through the parent, it must land on
        // the same world point.
        expect_near(parent.transform_point(child.local_position()), world_position);

        child.set_parent(nullptr);
        EXPECT_TRUE(parent.children().empty());
        // Without a parent, local and world pose are the same, so the local values must have been
        // rewritten.
        expect_near(child.local_position(), world_position);
        expect_same_rotation(child.local_rotation(), world_rotation);
    }
}

TEST(Transform, ChildRotationComposesAfterTheParent) {
    Engine engine;
    Object& parent = engine.create_object("parent");
    parent.set_position(Vec3(10.0f, 0.0f, 0.0f));
    parent.set_rotation(axis_angle(90.0f, {0, 1, 0}));
    Object& child = engine.create_object("child", &parent);
    child.set_local_position(Vec3(0.0f, 0.0f, 1.0f));
    child.set_local_rotation(axis_angle(90.0f, {1, 0, 0}));

    // The parent's quarter turn about y carries the offset (0, 0, 1) to (1, 0, 0), and its
    // position adds 10.
    expect_near(child.position(), Vec3(11.0f, 0.0f, 0.0f));
    // World = parent * local: the local pitch happens in the parent's turned frame.
    expect_near(child.forward(), Vec3(0.0f, -1.0f, 0.0f));
    // The local pitch takes up from y to z and the parent's turn then takes z to x. Right is left
    // alone by the pitch and turned from x to -z by the parent.
    expect_near(child.up(), Vec3(1.0f, 0.0f, 0.0f));
    expect_near(child.right(), Vec3(0.0f, 0.0f, -1.0f));

    child.set_rotation(Quat(1, 0, 0, 0));
    expect_near(child.forward(), Vec3(0.0f, 0.0f, 1.0f));
    // To face straight ahead in the world, the local rotation must undo the parent's 90 degrees.
    expect_same_rotation(child.local_rotation(), axis_angle(-90.0f, {0, 1, 0}));
}

// Regression: a grandparent's scale did not reach its grandchildren's offsets.
TEST(Transform, EveryAncestorScaleAppliesToOffsets) {
    Engine engine;
    Object& grand = engine.create_object("grand");
    grand.set_local_scale(Vec3(2.0f));
    Object& parent = engine.create_object("parent", &grand);
    parent.set_local_position(Vec3(1.0f, 0.0f, 0.0f));
    Object& child = engine.create_object("child", &parent);
    child.set_local_position(Vec3(1.0f, 0.0f, 0.0f));

    expect_near(parent.position(), Vec3(2.0f, 0.0f, 0.0f));
    // The child sits at 1 + 1 = 2 in the grandparent's space, and the grandparent's scale doubles
    // that to 4.
    expect_near(child.position(), Vec3(4.0f, 0.0f, 0.0f));
    expect_near(child.lossy_scale(), Vec3(2.0f));

    child.set_position(Vec3(0.0f, 6.0f, 0.0f));
    // The way back: (0, 6, 0) divided by 2 is (0, 3, 0), and taking off the parent's offset of 1
    // gives (-1, 3, 0).
    expect_near(child.local_position(), Vec3(-1.0f, 3.0f, 0.0f));
    expect_near(child.position(), Vec3(0.0f, 6.0f, 0.0f));
}

TEST(Transform, ParentingUnderOwnDescendantIsRefused) {
    Engine engine;
    Object& a = engine.create_object("a");
    Object& b = engine.create_object("b", &a);
    LogCapture log;
    // Either call would close a loop in the tree; both must leave the existing links as they were.
    a.set_parent(&b);
    a.set_parent(&a);
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_EQ(b.parent(), &a);
    EXPECT_TRUE(log.contains("cannot be parented")) << log.str();
}

}  // namespace
}  // namespace fintide
