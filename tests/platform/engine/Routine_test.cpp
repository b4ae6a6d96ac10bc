#include "EngineFixture.h"

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/detail/World.h"

#include <gmock/gmock.h>

#include <cstring>
#include <functional>
#include <vector>

using namespace zarn::engine;
using namespace zarn::engine::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Owns the routines under test; what they note, with the frame, goes to a list
// that outlives it.
class Runner : public Component {
public:
  std::vector<std::string>* notes = nullptr;
  void Note(const std::string& what) { notes->push_back(what + "@" + std::to_string(Time::FrameCount())); }
};

// Sets a flag when the coroutine frame holding it is destroyed.
struct FrameGuard {
  bool* destroyed;
  ~FrameGuard() { *destroyed = true; }
};

Routine WaitScaled(Runner& r, double s) {
  co_await WaitSeconds(s);
  r.Note("end");
}
Routine WaitUnscaled(Runner& r, double s) {
  co_await WaitUnscaledSeconds(s);
  r.Note("end");
}
Routine WaitOneFrame(Runner& r) {
  co_await WaitFrame();
  r.Note("end");
}
Routine Inner(Runner& r) {
  r.Note("inner first");
  co_await WaitFrame();
  r.Note("inner second");
}
Routine Outer(Runner& r) {
  r.Note("outer first");
  co_await Inner(r);
  r.Note("outer after inner");
  co_await WaitFrame();
  r.Note("end");
}
Routine Immediate(Runner& r) {
  r.Note("immediate");
  co_return;
}
Routine OuterOfImmediate(Runner& r) {
  co_await Immediate(r);
  r.Note("end");  // the nested routine ended in its first step: no frame lost
}
Routine Guarded(Runner& r, bool* destroyed) {
  FrameGuard guard{destroyed};
  r.Note("start");
  co_await WaitFrame();  // a destroyed component still runs this one: it goes at the end of the frame
  co_await WaitFrame();
  r.Note("end");
}
Routine GuardedOuter(Runner& r, bool* inner, bool* outer) {
  FrameGuard guard{outer};
  co_await Guarded(r, inner);
  r.Note("outer end");
}
Routine Forever(Runner& r, std::string name) {
  while (true) {
    co_await WaitFrame();
    r.Note(name);
  }
}
Routine Throws(Runner& r) {
  co_await WaitFrame();
  throw std::runtime_error("bad step");
}
Routine CatchesNested(Runner& r) {
  try {
    co_await Throws(r);
  } catch (const std::exception& e) {
    r.Note(std::string("caught ") + e.what());
  }
}
Routine StopsItself(Runner& r) {
  co_await WaitFrame();
  r.Note("stopping");
  r.StopAllRoutines();
  r.Note("rest of the step");  // the step runs on to its next wait
  co_await WaitFrame();
  r.Note("never");
}
Routine WaitsFor(Runner& r, std::shared_ptr<AsyncRequest> request) {
  co_await WaitUntilDone(request);
  r.Note("end");
}

class Routines : public EngineTest {
protected:
  Routines() { runner.notes = &notes; }
  std::vector<std::string> notes;
  Runner& runner = *SceneObject::Create("runner").AddComponent<Runner>();
};

// Where a routine is started: between frames, or inside frame 1 from a
// component's first-frame or frame callback.
enum class StartedIn { BetweenFrames, OnFirstFrame, OnFrame };

// Runs a start action once, from the callback its case names.
class Starter : public Component {
public:
  StartedIn when = StartedIn::OnFrame;
  std::function<void()> start;

protected:
  void OnFirstFrame() override { Fire(StartedIn::OnFirstFrame); }
  void OnFrame() override { Fire(StartedIn::OnFrame); }

private:
  void Fire(StartedIn moment) {
    if (moment != when || !start) return;
    auto once = std::move(start);
    start = nullptr;
    once();
  }
};

