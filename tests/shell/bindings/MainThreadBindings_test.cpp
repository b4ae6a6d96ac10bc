/*
 * Queues Lua functions for the main thread and checks when they run and how long they are kept
 * alive. The queue is static, so the fixture empties it first, and a weak Lua table shows whether
 * anything still references a queued function.
 */
#include "BindingTest.h"
#include "shell/DoOnMainThread.h"

using ZarnDaemon::DoOnMainThread;

namespace {

struct MainThreadBindingsTest : zarn::test::BindingTest {
  MainThreadBindingsTest() {
    DoOnMainThread::RunQueuedActions();  // nothing left over from other tests
    // `held` sees a queued function only while something references it.
    Run(R"(
      held = setmetatable({}, { __mode = "v" })
      function queue(tag)
        local action = function() ran = (ran or "") .. tag end
        held[tag] = action
        ZarnDaemon.DoOnMainThread.EnqueueToMainThread(action)
      end
      function isHeld(tag) collectgarbage("collect"); return held[tag] ~= nil end
    )");
  }
  // A full collection runs before the lookup, so an entry survives only if something other than
  // the weak table holds the function.
  bool IsHeld(const char* tag) {
    Run(std::string("result = isHeld('") + tag + "')");
    return Global<bool>("result");
  }
};

}  // namespace

TEST_F(MainThreadBindingsTest, AQueuedScriptFunctionRunsOnTheNextRunAndIsThenReleased) {
  Run("queue('a') queue('b')");
  EXPECT_TRUE(IsHeld("a"));  // the queue holds it though the script dropped it
  EXPECT_EQ(DoOnMainThread::PendingCount(), 2u);
  DoOnMainThread::RunQueuedActions();
  // Both ran in the order they were queued.
  EXPECT_EQ(Global<std::string>("ran"), "ab");
  EXPECT_FALSE(IsHeld("a"));
  EXPECT_FALSE(IsHeld("b"));
}

TEST_F(MainThreadBindingsTest, ScriptsClearTheQueueAndRunIt) {
  // Only 'kept' runs: ClearThread drops the function queued before it, and OnFrame empties the
  // queue from the script's side.
  Run(R"(
    queue('dropped')
    ZarnDaemon.DoOnMainThread.ClearThread()
    queue('kept')
    ZarnDaemon.DoOnMainThread.EnqueueToMainThread(nil)  -- ignored
    ZarnDaemon.DoOnMainThread.OnFrame()
  )");
  EXPECT_EQ(Global<std::string>("ran"), "kept");
  EXPECT_FALSE(IsHeld("dropped"));
  EXPECT_FALSE(IsHeld("kept"));
  EXPECT_EQ(DoOnMainThread::PendingCount(), 0u);
}
