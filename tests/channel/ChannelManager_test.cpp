/*
 * Exercises the manager singleton, its static hooks and the hook template behind them. The manager
 * tests go through GetInstance and read the outcome from the recorded Java calls, from handlers
 * added to the hooks or from the log. Init comes first in a manager's life: before it the
 * forwarding calls leave no trace, and a second one only runs its callback. The template tests use
 * local hooks, so they depend on neither the singleton nor the recorded calls.
 */
#include "ChannelFixture.h"
#include "../shell/ScriptEventSinkRecorder.h"

#include "platform/engine/SceneObject.h"

#include <gmock/gmock.h>

#include <atomic>
#include <thread>

namespace zarn::channel::testing {
namespace {

using PellumarChannel::ChannelHook;
using PellumarChannel::ChannelManager;
using PellumarChannel::CustomEventCode;
using ::testing::ElementsAre;

using ChannelManagerTest = ChannelTest;

TEST_F(ChannelManagerTest, EveryForwarderDoesNothingBeforeInit) {
  auto& channel = ChannelManager::GetInstance();
  int answers = 0;
  channel.StartLogin([&](const std::string&, const std::string&) { ++answers; }, false);
  channel.SwitchAccount([&](const std::string&, const std::string&) { ++answers; });
  channel.Logout();
  channel.ToggleFloatingMenu(true);
  channel.HandleCustomEventFromLua(static_cast<int>(CustomEventCode::Registration));
  channel.AskAppRating();
  // A frame passes before the check, so an answer put off to the next frame would be counted too.
  Frame();
  EXPECT_EQ(answers, 0);
  EXPECT_TRUE(JavaBridge::Calls().empty());
  EXPECT_FALSE(channel.IsInit());
}

TEST_F(ChannelManagerTest, TheFirstInitSetsTheAdaptorUpOnceAndEveryInitRunsItsCallbackOnce) {
  auto& channel = ChannelManager::GetInstance();
  int first = 0, second = 0;
  channel.Init([&] { ++first; });
  EXPECT_EQ(first, 1);
  EXPECT_TRUE(channel.IsInit());
  EXPECT_EQ(channel.ChannelLoninMode, PellumarChannel::SDKLoginMode::SDK_KR);
  // Baseline taken after the first Init: the second must add no Java call and no login handler.
  const auto calls = JavaBridge::Calls().size();
  EXPECT_EQ(ChannelManager::OnChannelSDKLogin.Count(), 1U);

  channel.Init([&] { ++second; });
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(JavaBridge::Calls().size(), calls) << "the second Init set the SDK up again";
  EXPECT_EQ(ChannelManager::OnChannelSDKLogin.Count(), 1U);
  auto* bridge = engine::SceneObject::Find(ChannelManager::kBridgeObjectName);
  ASSERT_TRUE(bridge);
  EXPECT_TRUE(bridge->IsPersistent());
  EXPECT_EQ(bridge->GetComponents<PellumarChannel::TRONDALE>().size(), 1U);
}

TEST_F(ChannelManagerTest, TheRatingIsAskedForOnlyWhileItsSwitchIsOn) {
  auto& channel = ChannelManager::GetInstance();
  int asked = 0;
  ChannelManager::OnAskRating.Add([&] { ++asked; });
  EXPECT_TRUE(channel.IsAskRatingToggleOn);
  channel.AskAppRating();
  channel.IsAskRatingToggleOn = false;
  channel.AskAppRating();
  EXPECT_EQ(asked, 1);
}

TEST_F(ChannelManagerTest, ScriptCodesAreReportedOnlyWhenTheyAreCustomEventCodes) {
  std::vector<CustomEventCode> sent;
  ChannelManager::OnSendCustomEvent.Add([&](CustomEventCode code) { sent.push_back(code); });
  engine::LogCapture log;
  // Two of the five codes reach the hook, in the order of this loop; 13 is refused with an error
  // in the log.
  for (int code : {16, 13, 0, 99, 12}) ChannelManager::GetInstance().HandleCustomEventFromLua(code);
  EXPECT_THAT(sent, ElementsAre(CustomEventCode::Login, CustomEventCode::LevelUpType));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "13 is no custom event code"));
}

TEST_F(ChannelManagerTest, ACustomEventGoesToTheScriptsAsEvent134WithTheCode) {
  auto sink = zarn::test::ScriptEventSinkRecorder::Install();
  ChannelManager::GetInstance().SendChannelCustomEventToLua(static_cast<int>(CustomEventCode::FriendsCount));
  ASSERT_EQ(sink->calls.size(), 1U);
  EXPECT_EQ(sink->calls[0].function, "DistributeCSEvents");
  EXPECT_EQ(sink->calls[0].eventID, 134);
  ASSERT_TRUE(sink->calls[0].param);
  ASSERT_EQ(sink->calls[0].param->elements.size(), 1U);
  // The code travels as a JSON number, 7 for FriendsCount, in the only element of the parameter.
  EXPECT_EQ(std::get<io::Json>(sink->calls[0].param->elements[0]), io::Json(7));
  // The notification center outlives the test, so the recorder is taken out again.
  ZarnNotification::NotificationCenter::GetInstance().SetScriptEventSink(nullptr);
}

TEST(ChannelHookTest, HandlersRunInTheOrderAddedAndGoByTheirId) {
  ChannelHook<int> hook;
  std::vector<std::string> seen;
  // Invoke returns false while no handler is held, and true once one has run.
  EXPECT_FALSE(hook.Invoke(1));
  const auto a = hook.Add([&](int v) { seen.push_back("a" + std::to_string(v)); });
  hook.Add([&](int v) { seen.push_back("b" + std::to_string(v)); });
  // A null handler is not kept, and id 0 tells the caller so.
  EXPECT_EQ(hook.Add(nullptr), 0U);
  EXPECT_TRUE(hook.Invoke(1));
  EXPECT_TRUE(hook.Remove(a));
  EXPECT_FALSE(hook.Remove(a));
  hook.Invoke(2);
  // Replace drops every handler held before, which is why b is silent for 3.
  hook.Replace([&](int v) { seen.push_back("c" + std::to_string(v)); });
  hook.Invoke(3);
  EXPECT_THAT(seen, ElementsAre("a1", "b1", "b2", "c3"));
  hook.Replace(nullptr);
  EXPECT_TRUE(hook.Empty());
}

TEST(ChannelHookTest, AHandlerAddedWhileACallRunsCountsFromTheNextCall) {
  ChannelHook<> hook;
  int later = 0;
  // The outer handler adds one inner handler per call. The first call runs none of them; the
  // second runs the one from the first call and adds another, so later is 1, not 2.
  hook.Add([&] { hook.Add([&] { ++later; }); });
  hook.Invoke();
  EXPECT_EQ(later, 0);
  hook.Invoke();
  EXPECT_EQ(later, 1);
}

TEST(ChannelHookTest, HandlersAddedAndRemovedFromManyThreadsAreAllKeptOrGone) {
  ChannelHook<> hook;
  constexpr int kThreads = 8, kEach = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) {
        const auto id = hook.Add([] {});
        // Each thread removes its even rounds, 100 of 200, so 8 threads leave 800 handlers.
        if (i % 2 == 0) hook.Remove(id);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(hook.Count(), static_cast<std::size_t>(kThreads * kEach / 2));
}

}  // namespace
}  // namespace zarn::channel::testing