struct TimingCase {
  const char* name;
  float timeScale;
  double dt;
  std::function<Routine(Runner&)> make;
  int endFrame;  // 0: still waiting after 20 frames
  StartedIn startedIn = StartedIn::BetweenFrames;
};

class RoutineTiming : public Routines, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(RoutineTiming, EndsOnTheExpectedFrame) {
  const TimingCase& c = GetParam();
  Time::SetTimeScale(c.timeScale);
  if (c.startedIn == StartedIn::BetweenFrames) {
    runner.StartRoutine(c.make(runner));
  } else {
    auto& starter = *SceneObject::Create("starter").AddComponent<Starter>();
    starter.when = c.startedIn;
    starter.start = [&] { runner.StartRoutine(c.make(runner)); };
  }
  Frames(20, c.dt);
  if (c.endFrame == 0) {
    EXPECT_THAT(notes, IsEmpty());
  } else {
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back(), "end@" + std::to_string(c.endFrame));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Waits, RoutineTiming,
    ::testing::Values(
        // 0.1 s of scaled time at scale 0.5 and 0.05 s frames: 0.2 s, frame 4.
        TimingCase{"ScaledAtHalfSpeed", 0.5f, 0.05, [](Runner& r) { return WaitScaled(r, 0.1); }, 4},
        TimingCase{"ScaledAtNormalSpeed", 1.0f, 0.05, [](Runner& r) { return WaitScaled(r, 0.1); }, 2},
        TimingCase{"ScaledAtDoubleSpeed", 2.0f, 0.05, [](Runner& r) { return WaitScaled(r, 0.1); }, 1},
        TimingCase{"ScaledWhilePaused", 0.0f, 0.05, [](Runner& r) { return WaitScaled(r, 0.1); }, 0},
        TimingCase{"UnscaledIgnoresHalfSpeed", 0.5f, 0.05, [](Runner& r) { return WaitUnscaled(r, 0.1); }, 2},
        TimingCase{"UnscaledIgnoresPause", 0.0f, 0.05, [](Runner& r) { return WaitUnscaled(r, 0.1); }, 2},
        TimingCase{"ZeroSecondsIsNextFrame", 1.0f, 0.05, [](Runner& r) { return WaitScaled(r, 0.0); }, 1},
        TimingCase{"NegativeSecondsIsNextFrame", 1.0f, 0.05, [](Runner& r) { return WaitScaled(r, -1.0); }, 1},
        TimingCase{"NegativeUnscaledIsNextFrame", 0.0f, 0.05, [](Runner& r) { return WaitUnscaled(r, -1.0); }, 1},
        TimingCase{"ZeroSecondsWhilePausedIsNextFrame", 0.0f, 0.05, [](Runner& r) { return WaitScaled(r, 0.0); }, 1},
        TimingCase{"OneFrame", 1.0f, 0.05, [](Runner& r) { return WaitOneFrame(r); }, 1},
        // A wait begun inside frame 1 ends on frame 2, never in the frame that began it.
        TimingCase{"OneFrameFromOnFirstFrame", 1.0f, 0.05, [](Runner& r) { return WaitOneFrame(r); }, 2,
                   StartedIn::OnFirstFrame},
        TimingCase{"OneFrameFromOnFrame", 1.0f, 0.05, [](Runner& r) { return WaitOneFrame(r); }, 2, StartedIn::OnFrame},
        TimingCase{"ZeroSecondsFromOnFrame", 1.0f, 0.05, [](Runner& r) { return WaitScaled(r, 0.0); }, 2,
                   StartedIn::OnFrame},
        TimingCase{"NestedRunsToItsEndFirst", 1.0f, 0.05, [](Runner& r) { return Outer(r); }, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Routines, FirstStepsRunInsideTheCallerNestedOnesToo) {
  runner.StartRoutine(Outer(runner));
  EXPECT_THAT(notes, ElementsAre("outer first@0", "inner first@0"));
  Frames(2);
  EXPECT_THAT(notes, ElementsAre("outer first@0", "inner first@0", "inner second@1", "outer after inner@1",
                                        "end@2"));
}

TEST_F(Routines, ANestedRoutineThatEndsAtOnceLosesNoFrame) {
  RoutineHandle handle = runner.StartRoutine(OuterOfImmediate(runner));
  EXPECT_FALSE(handle);  // ended inside the call
  EXPECT_THAT(notes, ElementsAre("immediate@0", "end@0"));
}

TEST_F(Routines, AWaitStartedDuringTheRoutineStepStillWaitsAFrame) {
  runner.StartRoutine(Outer(runner));  // resumes in frame 1 and waits again at once
  Frames(1);
  EXPECT_THAT(notes.back(), "outer after inner@1");
}

Routine TracesEachFrame() {
  while (true) {
    co_await WaitFrame();
    Trace().push_back("routine");
  }
}

// Within a frame: every component's OnFrame, then the routines, then every
// OnLateFrame.
TEST_F(Routines, RoutinesResumeBetweenTheFrameAndTheLateFrameCallbacks) {
  auto& a = *SceneObject::Create("a").AddComponent<Recorder>();
  SceneObject::Create("b").AddComponent<Recorder>();
  a.StartRoutine(TracesEachFrame());
  Frames(1);
  Trace().clear();
  Frames(1);
  EXPECT_THAT(Trace(), ElementsAre("a.OnFrame", "b.OnFrame", "routine", "a.OnLateFrame", "b.OnLateFrame"));
}

TEST_F(Routines, RoutinesResumeInTheOrderTheyStarted) {
  runner.StartRoutine(Forever(runner, "b"));
  runner.StartRoutine(Forever(runner, "a"));
  Frames(2);
  EXPECT_THAT(notes, ElementsAre("b@1", "a@1", "b@2", "a@2"));
}

TEST_F(Routines, RequestWaitsEndTheFrameAfterTheRequestIsDone) {
  auto request = std::make_shared<AsyncRequest>();
  runner.StartRoutine(WaitsFor(runner, request));
  Frames(3);
  EXPECT_THAT(notes, IsEmpty());
  request->Complete();
  Frames(1);
  EXPECT_THAT(notes, ElementsAre("end@4"));

  notes.clear();
  runner.StartRoutine(WaitsFor(runner, request));  // already done: goes on at once
  runner.StartRoutine(WaitsFor(runner, nullptr));  // no request counts as done
  EXPECT_THAT(notes, ElementsAre("end@4", "end@4"));
}

struct StopCase {
  const char* name;
  std::function<void(Runner&, RoutineHandle)> stop;
};

class RoutineStop : public Routines, public ::testing::WithParamInterface<StopCase> {};

TEST_P(RoutineStop, DropsPendingStepsAndFreesTheirFrames) {
  bool inner = false, outer = false;
  RoutineHandle handle = runner.StartRoutine(GuardedOuter(runner, &inner, &outer));
  ASSERT_TRUE(handle);
  GetParam().stop(runner, handle);
  Frames(3);
  EXPECT_THAT(notes, ElementsAre("start@0"));
  EXPECT_TRUE(inner);
  EXPECT_TRUE(outer);
  EXPECT_EQ(engine->GetWorld().routines.PendingCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RoutineStop,
    ::testing::Values(StopCase{"StopAllRoutines", [](Runner& r, RoutineHandle) { r.StopAllRoutines(); }},
                      StopCase{"StopRoutine", [](Runner& r, RoutineHandle h) { r.StopRoutine(h); }},
                      StopCase{"DisableComponent", [](Runner& r, RoutineHandle) { r.SetEnabled(false); }},
                      StopCase{"DeactivateObject", [](Runner& r, RoutineHandle) { r.Object().SetActive(false); }},
                      StopCase{"DeactivateParent",
                               [](Runner& r, RoutineHandle) {
                                 SceneObject& parent = SceneObject::Create("parent");
                                 r.Object().SetParent(&parent);
                                 parent.SetActive(false);
                               }},
                      StopCase{"DestroyComponent", [](Runner& r, RoutineHandle) { Component::Destroy(&r); }},
                      StopCase{"DestroyObject", [](Runner& r, RoutineHandle) { SceneObject::Destroy(&r.Object()); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Reservations make spare tasks only where the tasks of ended routines lack:
// one frame's reservations add up, less the routines started meanwhile, and
// a later frame starts counting again.
TEST_F(Routines, AReservationMakesSpareTasksOnlyWhereTheEndedRoutinesOnesLack) {
  auto& routines = engine->GetWorld().routines;
  for (int i = 0; i < 10; ++i) runner.StartRoutine(WaitOneFrame(runner));
  Frames(2);
  ASSERT_EQ(routines.PendingCount(), 0u);
  const std::size_t ended = routines.SpareCount();
  ASSERT_GE(ended, 10u);
  const struct {
    std::size_t reserve;
    int started;        // routines started right after the reservation
    bool nextFrame;     // the reservation is made in a later frame
    std::size_t spare;  // spare tasks after it
  } steps[] = {
      {4, 0, false, ended},              // the ended routines' tasks hold it
      {ended, 0, false, ended + 4},      // this frame's reservations add up
      {3, 3, false, ended + 4},          // ended + 7 reserved, three of them started
      {ended + 6, 0, true, ended + 6},   // a new frame counts only its own
  };
  std::size_t pending = 0;
  for (const auto& step : steps) {
    if (step.nextFrame) Frames(1);
    routines.Reserve(step.reserve);
    for (int i = 0; i < step.started; ++i) runner.StartRoutine(Forever(runner, "kept"));
    pending += static_cast<std::size_t>(step.started);
    EXPECT_EQ(routines.SpareCount(), step.spare) << step.reserve;
  }
  EXPECT_EQ(routines.PendingCount(), pending);
}

TEST_F(Routines, StopRoutineLeavesTheOthers) {
  RoutineHandle a = runner.StartRoutine(Forever(runner, "a"));
  runner.StartRoutine(Forever(runner, "b"));
  runner.StopRoutine(a);
  runner.StopRoutine(a);  // already stopped
  Frames(1);
  EXPECT_THAT(notes, ElementsAre("b@1"));
}

// Stopping every routine of a component stops all it has pending, whatever
// became of its earlier ones (ended at once, ended later, stopped one by one,
// all stopped before), and none of another component's.
TEST_F(Routines, StopAllStopsEveryPendingRoutineOfItsOwnerHoweverItsEarlierOnesEnded) {
  Runner& other = *SceneObject::Create("other").AddComponent<Runner>();
  other.notes = &notes;
  runner.StartRoutine(Immediate(runner));     // ends inside its start
  runner.StartRoutine(WaitOneFrame(runner));  // ends in frame 1
  runner.StopRoutine(runner.StartRoutine(Forever(runner, "stopped")));
  runner.StartRoutine(Forever(runner, "a"));
  other.StartRoutine(Forever(other, "other"));
  Frames(2);
  runner.StartRoutine(Forever(runner, "b"));
  runner.StopAllRoutines();
  Frames(1);
  runner.StartRoutine(Forever(runner, "c"));
  runner.StartRoutine(Forever(runner, "d"));
  Frames(1);
  runner.SetEnabled(false);  // switching it off stops its routines too
  Frames(1);
  runner.SetEnabled(true);
  runner.StartRoutine(Forever(runner, "e"));
  Frames(1);
  EXPECT_THAT(notes, ElementsAre("immediate@0", "end@1", "a@1", "other@1", "a@2", "other@2", "other@3", "other@4", "c@4",
                                 "d@4", "other@5", "other@6", "e@6"));

  // Each of two components, with routines started in turn and one of each
  // stopped on its own, stops the rest of its own.
  notes.clear();
  runner.StopAllRoutines();
  other.StopAllRoutines();
  const RoutineHandle f = runner.StartRoutine(Forever(runner, "f"));
  const RoutineHandle g = other.StartRoutine(Forever(other, "g"));
  runner.StartRoutine(Forever(runner, "h"));
  other.StartRoutine(Forever(other, "i"));
  runner.StopRoutine(f);
  other.StopRoutine(g);
  Frames(1);
  runner.StopAllRoutines();
  Frames(1);
  other.StopAllRoutines();
  Frames(1);
  EXPECT_THAT(notes, ElementsAre("h@7", "i@7", "i@8"));
}

TEST_F(Routines, AnEndedRoutinesHandleStopsNoneStartedAfterIt) {
  // The later routines take the place (and the frame storage) the ended one left.
  const RoutineHandle ended = runner.StartRoutine(WaitOneFrame(runner));
  Frames(2);
  const RoutineHandle later = runner.StartRoutine(Forever(runner, "later"));
  runner.StartRoutine(Outer(runner));
  ASSERT_TRUE(later);
  EXPECT_NE(later, ended);
  runner.StopRoutine(ended);
  Frames(2);
  EXPECT_THAT(notes, ElementsAre("end@1", "outer first@2", "inner first@2", "later@3", "inner second@3",
                                 "outer after inner@3", "later@4", "end@4"));
}

TEST_F(Routines, ARoutineStoppingItselfEndsAtItsNextWait) {
  runner.StartRoutine(StopsItself(runner));
  Frames(3);
  EXPECT_THAT(notes, ElementsAre("stopping@1", "rest of the step@1"));
}

TEST_F(Routines, InactiveComponentsCannotStartRoutines) {
  LogCapture log;
  runner.SetEnabled(false);
  EXPECT_FALSE(runner.StartRoutine(Immediate(runner)));
  EXPECT_THAT(notes, IsEmpty());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "not active and enabled"));
}

TEST_F(Routines, AnExceptionEndsTheRoutineAndIsLogged) {
  LogCapture log;
  runner.StartRoutine(Throws(runner));
  runner.StartRoutine(CatchesNested(runner));
  Frames(2);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "ended by an exception: bad step"));
  EXPECT_THAT(notes, ElementsAre("caught bad step@1"));
  EXPECT_EQ(engine->GetWorld().routines.PendingCount(), 0u);
}

}  // namespace

namespace {

// Under the address sanitizer frames are not recycled, so that a use after
// the end of a routine is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRecycles = false;
#else
constexpr bool kRecycles = true;
#endif

Routine CountsItsSteps(Runner& r, bool* destroyed) {
  FrameGuard guard{destroyed};
  int steps = 0;
  for (;;) {
    r.Note("step " + std::to_string(++steps));
    co_await WaitFrame();
  }
}

}  // namespace

// Coroutine frames go back to a free list of their size class (64 bytes a
// step, up to 2048) when they end, and the next frames of that class take
// them; larger frames come from the heap and go back to it.
TEST(RoutineFrames, AnEndedFrameIsHandedOutAgainToItsSizeClass) {
  const struct {
    std::size_t size;
    std::size_t again;  // the size asked for after the frames were freed
    int alive;          // frames alive at once
    bool recycled;
  } cases[] = {
      {1, 64, 1, true},         {65, 128, 3, true},  {300, 300, 40, true},
      {2048, 1985, 2, true},    {2049, 2049, 2, false}, {100000, 100000, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    std::vector<void*> frames;
    for (int i = 0; i < c.alive; ++i) {
      frames.push_back(detail::AllocateRoutineFrame(c.size));
      std::memset(frames.back(), 0xA5, c.size);  // the whole frame is usable
    }
    const std::size_t spare = detail::SpareRoutineFrames(c.size);
    const std::size_t spareInAll = detail::SpareRoutineFrames();
    for (void* frame : frames) detail::FreeRoutineFrame(frame, c.size);
    const bool recycled = kRecycles && c.recycled;
    EXPECT_EQ(detail::SpareRoutineFrames(c.size), recycled ? spare + frames.size() : 0u);
    EXPECT_EQ(detail::SpareRoutineFrames(), recycled ? spareInAll + frames.size() : spareInAll);
    // The count in all classes is the sum of the classes' counts.
    std::size_t sum = 0;
    for (std::size_t size = 64; size <= 2048; size += 64) sum += detail::SpareRoutineFrames(size);
    EXPECT_EQ(detail::SpareRoutineFrames(), sum);
    std::vector<void*> again;
    for (int i = 0; i < c.alive; ++i) again.push_back(detail::AllocateRoutineFrame(c.again));
    if (recycled) {
      EXPECT_THAT(again, ::testing::UnorderedElementsAreArray(frames));
      EXPECT_EQ(detail::SpareRoutineFrames(c.size), spare);
    }
    for (void* frame : again) detail::FreeRoutineFrame(frame, c.again);
  }
}

// A batch keeps its routines unstarted up to its capacity (one more is
// dropped at once), and clearing it drops them all: their frames go back for
// reuse and none of their steps ever runs. A cleared batch takes as many again.
TEST_F(Routines, ABatchKeepsItsRoutinesUnstartedUntilItIsCleared) {
  RoutineBatch<3> batch;
  EXPECT_TRUE(batch.empty());
  EXPECT_EQ(batch.capacity(), 3u);
  bool destroyed = false;
  // The first round leaves the four frames spare; the second takes three of
  // them back while they are kept and returns them all at the clear.
  std::size_t spare = 0;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(batch.push_back(CountsItsSteps(runner, &destroyed)));
    EXPECT_EQ(batch.size(), 3u);
    if (round == 1 && kRecycles) {
      EXPECT_EQ(detail::SpareRoutineFrames(), spare - 3);
    }
    EXPECT_FALSE(batch.push_back(CountsItsSteps(runner, &destroyed))) << "a full batch";
    EXPECT_EQ(batch.size(), 3u);
    if (round == 1 && kRecycles) {
      EXPECT_EQ(detail::SpareRoutineFrames(), spare - 3) << "the one more is dropped at once";
    }
    Frames(2);
    batch.clear();
    EXPECT_TRUE(batch.empty());
    if (round == 0) {
      spare = detail::SpareRoutineFrames();
      if (kRecycles) {
        EXPECT_GE(spare, 4u);
      }
    } else {
      EXPECT_EQ(detail::SpareRoutineFrames(), spare);
    }
  }
  EXPECT_TRUE(notes.empty()) << "no step of a batch's routine runs";
  EXPECT_FALSE(destroyed) << "their bodies never began";
}

// A frame destroyed while its routine waits goes back for reuse, and the
// routine that takes it starts with its locals made afresh.
TEST_F(Routines, AFrameStoppedWhileWaitingIsUsedAgainWithFreshLocals) {
  bool first = false, second = false;
  const RoutineHandle h = runner.StartRoutine(CountsItsSteps(runner, &first));
  const std::size_t spare = detail::SpareRoutineFrames();
  Frames(2);
  runner.StopRoutine(h);
  EXPECT_TRUE(first);
  EXPECT_EQ(detail::SpareRoutineFrames(), kRecycles ? spare + 1 : 0u);
  runner.StartRoutine(CountsItsSteps(runner, &second));
  EXPECT_EQ(detail::SpareRoutineFrames(), spare);
  Frames(1);
  EXPECT_FALSE(second);
  EXPECT_THAT(notes, ElementsAre("step 1@0", "step 2@1", "step 3@2", "step 1@2", "step 2@3"));
  runner.StopAllRoutines();
  EXPECT_TRUE(second);
}
