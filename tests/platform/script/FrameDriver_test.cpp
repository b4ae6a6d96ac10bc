// The frame driver: the engine's frame, late-frame and physics-step ticks
// reach the scripts' functions with their times; a missing function is
// skipped, a failing one logged and called again, a closed state left alone.
#include "platform/script/FrameDriver.h"

#include "ScriptTest.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

#include <memory>

namespace zarn::script::test {
namespace {

class FrameDriverTest : public ScriptTest {
protected:
  engine::Engine engine{engine::EngineConfig{}};
  FrameDriver* driver = engine::SceneObject::Create("daemon").AddComponent<FrameDriver>();
};

TEST_F(FrameDriverTest, EachTickCallsItsFunctionWithItsTimes) {
  Run(R"(
    ticks = {}
    function OnFrame(dt, unscaled) ticks[#ticks + 1] = string.format("frame %.2f %.2f", dt, unscaled) end
    function OnLateFrame() ticks[#ticks + 1] = "late" end
    function OnPhysicsStep(step) ticks[#ticks + 1] = string.format("step %.2f", step) end
  )");
  driver->SetState(&state);
  engine::Time::SetTimeScale(0.5f);
  engine.Frame(0.06);  // 0.03 s of scaled time: one physics step
  engine::Time::SetTimeScale(1.0f);
  Run(R"(
    log = table.concat(ticks, ", ")
  )");
  EXPECT_EQ(Global<std::string>("log"), "step 0.02, frame 0.03 0.06, late");
}

TEST_F(FrameDriverTest, AMissingFunctionIsSkippedAndAFailingOneCalledAgain) {
  Run(R"(
    calls = 0
    function OnFrame() calls = calls + 1 error("frame broke") end
  )");
  driver->SetState(&state);
  EXPECT_FALSE(driver->Frame(0.1f, 0.1f));
  EXPECT_FALSE(driver->LateFrame());
  EXPECT_FALSE(driver->PhysicsStep(0.02f));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "frame broke")) << LogText();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "stack traceback:"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Message, "the scripts define no OnLateFrame"));
  EXPECT_FALSE(driver->Frame(0.1f, 0.1f));
  EXPECT_EQ(Global<int>("calls"), 2);
}

TEST_F(FrameDriverTest, RefreshFindsFunctionsTheScriptsDefinedLater) {
  driver->SetState(&state);
  EXPECT_FALSE(driver->LateFrame());  // looked up: none yet
  Run("late = 0 function OnLateFrame() late = late + 1 end");
  EXPECT_FALSE(driver->LateFrame());  // still the earlier look-up
  driver->Refresh();
  EXPECT_TRUE(driver->LateFrame());
  EXPECT_EQ(Global<int>("late"), 1);
}

TEST_F(FrameDriverTest, AnEmptyFunctionIsNotCalledUntilALookUpFindsOneWithABody) {
  const struct {
    const char* define;  // run, then the driver looks its functions up again
    int calls;           // calls a late frame makes
  } steps[] = {
      {"function OnLateFrame() end", 0},
      {"late = 0 function OnLateFrame() late = late + 1 end", 1},
      {"function OnLateFrame(a, b) end", 0},
      {"OnLateFrame = os.clock", 1},
      {"function OnLateFrame() end", 0},
  };
  driver->SetState(&state);
  for (const auto& step : steps) {
    Run(step.define);
    driver->Refresh();
    EXPECT_FALSE(driver->Frame(0.1f, 0.1f));  // looks the three up (no OnFrame)
    // A call hook sees every call the driver makes from here on.
    Run(R"(calls = 0 debug.sethook(function() calls = calls + 1 end, "c"))");
    EXPECT_TRUE(driver->LateFrame()) << step.define;
    lua_sethook(L, nullptr, 0, 0);
    EXPECT_EQ(Global<int>("calls"), step.calls) << step.define;
  }
  // Another state's functions are looked up for it.
  State other;
  ASSERT_TRUE(other.Run("late = 0 function OnLateFrame() late = late + 1 end", "other"));
  driver->SetState(&other);
  EXPECT_TRUE(driver->LateFrame());
  lua_getglobal(other.L(), "late");
  EXPECT_EQ(lua_tointeger(other.L(), -1), 1);
  lua_pop(other.L(), 1);
}

TEST(FrameDriverClosedState, ADriverWhoseStateClosedCallsNothing) {
  engine::LogCapture log;
  engine::Engine engine{engine::EngineConfig{}};
  auto* driver = engine::SceneObject::Create("daemon").AddComponent<FrameDriver>();
  {
    State state;
    state.Run("function OnFrame() end", "test");
    driver->SetState(&state);
    EXPECT_TRUE(driver->Frame(0.1f, 0.1f));
  }
  EXPECT_FALSE(driver->Frame(0.1f, 0.1f));
  engine.Frame(0.1);  // and the engine's own tick neither
  for (const auto& line : log.Lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;  // nor a report each tick
  driver->SetState(nullptr);
  EXPECT_FALSE(driver->LateFrame());
}

}  // namespace
}  // namespace zarn::script::test
