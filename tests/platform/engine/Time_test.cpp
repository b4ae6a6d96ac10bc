/*
 * Checks how frame lengths and the time scale turn into game time and fixed physics steps. Frames
 * feeds in frames of a chosen length, and a StepWatcher on a scene object counts the steps that
 * result. The last test runs without the fixture.
 */
#include "EngineFixture.h"

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

#include <gmock/gmock.h>

using namespace zarn::engine;
using namespace zarn::engine::testing;

namespace {

// Notes the delta time it sees in physics steps.
class StepWatcher : public Component {
public:
  int steps = 0;
  float stepDelta = 0.0f;

protected:
  void OnPhysicsStep() override {
    ++steps;
    stepDelta = Time::DeltaTime();
  }
};

class Clock : public EngineTest {
protected:
  // Initialised after the EngineTest base is constructed, so the object is made in the world that
  // base sets up.
  StepWatcher& watcher = *SceneObject::Create("w").AddComponent<StepWatcher>();
};

struct StepCase {
  float timeScale;
  double dt;
  int frames;
  int steps;
};

class PhysicsSteps : public Clock, public ::testing::WithParamInterface<StepCase> {};

TEST_P(PhysicsSteps, MatchTheAccumulatedScaledTime) {
  Time::SetTimeScale(GetParam().timeScale);
  // A length of 0 adds no time, so the steps counted come from the frames below alone.
  Frames(1, 0.0);  // the first frame starts the component
  // Steps are frames * dt * timeScale / 0.02: for the last case 10 * 0.02 * 0.5 / 0.02 = 5.
  Frames(GetParam().frames, GetParam().dt);
  EXPECT_EQ(watcher.steps, GetParam().steps);
}

INSTANTIATE_TEST_SUITE_P(Scales, PhysicsSteps,
                         ::testing::Values(StepCase{0.0f, 1.0 / 60, 60, 0},   // paused: none
                                           StepCase{1.0f, 1.0 / 60, 60, 50},  // 1 s of 0.02 s steps
                                           StepCase{4.0f, 1.0 / 60, 60, 200}, // four times as many
                                           StepCase{1.0f, 0.02, 10, 10},      // one per frame, exactly
                                           StepCase{1.0f, 0.05, 4, 10},       // 2, 3, 2, 3
                                           StepCase{0.5f, 0.02, 10, 5}));

// Frames of 1/60 s after a restart give the same steps whatever phase the
// steps had before it.
TEST_F(Clock, RestartedFixedStepsDoNotDependOnTheFramesBefore) {
  Frames(1, 0.0);
  std::vector<int> stepsAfter;
  for (int framesBefore : {0, 1, 2, 5}) {
    Frames(framesBefore, 1.0 / 60);
    Time::RestartFixedSteps();
    std::string pattern;
    for (int i = 0; i < 7; ++i) {
      const int steps = watcher.steps;
      Frames(1, 1.0 / 60);
      pattern += std::to_string(watcher.steps - steps);
    }
    // After n frames n / 60 s have passed: 0.017 s is no step yet, 0.033 s is one, 0.1 s after six
    // frames is five, and 0.117 s after seven is still five.
    EXPECT_EQ(pattern, "0111110") << framesBefore << " frames before the restart";
  }
}

TEST_F(Clock, TimeAdvancesByTheFrameAndTheScale) {
  Time::SetTimeScale(0.5f);
  Frames(4, 0.1);
  EXPECT_EQ(Time::FrameCount(), 4);
  EXPECT_NEAR(Time::TimeSinceStartup(), 0.4, 1e-9);
  EXPECT_NEAR(Time::Now(), 0.2, 1e-9);
  EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.1f);
  EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.05f);
  // Inside a physics step DeltaTime gives the fixed step, not the scaled frame length of 0.05 s.
  EXPECT_FLOAT_EQ(watcher.stepDelta, Time::kFixedDeltaTime);
  EXPECT_GE(Time::RealtimeSinceStartup(), 0.0);
}

TEST_F(Clock, BadFrameLengthsAndScalesCountAsZero) {
  LogCapture log;
  Frames(1, -1.0);
  Frames(1, std::numeric_limits<double>::quiet_NaN());
  // Both bad frames are still counted as frames; they just add no time.
  EXPECT_EQ(Time::FrameCount(), 2);
  EXPECT_EQ(Time::TimeSinceStartup(), 0.0);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "is not a valid time"));
  Time::SetTimeScale(-2.0f);
  EXPECT_EQ(Time::TimeScale(), 0.0f);
}

TEST_F(Clock, AHugeFrameDoesNotStallOnPhysicsSteps) {
  Frames(1, 0.0);
  LogCapture log;
  Frames(1, 1e9);
  // 1e9 s would be 5e10 steps of 0.02 s; one frame runs 1000 at most.
  EXPECT_EQ(watcher.steps, 1000);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "physics steps; the rest is dropped"));
}

TEST(TimeWithoutEngine, GivesNeutralValues) {
  EXPECT_EQ(Time::FrameCount(), 0);
  EXPECT_EQ(Time::DeltaTime(), 0.0f);
  EXPECT_EQ(Time::TimeScale(), 1.0f);
  Time::SetTimeScale(3.0f);  // nothing to change
}

}  // namespace
