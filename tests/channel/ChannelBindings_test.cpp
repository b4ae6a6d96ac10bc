/*
 * Runs short Lua chunks against the channel bindings and checks the outcome from C++, through the
 * globals a chunk leaves behind and through the C++ state it touched. The base fixture resets the
 * channel layer first, then the bindings are registered on a Lua state that lives as long as the
 * one test. Tear-down expects an empty Lua stack, so a helper that pushes a value must also pop
 * it.
 */
#include "ChannelFixture.h"

#include "channel/ChannelBindings.h"
#include "channel/DeviceStatusMonitor.h"
#include "platform/engine/SceneObject.h"
#include "platform/script/Stack.h"
#include "platform/script/State.h"

namespace zarn::channel::testing {
namespace {

using PellumarChannel::ChannelManager;

class ChannelBindingsTest : public ChannelTest {
protected:
  void SetUp() override {
    ChannelTest::SetUp();
    PellumarChannel::RegisterChannelBindings(L);
  }
  void TearDown() override {
    EXPECT_EQ(lua_gettop(L), 0);
    ChannelTest::TearDown();
  }
  // The capture opens before the chunk runs, so the last line logged meanwhile can explain a
  // failure. A failed ASSERT leaves just this helper; the test body goes on.
  void Run(std::string_view code) {
    engine::LogCapture log;
    ASSERT_TRUE(state.Run(code, "test")) << (log.Lines().empty() ? "" : log.Lines().back().text);
  }
  template <class T> T Global(const char* name) {
    lua_getglobal(L, name);
    T value = script::Stack<script::Key<T>>::Get(L, -1);
    lua_pop(L, 1);
    return value;
  }
  // Must stay above L, whose initialiser calls state.L(): members are initialised in the order of
  // their declaration.
  script::State state;
  lua_State* L = state.L();
};

TEST_F(ChannelBindingsTest, TheScriptsSeeTheEnumerationsByName) {
  Run(R"(
    ok = PellumarChannel.SDKLoginMode.SDK_KR == 2 and PellumarChannel.Channels.korea_onestore_android == 10
      and PellumarChannel.Channels.qx_android == 2 and PellumarChannel.LanguageType.Korean == 3
      and PellumarChannel.CustomEventCode.Registration == 15 and PellumarChannel.CustomEventCode.Login == 16
      and ZarnGamePlay.LanguageConfig.kr == 4 and ZarnGamePlay.LanguageConfig[2] == "en_us"
  )");
  EXPECT_TRUE(Global<bool>("ok"));
}

TEST_F(ChannelBindingsTest, AScriptHandlerInAHookAnswersASignInThroughTheCallbackObject) {
  // StartLogin passes true as isGuest and the handler answers with "tok" and tostring(true), hence
  // "tok/true". Count is read before Remove, while the handler is still in the hook.
  Run(R"(
    local M = PellumarChannel.ChannelManager
    id = M.OnChannelSDKLogin:Add(function(answer, isGuest) answer:Invoke("tok", tostring(isGuest)) end)
    M.GetInstance():StartLogin(function(idToken, state) got = idToken .. "/" .. state end, true)
    count = M.OnChannelSDKLogin.Count
    removed = M.OnChannelSDKLogin:Remove(id)
  )");
  EXPECT_EQ(Global<std::string>("got"), "tok/true");
  EXPECT_EQ(Global<int>("count"), 1);
  EXPECT_TRUE(Global<bool>("removed"));
  EXPECT_TRUE(ChannelManager::OnChannelSDKLogin.Empty());
}

TEST_F(ChannelBindingsTest, TheScriptsReadAndWriteTheManagersFlagsAndReplaceAHook) {
  ClientBuildingConfigs::GameChannel = "korea_onestore_android";
  Run(R"(
    local channel = PellumarChannel.ChannelManager.GetInstance()
    channel.IsSDKTest = true
    channel.IsAskRatingToggleOn = false
    initialised = channel.isInit
    name = PellumarChannel.GameChannels.CurrentChannel
    PellumarChannel.ChannelManager.OnEnterSDKFunction:Replace(function(id) entered = id end)
    channel:EnterSDKFunctionById(56)
    noMonitor = ZarnAux.DeviceStatusMonitor.Instance == nil
  )");
  EXPECT_TRUE(ChannelManager::GetInstance().IsSDKTest);
  EXPECT_FALSE(ChannelManager::GetInstance().IsAskRatingToggleOn);
  EXPECT_FALSE(Global<bool>("initialised"));
  EXPECT_EQ(Global<std::string>("name"), "korea_onestore_android");
  EXPECT_EQ(Global<int>("entered"), 56);
  EXPECT_TRUE(Global<bool>("noMonitor"));
}

TEST_F(ChannelBindingsTest, TheScriptsReachTheDeviceBridgeAndItsPingValue) {
  // Without this object the scripts see Instance as nil, as the test above checks, so it has to
  // exist before the chunk runs.
  auto* monitor = engine::SceneObject::Create(ZarnAux::DeviceStatusMonitor::kObjectName).AddComponent<ZarnAux::DeviceStatusMonitor>();
  monitor->PingValue = 48;
  Run(R"(
    local m = ZarnAux.DeviceStatusMonitor.Instance
    ping = m.PingValue
    m:NotificationSend(1, "t", "c", 2)
  )");
  EXPECT_EQ(Global<int>("ping"), 48);
  // Stops the test here when nothing was recorded, since back() on an empty list is undefined. The
  // delay given as 2 must arrive in Java as 2000.
  ASSERT_FALSE(JavaBridge::Calls().empty());
  EXPECT_EQ(Describe(JavaBridge::Calls().back()), "GameActivity.onNotificationShowDelay(int 1, String \"t\", String \"c\", int 2000)");
}

}  // namespace
}  // namespace zarn::channel::testing
