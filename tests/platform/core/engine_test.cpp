/*
 * Drives a whole engine with hand-fed frame times and checks the order in which objects,
 * behaviours, fixed steps and scenes are handled. Most tests register a scene builder, load it at
 * once, step some frames and compare a journal of callbacks, so a missing, extra or misplaced
 * callback shows up in the text. Behaviours derived from Counting add one deed at a chosen hook or
 * frame, such as a destroy, an error or a scene change. A journal is declared before its engine
 * because behaviours write to it through a raw pointer, even while the engine shuts down.
 */
#include "platform/core/engine.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "platform/core/core_fixture.h"

namespace fintide {
namespace {

using test::Counting;
using test::Journal;
using test::LogCapture;
using test::step_frames;

// Builds a one-object scene "s" whose behaviour journals into `journal`; fields are set after
// add<Counting>(), as every scene builder does.
Counting* build_counting_scene(Engine& engine, Journal& journal, int field = 7) {
    Counting* made = nullptr;
    // The builder keeps references to the caller's journal and to the local `made`, so the scene
    // must be loaded before this function returns and not again later; only `field` is copied.
    engine.scenes().add("s", [&, field](Engine& e) {
        Counting& c = e.create_object("a").add<Counting>();
        c.journal = &journal;
        c.label = "a";
        c.field = field;
        made = &c;
    });
    // Loading now runs the builder before it returns, which is what fills `made`.
    EXPECT_TRUE(engine.load_scene_now("s"));
    return made;
}

TEST(EngineLifecycle, CallbacksRunInFrameOrderAfterTheBuilderSetFields) {
    Journal j;
    Engine engine;
    Counting* c = build_counting_scene(engine, j, 7);
    // Creation has already run inside the load, before any frame, yet after the builder returned:
    // it saw the 7 that was assigned after add.
    EXPECT_EQ(j.str(), "a.create");
    EXPECT_EQ(c->field_at_create, 7);

    step_frames(engine, 3);
    // Start comes once, ahead of the first physics step; each 0.02 s frame then holds exactly one
    // fixed step.
    EXPECT_EQ(j.str(),
              "a.create "
              "a.start a.physics a.update a.late a.gui "
              "a.physics a.update a.late a.gui "
              "a.physics a.update a.late a.gui");
}

TEST(EngineLifecycle, SpawnedTemplateIsCreatedAfterItsBuilderAndPose) {
    Journal j;
    Journal k;
    Engine engine;
    // The builder sets no position; the pose comes from the spawn call and must be in place before
    // on_create reads it.
    engine.templates().add("fish", [&](Engine& e) -> Object& {
        Object& o = e.create_object("fish");
        Counting& c = o.add<Counting>();
        c.journal = &j;
        c.label = "fish";
        c.field = 9;
        return o;
    });
    Object* fish = engine.spawn("fish", Vec3(1.0f, 2.0f, 3.0f));
    ASSERT_NE(fish, nullptr);
    EXPECT_EQ(fish->template_name(), "fish");
    Counting* c = fish->get<Counting>();
    EXPECT_EQ(c->field_at_create, 9);
    EXPECT_EQ(c->position_at_create, Vec3(1.0f, 2.0f, 3.0f));
    // Outside a scene builder, creation is complete by the time spawn returns.
    EXPECT_EQ(j.str(), "fish.create");

    // A scene that spawns and then overrides a field of the spawned copy: still seen at create.
    engine.scenes().add("s", [&](Engine& e) {
        // Inside a scene builder creation waits until the builder ends, which leaves room to
        // replace the journal and the field. Had it run within spawn, the entry would have gone to
        // `j` and the field would have been 9.
        Object* copy = e.spawn("fish");
        copy->get<Counting>()->journal = &k;
        copy->get<Counting>()->field = 11;
    });
    ASSERT_TRUE(engine.load_scene_now("s"));
    EXPECT_EQ(k.str(), "fish.create");
    // The lookup must give the scene's copy with 11, not the earlier fish with 9.
    EXPECT_EQ(engine.find("fish")->get<Counting>()->field_at_create, 11);

    LogCapture log;
    // An unknown name is no fatal error: the caller gets null and the log names the template.
    EXPECT_EQ(engine.spawn("no such template"), nullptr);
    EXPECT_TRUE(log.contains("no such template"));
}

TEST(EngineLifecycle, NothingRunsOnAnInactiveObjectUntilItIsActivated) {
    Journal j;
    Engine engine;
    Object* parent = nullptr;
    engine.scenes().add("s", [&](Engine& e) {
        parent = &e.create_object("parent");
        // The child itself stays switched on; it is held back only through its parent, so this
        // also covers inheritance of the inactive state.
        parent->set_active(false);
        Counting& c = e.create_object("child", parent).add<Counting>();
        c.journal = &j;
        c.field = 3;
    });
    ASSERT_TRUE(engine.load_scene_now("s"));
    step_frames(engine, 5);
    EXPECT_EQ(j.str(), "");

    // Creation happens at activation, not a frame later.
    parent->set_active(true);
    EXPECT_EQ(j.str(), "c.create");
    EXPECT_EQ(engine.find("child")->get<Counting>()->field_at_create, 3);
    // Start was still owed after activation and comes in the next frame, before that frame's
    // physics.
    engine.step(0.02f);
    EXPECT_EQ(j.str(), "c.create c.start c.physics c.update c.late c.gui");

    // Switching off again after start must silence the frame callbacks as well.
    j.clear();
    parent->set_active(false);
    step_frames(engine, 3);
    EXPECT_EQ(j.str(), "");
}

TEST(EngineLifecycle, DisabledBehaviourGetsNoFrameCallbacks) {
    Journal j;
    Engine engine;
    Counting* c = build_counting_scene(engine, j);
    // The object was active during the load, so creation has run; disabling afterwards holds back
    // start and the frame callbacks.
    c->set_enabled(false);
    step_frames(engine, 3);
    EXPECT_EQ(j.str(), "a.create");

    c->set_enabled(true);
    engine.step(0.02f);
    // Start was postponed, not lost: it runs in the first frame after enabling.
    EXPECT_EQ(j.str(), "a.create a.start a.physics a.update a.late a.gui");
}

// Destroys its target (or itself) from a chosen hook.
class Destroyer : public Counting {
public:
    // Null means the behaviour destroys its own object. Otherwise the target must still exist when
    // the hook fires.
    Object* target = nullptr;
    // Compared with "physics", "update" and "destroy"; any other text, such as "none", keeps the
    // behaviour idle.
    std::string at = "update";
    void on_physics_step() override {
        Counting::on_physics_step();
        fire("physics");
    }
    void on_update() override {
        Counting::on_update();
        fire("update");
    }
    void on_destroy() override {
        Counting::on_destroy();
        fire("destroy");
    }

private:
    // Called after the base class hook has journaled, so the entry of the triggering hook comes
    // before any effect of the destroy. Nothing disarms it: it acts on each run of the hook while
    // `at` matches.
    void fire(const std::string& hook) {
        if (hook == at) {
            engine().destroy(target ? *target : object());
        }
    }
};

TEST(EngineLifecycle, DestroyStopsCallbacksAtOnceAndCallsOnDestroyAtEndOfFrame) {
    Journal j;
    Engine engine;
    Destroyer* killer = nullptr;
    Object* victim = nullptr;
    engine.scenes().add("s", [&](Engine& e) {
        killer = &e.create_object("killer").add<Destroyer>();
        killer->journal = &j;
        killer->label = "k";
        // Lets the first frame pass without a destroy, so that every start is over before the
        // journal is cleared.
        killer->at = "none";
        victim = &e.create_object("victim");
        Counting& v = victim->add<Counting>();
        v.journal = &j;
        v.label = "v";
        Counting& kid = e.create_object("kid", victim).add<Counting>();
        kid.journal = &j;
        kid.label = "kid";
    });
    ASSERT_TRUE(engine.load_scene_now("s"));
    engine.step(0.02f);
    j.clear();

    // The killer was created first and so updates first, which is why neither v.update nor
    // kid.update may appear in the coming frame.
    killer->target = victim;
    killer->at = "update";
    // Taken while the victim is alive; it must turn false once the object is gone, where the raw
    // pointer could not tell.
    ObjectRef victim_ref = victim->ref();
    engine.step(0.02f);
    // The victim and its child were already past physics; they miss everything after update.
    EXPECT_EQ(j.str(),
              "k.physics v.physics kid.physics k.update k.late k.gui v.destroy kid.destroy");
    EXPECT_FALSE(victim_ref);
    EXPECT_EQ(engine.find("victim"), nullptr);
    EXPECT_EQ(engine.find("kid"), nullptr);
    // The child goes with its parent, on_destroy running for the parent first, and only the killer
    // remains.
    EXPECT_EQ(engine.object_count(), 1u);
}

TEST(EngineLifecycle, DestroyInsideAPhysicsStepSkipsTheFrameRemainingSteps) {
    Journal j;
    Engine engine;
    engine.scenes().add("s", [&](Engine& e) {
        Destroyer& d = e.create_object("d").add<Destroyer>();
        d.journal = &j;
        d.at = "physics";
    });
    ASSERT_TRUE(engine.load_scene_now("s"));
    engine.step(0.06f);  // three fixed steps
    // The first of the three steps destroys the object, so there is no second c.physics and no
    // update, but on_destroy still comes at the end of the same frame.
    EXPECT_EQ(j.str(), "c.create c.start c.physics c.destroy");
}

// Regression: an object destroyed from another's on_destroy was freed without its own
// on_destroy and stayed in its parent's children list as a dangling pointer.
TEST(EngineLifecycle, ObjectDestroyedFromOnDestroyIsFreedProperly) {
    Journal j;
    Engine engine;
    Object* holder = nullptr;
    Destroyer* first = nullptr;
    engine.scenes().add("s", [&](Engine& e) {
        holder = &e.create_object("holder");
        // Placed under a parent that survives, so that a stale entry in the list of children can
        // be seen afterwards.
        Object& second = e.create_object("second", holder);
        Counting& c = second.add<Counting>();
        c.journal = &j;
        c.label = "second";
        first = &e.create_object("first").add<Destroyer>();
        first->journal = &j;
        first->label = "first";
        first->at = "destroy";
        first->target = &second;
    });
    ASSERT_TRUE(engine.load_scene_now("s"));
    engine.step(0.02f);
    j.clear();
    // Asked for between frames. The next step gives "first" no frame callbacks but still calls its
    // on_destroy, and that hook destroys "second" while the end-of-frame work is under way.
    engine.destroy(first->object());
    engine.step(0.02f);
    // "second" was untouched until then, so it gets its whole frame and is destroyed in the same
    // step, not one frame later.
    EXPECT_EQ(j.str(),
              "second.physics second.update second.late second.gui first.destroy "
              "second.destroy");
    EXPECT_TRUE(holder->children().empty());
    // Only the holder is left.
    EXPECT_EQ(engine.object_count(), 1u);
}

// Regression: shutdown freed the objects without on_destroy unless something had been
// destroyed in the last frame.
TEST(EngineLifecycle, ShutdownCallsOnDestroy) {
    Journal j;
    {
        // The inner scope ends the engine's life while the journal still exists to receive the
        // last entry.
        Engine engine;
        build_counting_scene(engine, j);
        engine.step(0.02f);
        // Cleared before the scope closes, so what remains can only come from the shutdown.
        j.clear();
    }
    EXPECT_EQ(j.str(), "a.destroy");
}

// Throws an EngineError from on_update on chosen frames.
class Faulty : public Counting {
public:
    // Frames count from 1 for the first step, so 2 means the middle one of the three frames
    // stepped below.
    int fail_on_frame = 2;
    void on_update() override {
        Counting::on_update();
        if (engine().time().frame == static_cast<std::uint64_t>(fail_on_frame)) {
            // Reading text as an integer throws the EngineError, so the note below is skipped in
            // that frame.
            Value("text").as_int();
        }
        note("update-done");
    }
};

TEST(EngineLifecycle, EngineErrorInACallbackAbandonsOnlyThatStep) {
    Journal j;
    Engine engine;
    engine.scenes().add("s", [&](Engine& e) {
        Faulty& f = e.create_object("faulty").add<Faulty>();
        f.journal = &j;
        f.label = "f";
        Counting& c = e.create_object("other").add<Counting>();
        c.journal = &j;
        c.label = "o";
    });
    // "faulty" is created before "other", so the error strikes before the other behaviour has had
    // its update.
    ASSERT_TRUE(engine.load_scene_now("s"));
    LogCapture log;
    step_frames(engine, 3);
    // The update is journaled before the throw, so all three frames count here, while
    // "update-done" lacks the failing one. Three late updates show that the faulty behaviour goes
    // on to the next phase of the same frame.
    EXPECT_EQ(j.count("f.update"), 3);
    EXPECT_EQ(j.count("f.update-done"), 2);
    EXPECT_EQ(j.count("f.late"), 3);
    EXPECT_EQ(j.count("o.update"), 3);
    EXPECT_TRUE(log.contains("on_update on \"faulty\"")) << log.str();
    EXPECT_TRUE(log.contains("expected int32, got string")) << log.str();
}

TEST(EngineLifecycle, FindByTagSkipsInactiveAndDestroyedObjects) {
    Engine engine;
    Object& a = engine.create_object("a");
    Object& b = engine.create_object("b");
    Object& c = engine.create_object("c");
    for (Object* o : {&a, &b, &c}) {
        o->set_tag("jidlo");
    }
    b.set_active(false);
    // No frame is stepped in this test, so the object is only marked for destruction, yet both
    // lookups must already pass over it.
    engine.destroy(c);
    EXPECT_EQ(engine.find_with_tag("jidlo"), &a);
    EXPECT_EQ(engine.find_all_with_tag("jidlo"), std::vector<Object*>{&a});
    EXPECT_EQ(engine.find_with_tag("Shark"), nullptr);
    EXPECT_EQ(engine.find("c"), nullptr);
    // Looking up by name does find an inactive object, unlike looking up by tag.
    EXPECT_EQ(engine.find("b"), &b);
}

// ---- time ------------------------------------------------------------------------------

struct StepCase {
    float dt;
    float scale;
    int frames;
    // Where the two limits differ, the test also demands that the count changes from each frame to
    // the next.
    int min_steps;  // per frame
    int max_steps;
};

TEST(EngineTime, FixedStepsFollowGameTimeWithoutDrift) {
    // With fixed steps of 0.02 s, a frame of 0.05 s holds 2.5 steps and must alternate between 2
    // and 3. A frame of 0.04 s at half speed holds exactly one, 0.01 s holds half a step and gives
    // 0 or 1, and scale 0 gives none.
    const StepCase cases[] = {
        {0.02f, 1.0f, 10000, 1, 1},  // one step every frame, for ever
        {0.05f, 1.0f, 1000, 2, 3},  {0.04f, 0.5f, 1000, 1, 1},
        {0.01f, 1.0f, 1000, 0, 1},  {0.02f, 0.0f, 100, 0, 0},
    };
    for (const StepCase& sc : cases) {
        SCOPED_TRACE(testing::Message() << "dt " << sc.dt << " scale " << sc.scale);
        Journal j;
        Engine engine;
        Counting* c = build_counting_scene(engine, j);
        engine.set_time_scale(sc.scale);
        int total = 0;
        // No real count equals -1, so the first frame passes the alternation check.
        int previous = -1;
        for (int f = 0; f < sc.frames; ++f) {
            const int before = j.count("a.physics");
            engine.step(sc.dt);
            const int steps = j.count("a.physics") - before;
            ASSERT_GE(steps, sc.min_steps) << "frame " << f;
            ASSERT_LE(steps, sc.max_steps) << "frame " << f;
            if (sc.min_steps != sc.max_steps) {
                ASSERT_NE(steps, previous) << "frame " << f << ": steps must alternate";
            }
            previous = steps;
            total += steps;
        }
        // The time covered by whole steps may differ from game time by one step at most, however
        // many frames have passed.
        EXPECT_NEAR(total * 0.02, engine.game_time(), 0.02);
        EXPECT_NEAR(engine.game_time(), double(sc.dt) * sc.scale * sc.frames, 1e-3);
        // At scale 0 no physics callback ran, so there is nothing recorded to compare.
        if (total > 0) {
            EXPECT_FLOAT_EQ(c->physics_dt, GameTime::fixed_delta);
            EXPECT_TRUE(c->physics_flag);
        }
        EXPECT_FALSE(engine.in_physics_step());
    }
}

TEST(EngineTime, TimeScaleZeroStopsGameTimeButNotFrames) {
    Journal j;
    Engine engine;
    build_counting_scene(engine, j);
    step_frames(engine, 10);
    const double t = engine.game_time();
    engine.set_time_scale(0.0f);
    j.clear();
    step_frames(engine, 10);
    // Compared exactly: a stopped clock may not gain even a rounding error.
    EXPECT_EQ(engine.game_time(), t);
    EXPECT_EQ(engine.delta_time(), 0.0f);
    EXPECT_FLOAT_EQ(engine.time().unscaled_delta, 0.02f);
    EXPECT_EQ(j.count("a.physics"), 0);
    EXPECT_EQ(j.count("a.update"), 10);

    engine.set_time_scale(1.0f);
    engine.step(0.02f);
    EXPECT_NEAR(engine.game_time(), t + 0.02, 1e-6);
    // One step and no more: the ten stopped frames left no backlog to catch up with.
    EXPECT_EQ(j.count("a.physics"), 1);
}

TEST(EngineTime, BadFrameTimesAndScalesKeepTheClockSound) {
    Engine engine;
    LogCapture log;
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(), -1.0f};
    // Each value is tried both as a frame time and as a scale. The order matters, because -1 comes
    // last and leaves the scale at 0 for the good frame that follows.
    for (float dt : bad) {
        engine.step(dt);
        engine.set_time_scale(dt);
    }
    engine.step(0.02f);
    EXPECT_TRUE(std::isfinite(engine.game_time()));
    EXPECT_NEAR(engine.game_time(), 0.0, 1e-9);  // the last scale set was -1 → 0
    engine.set_time_scale(1.0f);
    engine.step(0.02f);
    // The clock moves on from 0 by one plain frame, so neither the NaN nor the infinity has left a
    // trace in it.
    EXPECT_NEAR(engine.game_time(), 0.02, 1e-6);
    EXPECT_TRUE(log.contains("finite")) << log.str();
}

// ---- scenes ----------------------------------------------------------------------------

// Asks for scene `next` from its update on a chosen frame.
class SceneSwitcher : public Counting {
public:
    std::string next;
    // At 0 no change is asked for, since the first stepped frame is number 1; scene "two" relies
    // on this.
    std::uint64_t on_frame = 0;
    std::string loaded;
    void on_update() override {
        Counting::on_update();
        if (engine().time().frame == on_frame) {
            // Only a request: the scene is replaced at the end of the frame, so the object running
            // this update is still there for the rest of it.
            engine().load_scene(next);
        }
    }
    void on_scene_loaded(const std::string& scene) override { loaded = scene; }
    // Makes tick reachable by name, which invoke_repeating needs.
    void operations(OperationTable& table) override { table.add("tick", &SceneSwitcher::tick); }
    void tick() { note("tick"); }
};

TEST(EngineScenes, LoadSceneAtEndOfFrameReplacesTheOldScene) {
    Journal j;
    Engine engine;
    engine.scenes().add("one", [&](Engine& e) {
        SceneSwitcher& s = e.create_object("one-object").add<SceneSwitcher>();
        s.journal = &j;
        s.label = "one";
        s.next = "two";
        s.on_frame = 3;
        Counting& kid = e.create_object("one-kid", &s.object()).add<Counting>();
        kid.journal = &j;
        kid.label = "kid";
    });
    engine.scenes().add("two", [&](Engine& e) {
        SceneSwitcher& s = e.create_object("two-object").add<SceneSwitcher>();
        s.journal = &j;
        s.label = "two";
    });
    ASSERT_TRUE(engine.load_scene_now("one"));
    Object* one = engine.find("one-object");
    ObjectRef one_ref = one->ref();
    ObjectRef kid_ref = engine.find("one-kid")->ref();
    // The loaded notice has been delivered by the time load_scene_now returns.
    EXPECT_EQ(one->get<SceneSwitcher>()->loaded, "one");
    // Leaves a call pending across the scene change; it must disappear with its behaviour instead
    // of ticking in scene "two".
    one->get<SceneSwitcher>()->invoke_repeating("tick", 0.0, 0.02);

    step_frames(engine, 2);
    j.clear();
    engine.step(0.02f);  // frame 3 asks for "two"
    EXPECT_FALSE(one_ref);
    EXPECT_FALSE(kid_ref);
    EXPECT_EQ(engine.scene_name(), "two");
    ASSERT_NE(engine.find("two-object"), nullptr);
    EXPECT_EQ(engine.find("two-object")->get<SceneSwitcher>()->loaded, "two");
    // Both objects of scene "one" are gone, the child included.
    EXPECT_EQ(engine.object_count(), 1u);
    // The whole frame ran in the old scene before it went.
    EXPECT_EQ(j.str(),
              "one.physics kid.physics one.update kid.update one.tick one.late kid.late one.gui "
              "kid.gui one.destroy kid.destroy two.create");

    // Game time counts from the start of the application, not of the scene.
    EXPECT_NEAR(engine.game_time(), 0.06, 1e-6);
    j.clear();
    step_frames(engine, 5);
    EXPECT_NEAR(engine.game_time(), 0.16, 1e-6);
    EXPECT_EQ(j.count("one.tick"), 0);
    EXPECT_EQ(j.count("two.update"), 5);
}

TEST(EngineScenes, UnknownSceneIsLoggedAndIgnored) {
    Journal j;
    Engine engine;
    build_counting_scene(engine, j);
    LogCapture log;
    // The deferred form returns nothing to check, so its refusal shows only in the log; the
    // immediate form also returns false.
    engine.load_scene("nowhere");
    EXPECT_FALSE(engine.load_scene_now("elsewhere"));
    // Gives the deferred request the ends of two frames in which it could wrongly take effect.
    step_frames(engine, 2);
    EXPECT_EQ(engine.scene_name(), "s");
    EXPECT_NE(engine.find("a"), nullptr);
    EXPECT_TRUE(log.contains("nowhere"));
    EXPECT_TRUE(log.contains("elsewhere"));
}

// A type that is never registered as a service.
struct Missing {};

TEST(EngineServicesDeathTest, MissingServiceIsAProgrammerError) {
    Engine engine;
    // The find form is for optional services and gives null; the other form ends the process, and
    // its message must contain "missing".
    EXPECT_EQ(engine.find_service<Missing>(), nullptr);
    EXPECT_DEATH(engine.service<Missing>(), "missing");
}

}  // namespace
}  // namespace fintide
