// The Lua host in the running client, on the sample content's scripts: they
// start after the offline sign-in has loaded the tables and before the main
// scene, report that they are up, get the frame ticks and the numbered
// events; the client repair drops them and the next start reloads them.
#include "SceneFlowFixture.h"

#include "channel/ChannelManager.h"
#include "platform/script/FrameDriver.h"
#include "platform/script/State.h"
#include "shell/NotificationCenter.h"
#include "shell/ScriptEventSink.h"
#include "shell/SeamRegistry.h"
#include "ui/HostBindLua.h"

#include <algorithm>

namespace zarn::test {
namespace {

using ZarnDaemon::Daemon;
using ZarnGameUI::HostBindLua;

class LuaHostInTheClient : public SceneFlowFixture {
protected:
  // A number the sample scripts hold, read by a chunk run in their state.
  double ScriptNumber(const std::string& expression) {
    auto* state = HostBindLua::GetInstance().LuaEntranceState();
    EXPECT_NE(state, nullptr);
    if (!state) return -1;
    EXPECT_TRUE(state->Run("probe = " + expression, "probe"));
    lua_getglobal(state->L(), "probe");
    const double value = lua_tonumber(state->L(), -1);
    lua_pop(state->L(), 1);
    return value;
  }
  bool Traced(const std::string& step) const {
    return std::any_of(trace.begin(), trace.end(), [&](const std::string& line) { return line.ends_with(step); });
  }
  std::size_t TraceIndex(const std::string& step) const {
    return static_cast<std::size_t>(std::find_if(trace.begin(), trace.end(), [&](const std::string& l) { return l.ends_with(step); }) -
                                    trace.begin());
  }
};

TEST_F(LuaHostInTheClient, TheSampleScriptsStartBeforeTheMainSceneAndAreUp) {
  StartClient();
  ASSERT_TRUE(ReachMainScene());
  auto& host = HostBindLua::GetInstance();
  EXPECT_TRUE(host.IsLuaStartupSuccess);
  EXPECT_TRUE(ZarnDaemon::SeamRegistry::IsConnected(ZarnDaemon::Seam::SceneFlowScriptHost));
  EXPECT_EQ(&ZarnDaemon::SceneFlowSeams::ScriptHost(), &host);
  // The order of the start-up: tables, then the scripts, then the main scene.
  EXPECT_LT(TraceIndex("start-up: offline sign-in"), TraceIndex("scripts: up"));
  EXPECT_LT(TraceIndex("scripts: up"), TraceIndex("scripts: Main ran"));
  EXPECT_LT(TraceIndex("scripts: Main ran"), TraceIndex("start-up: signed in"));
  // Their report that they are up set the channel layer up, and only then opened the login panel.
  EXPECT_TRUE(PellumarChannel::ChannelManager::GetInstance().IsInit());
  EXPECT_NE(engine::SceneObject::Find(PellumarChannel::ChannelManager::kBridgeObjectName), nullptr);
  EXPECT_LT(TraceIndex("scripts: up"), TraceIndex("scripts: LoginPanel opens"));
  EXPECT_LT(TraceIndex("scripts: LoginPanel opens"), trace.size());
  EXPECT_FALSE(Traced("seam LuaChannelInit is not connected"));
  EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "script error")) << "the sample scripts run cleanly";
  // The enciphered module of the content ran with the native modules.
  EXPECT_EQ(ScriptNumber("package.loaded['ui.StartFlow'].headerSize"), 4);
  // Frame ticks and numbered events reach them.
  const double frames = ScriptNumber("FrameCount()");
  engine->Frame(kDt);
  EXPECT_EQ(ScriptNumber("FrameCount()"), frames + 1);
  ZarnNotification::NotificationCenter::GetInstance().PostNotificationToLUA(29, nullptr);
  EXPECT_EQ(ScriptNumber("package.loaded['ui.Events'].counts[29]"), 1);
}

TEST_F(LuaHostInTheClient, TheClientRepairDropsTheScriptsAndTheirNextStartReloadsThem) {
  StartClient();
  ASSERT_TRUE(ReachMainScene());
  auto& host = HostBindLua::GetInstance();
  auto* state = host.LuaEntranceState();
  ASSERT_TRUE(host.IsLuaStartupSuccess);
  // The scripts hide the repair button once they are up.
  EXPECT_FALSE(Daemon::CanFixClient);
  auto& bus = ZarnNotification::NotificationCenter::GetInstance();
  bus.PostNotificationToLUA(29, nullptr);
  EXPECT_EQ(ScriptNumber("package.loaded['ui.Events'].counts[29]"), 1);
  ASSERT_EQ(ScriptNumber("(function() eventsBeforeRepair = package.loaded['ui.Events'] return 1 end)()"), 1);
  // The play-through module, which the frames ask for, is loaded by now.
  ASSERT_EQ(ScriptNumber("(function() playBeforeRepair = package.loaded['play.PlayThrough'] return playBeforeRepair and 1 or 0 end)()"), 1);
  Daemon::CanFixClient = true;
  Daemon::FixClient();
  PressConfirm();
  EXPECT_FALSE(host.IsLuaStartupSuccess);
  EXPECT_TRUE(host.NeedDisposeLuaState);
  bus.PostNotificationToLUA(29, nullptr);  // dropped
  ASSERT_TRUE(RunUntil([&] { return host.IsLuaStartupSuccess; }));
  EXPECT_FALSE(host.NeedDisposeLuaState);
  EXPECT_FALSE(Daemon::IsClientFixing);
  EXPECT_EQ(host.LuaEntranceState(), state);  // the same state
  // Its modules were forgotten and are read anew (the sign-in's player data
  // may have sent an event already): the event of the repair never came.
  EXPECT_EQ(ScriptNumber("package.loaded['ui.Events'] ~= eventsBeforeRepair and 1 or 0"), 1);
  // The next frame reads the play-through anew too (the entrance kept the old one until the repair).
  engine->Frame(kDt);
  EXPECT_EQ(ScriptNumber("(function() local p = package.loaded['play.PlayThrough'] return p and p ~= playBeforeRepair and 1 or 0 end)()"), 1);
  bus.PostNotificationToLUA(29, nullptr);
  EXPECT_EQ(ScriptNumber("package.loaded['ui.Events'].counts[29]"), 1);
}

}  // namespace
}  // namespace zarn::test
