// The scripts hold, read, replace and release pushes, and bind routes of
// their own (without a connection, which is logged).
#include "PushFixture.h"
#include "net/push/PushBindings.h"
#include "platform/script/State.h"

using namespace push_test;

namespace {

TEST_F(PushTest, ScriptsReachTheHeldPushesAndTheRegistry) {
  host->progress = 0.0F;
  Push("onRankMatchEvent", Json{{"eventType", 1}, {"n", 1}});
  zarn::script::State state;
  ZarnGamePlay::RegisterPushBindings(state.L());
  ASSERT_TRUE(state.Run(R"(
    local L = ZarnGamePlay.NetWorkEventsListener
    local held = L.DelayExcuteListeners
    assert(held.onRankMatchEvent.n == 1)
    L.DelayExcuteListeners = {onChaosMatchEvent = {eventType = 1}}
    assert(L.DelayExcuteListeners.onRankMatchEvent == nil)
    L.RegisteCustomListenerForLua('["onScriptRoute"]')
    L.RegisterListener()
    L.ExcuteDelayListener()
  )", "test"));
  EXPECT_EQ(Events(Json{{"eventType", 1}}), std::vector<std::string>{"102:text"});
  EXPECT_TRUE(ZarnGamePlay::NetWorkEventsListener::DelayExcuteListeners().empty());
}

}  // namespace
