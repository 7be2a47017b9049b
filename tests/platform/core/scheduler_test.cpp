/*
 * Checks operations called by name after a delay and coroutine routines resumed frame by frame,
 * both measured in game time. One behaviour offers the operations and journals each run with its
 * frame number, so a@6 means that "a" ran in frame 6. Each test starts with a fresh engine and a
 * single object in a loaded scene; what happens before the first step is journaled as frame 0. The
 * tests then step frames and change the time scale, cancel, stop or destroy in between.
 */
#include "platform/core/scheduler.h"

#include <gtest/gtest.h>

#include "platform/core/core_fixture.h"

namespace fintide {
namespace {

using test::Journal;
using test::LogCapture;
using test::step_frames;

// Deferred calls and routines by name, journaled with the frame they ran in.
class Timed : public Behaviour {
public:
    Journal* journal = nullptr;
    // Runs of "again" still allowed, the current one included: a budget of 1 runs once and does
    // not reschedule.
    int again_budget = 0;
    int* frames_destroyed = nullptr;  // routine frames torn down (RAII local in the coroutine)
    bool start_in_late = false;
    bool start_in_update = false;

    // Only operations listed here can be invoked or started by name; waiter, frames and faulty are
    // started from the routine object instead.
    void operations(OperationTable& t) override {
        t.add("a", &Timed::a);
        t.add("b", &Timed::b);
        t.add("c", &Timed::c);
        t.add("again", &Timed::again);
        t.add("takes_int", &Timed::takes_int);
        t.add("ticker", &Timed::ticker);
        t.add("other_ticker", &Timed::other_ticker);
    }
    void a() { note("a"); }
    void b() { note("b"); }
    void c() { note("c"); }
    // A deferred call carries no argument, so the null it gets cannot become an int and the body
    // is not reached.
    void takes_int(int) { note("takes_int"); }
    // Schedules itself again with no delay: must run once per frame, never loop.
    void again() {
        note("again");
        if (--again_budget > 0) {
            invoke("again", 0.0);
        }
    }

    // Lives inside a coroutine frame and counts when that frame is torn down, whether the routine
    // ended, failed or was stopped halfway.
    struct Guard {
        int* counter;
        ~Guard() {
            if (counter) {
                ++*counter;
            }
        }
    };

    // Never returns by itself, so its guard can only count once the scheduler frees the frame.
    Routine ticker() {
        Guard guard{frames_destroyed};
        for (;;) {
            note("tick");
            co_await next_frame();
        }
    }
    Routine other_ticker() {
        for (;;) {
            note("other");
            co_await next_frame();
        }
    }
    Routine waiter(double seconds) {
        Guard guard{frames_destroyed};
        note("wait-begin");
        co_await wait_seconds(seconds);
        note("wait-end");
        co_await wait_seconds(seconds);
        note("wait-end2");
    }
    // Notes "step" once for each count, a frame apart, and "done" one frame after the last:
    // frames(3) spans four runs.
    Routine frames(int count) {
        for (int i = 0; i < count; ++i) {
            note("step");
            co_await next_frame();
        }
        note("done");
    }
    Routine faulty() {
        Guard guard{frames_destroyed};
        note("faulty-1");
        co_await next_frame();
        note(Value(1.5f).as_string());  // throws EngineError
        note("faulty-unreachable");
    }

    void on_update() override {
        if (start_in_update) {
            // Cleared first, so the routine is started in one frame only.
            start_in_update = false;
            start_routine(frames(3));
        }
    }
    void on_late_update() override {
        if (start_in_late) {
            start_in_late = false;
            start_routine(frames(3));
        }
    }

    void note(const std::string& what) {
        if (journal) {
            journal->note(what + "@" + std::to_string(engine().time().frame));
        }
    }
};

struct SchedulerFixture : testing::Test {
    Journal j;
    Engine engine;
    Timed* t = nullptr;
    int destroyed_frames = 0;

    void SetUp() override {
        engine.scenes().add("s", [this](Engine& e) {
            t = &e.create_object("timed").add<Timed>();
            t->journal = &j;
            t->frames_destroyed = &destroyed_frames;
        });
        // A failure here makes gtest skip the test body, which uses `t` without a check.
        ASSERT_TRUE(engine.load_scene_now("s"));
    }
};

using DeferredCalls = SchedulerFixture;

TEST_F(DeferredCalls, RunInDueOrderOnceGameTimeReachesThem) {
    t->invoke("b", 0.5);
    t->invoke("a", 0.1);
    t->invoke("c", 0.1);  // same due time as "a", asked later: runs after it
    EXPECT_TRUE(t->is_invoking("a"));
    step_frames(engine, 5);  // 0.1 s at 0.02 s a frame, in float steps: just short of 0.1
    EXPECT_EQ(j.str(), "");
    step_frames(engine, 26);
    // 0.5 s is 25 frames of 0.02 s, but the float steps add up to slightly less, so "b" waits for
    // frame 26, just as the 0.1 s calls wait for frame 6.
    EXPECT_EQ(j.str(), "a@6 c@6 b@26");
    EXPECT_FALSE(t->is_invoking("a"));
    EXPECT_FALSE(t->is_invoking("b"));
}

TEST_F(DeferredCalls, RepeatingCallKeepsItsPeriodWithoutDrift) {
    t->invoke_repeating("a", 0.1, 0.25);
    step_frames(engine, 5000);  // 100 s
    // Due at 0.1, 0.35, ..., 99.85: 400 calls; the period is added to the due time, so a late
    // frame never pushes the later calls back.
    EXPECT_EQ(j.count("a@6"), 1);
    EXPECT_EQ(static_cast<int>(j.events.size()), 400);
    // The last due time is 0.1 + 399 * 0.25 = 99.85 s. That lies between frames 4992 and 4993, so
    // the later one runs it.
    EXPECT_EQ(j.events.back(), "a@4993");
    EXPECT_TRUE(t->is_invoking("a"));

    LogCapture log;
    // A period of 0 would always be due again at once, so the call is refused and logged rather
    // than scheduled.
    t->invoke_repeating("b", 0.0, 0.0);
    EXPECT_FALSE(t->is_invoking("b"));
    EXPECT_TRUE(log.contains("period above 0"));
}

TEST_F(DeferredCalls, CancelByNameAndAll) {
    t->invoke_repeating("a", 0.0, 0.02);
    t->invoke("b", 0.1);
    t->invoke("c", 0.1);
    engine.step(0.02f);
    t->cancel_invoke("b");
    EXPECT_FALSE(t->is_invoking("b"));
    EXPECT_TRUE(t->is_invoking("a"));
    EXPECT_TRUE(t->is_invoking("c"));
    step_frames(engine, 10);
    // Both were due in frame 6. That "c" ran there shows "b" was stopped by the cancel and not by
    // its timing.
    EXPECT_EQ(j.count("b@6"), 0);
    EXPECT_EQ(j.count("c@6"), 1);

    // Without a name, every call of this behaviour is cancelled, the repeating one included.
    t->cancel_invoke();
    EXPECT_FALSE(t->is_invoking("a"));
    j.clear();
    step_frames(engine, 10);
    EXPECT_EQ(j.str(), "");
}

TEST_F(DeferredCalls, StopWhileTimeScaleIsZeroAndResumeAfter) {
    engine.set_time_scale(0.0f);
    t->invoke("a", 0.0);  // due now: still waits while time stands still
    t->invoke("b", 0.1);
    step_frames(engine, 100);
    EXPECT_EQ(j.str(), "");
    EXPECT_TRUE(t->is_invoking("a"));
    EXPECT_TRUE(t->is_invoking("b"));

    engine.set_time_scale(1.0f);
    step_frames(engine, 6);
    // Frames are numbered on while time stands still, so the first moving frame is 101. "a" runs
    // there and "b" needs six moving frames, as it would without the pause.
    EXPECT_EQ(j.str(), "a@101 b@106");
}

TEST_F(DeferredCalls, CallOnADestroyedBehaviourNeverRuns) {
    t->invoke("a", 0.0);
    t->invoke_repeating("b", 0.0, 0.02);
    engine.destroy(t->object());
    // The answer changes at the moment of the destroy, before any frame has cleaned up.
    EXPECT_FALSE(t->is_invoking("a"));
    step_frames(engine, 10);
    EXPECT_EQ(j.str(), "");
    EXPECT_EQ(engine.scheduler().pending(), 0u);
}

TEST_F(DeferredCalls, CallThatSchedulesItselfRunsNextFrameNotInALoop) {
    t->again_budget = 50;
    t->invoke("again", 0.0);
    step_frames(engine, 5);
    // The budget of 50 is far from spent after five frames, so a loop within one frame would show
    // up as many entries with the same number.
    EXPECT_EQ(j.str(), "again@1 again@2 again@3 again@4 again@5");
}

TEST_F(DeferredCalls, BadNamesAndArgumentsAreLogged) {
    LogCapture log;
    // The unknown name fails at this call, while "takes_int" is a known name and fails only when
    // the step runs it.
    t->invoke("nope", 0.0);
    t->invoke("takes_int", 0.0);
    engine.step(0.02f);
    EXPECT_TRUE(log.contains("\"nope\" names no operation")) << log.str();
    EXPECT_TRUE(log.contains("expected int32, got null")) << log.str();
    // The call was found; its argument failed.
    EXPECT_FALSE(log.contains("\"takes_int\" names no operation")) << log.str();
    EXPECT_EQ(j.str(), "");
}

// A misspelt deferred call used to be reported only when it fell due, maybe minutes later.
TEST_F(DeferredCalls, AnUnknownNameIsReportedWhenInvokedAndNeverScheduled) {
    LogCapture log;
    // No frame is stepped in this test, so the log entry can only come from the call itself.
    t->invoke("nope", 60.0);
    t->invoke_repeating("nope either", 60.0, 1.0);
    EXPECT_TRUE(log.contains("\"nope\" names no operation")) << log.str();
    EXPECT_TRUE(log.contains("\"nope either\" names no operation")) << log.str();
    EXPECT_FALSE(t->is_invoking("nope"));
    EXPECT_EQ(engine.scheduler().pending(), 0u);
}

using Routines = SchedulerFixture;

TEST_F(Routines, FirstStepRunsAtStartThenOneStepPerFrame) {
    t->start_routine(t->frames(3));
    // The body runs up to its first wait inside start_routine, before any frame.
    EXPECT_EQ(j.str(), "step@0");
    step_frames(engine, 5);
    EXPECT_EQ(j.str(), "step@0 step@1 step@2 done@3");
    EXPECT_EQ(engine.scheduler().pending(), 0u);
}

TEST_F(Routines, NextFrameResumesOnTheNextFrameWhicheverPhaseStartedIt) {
    engine.step(0.02f);
    t->start_in_update = true;
    step_frames(engine, 4);
    // Routines are resumed later in frame 2 than the update that started this one, yet it must not
    // take a second step in that frame.
    EXPECT_EQ(j.str(), "step@2 step@3 step@4 done@5");

    // Regression: a routine started after the frame's run (late update) skipped a frame.
    j.clear();
    t->start_in_late = true;
    step_frames(engine, 4);
    EXPECT_EQ(j.str(), "step@6 step@7 step@8 done@9");
}

TEST_F(Routines, WaitSecondsCountsScaledGameTime) {
    engine.set_time_scale(0.5f);
    // At half speed a frame adds 0.01 s: 20 frames give 0.20 s and the 21st reaches 0.21 s, past
    // the wait.
    t->start_routine(t->waiter(0.205));
    step_frames(engine, 20);  // 0.2 s of game time: not yet
    EXPECT_EQ(j.str(), "wait-begin@0");
    engine.step(0.02f);
    EXPECT_EQ(j.str(), "wait-begin@0 wait-end@21");

    // Paused: the second wait does not move on, however many frames pass.
    engine.set_time_scale(0.0f);
    step_frames(engine, 100);
    engine.set_time_scale(1.0f);
    step_frames(engine, 10);
    EXPECT_EQ(j.str(), "wait-begin@0 wait-end@21");
    engine.step(0.02f);
    // At full speed ten more frames are still too few and the eleventh ends the wait, in frame 21
    // + 100 + 11 = 132.
    EXPECT_EQ(j.str(), "wait-begin@0 wait-end@21 wait-end2@132");
    EXPECT_EQ(destroyed_frames, 1);
}

TEST_F(Routines, StopByNameAndStopAll) {
    EXPECT_TRUE(t->call("ticker"));  // a routine operation starts under its own name
    t->start_routine("other_ticker");
    engine.step(0.02f);
    t->stop_routine("ticker");
    EXPECT_EQ(destroyed_frames, 0);  // stopped, freed at the next run
    step_frames(engine, 2);
    // The ticker's last entry is from frame 1: a stopped routine is not resumed, even though its
    // frame still exists for a while.
    EXPECT_EQ(j.str(), "tick@0 other@0 tick@1 other@1 other@2 other@3");
    EXPECT_EQ(destroyed_frames, 1);

    t->start_routine("ticker");
    t->stop_all_routines();
    // Starting the ticker journals its first step at once, so the journal is cleared only after
    // the stop.
    j.clear();
    step_frames(engine, 3);
    EXPECT_EQ(j.str(), "");
    EXPECT_EQ(engine.scheduler().pending(), 0u);
    // One for each ticker; other_ticker holds no guard and adds nothing.
    EXPECT_EQ(destroyed_frames, 2);

    LogCapture log;
    t->start_routine("no_routine");
    EXPECT_TRUE(log.contains("no routine named \"no_routine\""));
}

TEST_F(Routines, RoutineOfADestroyedObjectIsFreedWithoutRunning) {
    t->start_routine("ticker");
    t->start_routine(t->waiter(1.0));
    engine.step(0.02f);
    j.clear();
    // Even paused, the frames go with the object, while the behaviour is still valid.
    engine.set_time_scale(0.0f);
    engine.destroy(t->object());
    // Destroying the object only marks it; the coroutine frames are freed during the next step.
    EXPECT_EQ(destroyed_frames, 0);
    engine.step(0.02f);
    EXPECT_EQ(destroyed_frames, 2);
    EXPECT_EQ(engine.scheduler().pending(), 0u);
    engine.set_time_scale(1.0f);
    // 60 frames make 1.2 s, longer than the 1 s wait, so a waiter that had survived would journal
    // here.
    step_frames(engine, 60);
    EXPECT_EQ(j.str(), "");
}

TEST_F(Routines, EngineErrorEndsOnlyThatRoutine) {
    LogCapture log;
    // The name given here is the one the log uses when the routine fails.
    t->start_routine(t->faulty(), "faulty");
    t->start_routine("other_ticker");
    step_frames(engine, 3);
    EXPECT_EQ(j.str(), "faulty-1@0 other@0 other@1 other@2 other@3");
    // The error unwinds the coroutine, so its guard counts even though the routine never reached
    // its end.
    EXPECT_EQ(destroyed_frames, 1);
    EXPECT_TRUE(log.contains("faulty on \"timed\": expected string, got float")) << log.str();
}

}  // namespace
}  // namespace fintide
