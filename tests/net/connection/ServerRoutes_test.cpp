// The server list, the avatar form and the ping indicator (its look-up and
// its platform ping against 127.0.0.1).
#include "net/connection/CheckPingSignal.h"
#include "net/connection/GameServerConfig.h"
#include "net/connection/NetWorkBindings.h"
#include "net/connection/UserAvatarFormData.h"
#include "net/connection/NetWorkConnection.h"
#include "net/connection/SwitchNetworkRoute.h"
#include "platform/ui/UIToggle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/script/State.h"
#include "shell/DoOnMainThread.h"

#include <asio.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using ZarnAux::CheckPingSignal;

TEST(PingIndicator, TheColourFollowsThePingTime) {
  struct Case {
    int ms;
    const char* sprite;
  };
  for (const Case c : {Case{0, "ping_green"}, Case{59, "ping_green"}, Case{60, "ping_yellow"}, Case{149, "ping_yellow"},
                       Case{150, "ping_red"}, Case{-1, "ping_red"}}) {
    EXPECT_EQ(CheckPingSignal::SignalOf(c.ms).sprite, c.sprite) << c.ms;
  }
  EXPECT_EQ(CheckPingSignal::SignalOf(150).color, zarn::engine::Color::Red());
}

TEST(RouteChooser, StartsOnTheSecondRouteCountsChangesByTheGroupAndGoesOnConfirm) {
  zarn::engine::Engine engine;
  auto& screen = zarn::engine::SceneObject::Create("screen");
  auto& chooser = zarn::engine::SceneObject::Create("chooser", &screen);
  auto* first = zarn::engine::SceneObject::Create("route1", &chooser).AddComponent<zarn::ui::UIToggle>();
  auto* second = zarn::engine::SceneObject::Create("route2", &chooser).AddComponent<zarn::ui::UIToggle>();
  first->group = second->group = 3;
  chooser.SetActive(false);
  auto* route = chooser.AddComponent<ZarnAux::SwitchNetworkRoute>();
  route->toggle1 = first;
  route->toggle2 = second;
  chooser.SetActive(true);
  EXPECT_FALSE(first->Value());
  EXPECT_TRUE(second->Value());
  const int start = route->ChangeCount();
  // Each change of either toggle counts; the count goes back to 0 when it
  // reaches the group number.
  std::vector<int> counts;
  for (bool on : {true, false, true, false}) {
    first->SetValue(on);
    counts.push_back(route->ChangeCount());
  }
  // Switching the second on at the start is one change; switching the first
  // on also switches the second off (two), and the third change of the
  // group starts the count again.
  EXPECT_EQ(start, 1);
  EXPECT_EQ(counts, (std::vector<int>{0, 1, 2, 0}));
  // Confirming without a connection only removes the chooser.
  route->OnConfirmed();
  engine.Frame(0.02);
  EXPECT_EQ(screen.FindChild("chooser"), nullptr);
}

TEST(ServerRoutesScripts, RegionsAndFormFieldsFromTheScripts) {
  zarn::script::State state;
  RegisterNetWorkBindings(state.L());
  ASSERT_TRUE(state.Run(R"(
    local config = ZarnGamePlay.GameServerConfig
    config.InitServerConfig()
    empty = config.ServerCount
    local info = ZarnGamePlay.ServerInfo.New()
    info.ID = 3
    info.Name = "Europe"
    info.URL = "127.0.0.1"
    config.AddServerInfo(info)
    name = config.GetServerInfo(3).Name
    count = config.ServerCount

    local form = ZarnGamePlay.UserAvatarFormData.New()
    form:SetItem("uid", 1)
    form:SetItem("uid", 2)
    form:SetItem("zone", "z")
    uid = form.data.uid
    form:Clear()
    cleared = next(form.data) == nil
  )", "test"));
  auto global = [&](const char* name) {
    lua_getglobal(state.L(), name);
    std::string value = lua_isboolean(state.L(), -1) ? (lua_toboolean(state.L(), -1) ? "true" : "false")
                                                     : lua_tostring(state.L(), -1);
    lua_pop(state.L(), 1);
    return value;
  };
  EXPECT_EQ(global("empty"), "0");
  EXPECT_EQ(global("name"), "Europe");
  EXPECT_EQ(global("count"), "1");
  EXPECT_EQ(global("uid"), "1,2");
  EXPECT_EQ(global("cleared"), "true");
  EXPECT_EQ(ZarnGamePlay::GameServerConfig::ServerConfig.at(3).URL, "127.0.0.1");
  ZarnGamePlay::GameServerConfig::InitServerConfig();
}

namespace {

// The indicator on an object of its own, in an engine; pings recorded instead
// of sent unless a test keeps the platform's.
class PingIndicatorLive : public ::testing::Test {
protected:
  void SetUp() override {
    engine = std::make_unique<zarn::engine::Engine>(zarn::engine::EngineConfig{});
    indicator = zarn::engine::SceneObject::Create("ping").AddComponent<CheckPingSignal>();
    CheckPingSignal::StartPing = [this](const std::string& address) {
      pinged.push_back(address);
      auto operation = std::make_shared<ZarnAux::PingOperation>();
      operation->time = 42;
      operation->isDone = true;
      return operation;
    };
  }
  void TearDown() override {
    CheckPingSignal::StartPing = &CheckPingSignal::PlatformPing;
    engine.reset();
    ZarnDaemon::DoOnMainThread::ClearThread();
  }
  // Runs the main-thread queue and frames, in real time, until done() or 5 s.
  bool Until(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      ZarnDaemon::DoOnMainThread::RunQueuedActions();
      engine->Frame(0.02);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  void Settle(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    Until([&] { return std::chrono::steady_clock::now() > end; });
  }

  std::unique_ptr<zarn::engine::Engine> engine;
  CheckPingSignal* indicator = nullptr;
  std::vector<std::string> pinged;
};

TEST_F(PingIndicatorLive, TheHostIsLookedUpOffTheMainThreadAndALaterInitWins) {
  indicator->Init("localhost");
  indicator->Init("127.0.0.1");
  EXPECT_TRUE(pinged.empty());  // Init returned before any answer
  ASSERT_TRUE(Until([&] { return indicator->LastPing() == 42; }));
  Settle(200);  // the first look-up's answer, dropped, has come in by now
  EXPECT_EQ(pinged.front(), "127.0.0.1");
  EXPECT_EQ(indicator->Address(), "127.0.0.1");
  for (const std::string& address : pinged) EXPECT_EQ(address, "127.0.0.1");
}

TEST_F(PingIndicatorLive, AnIndicatorDestroyedDuringItsLookUpIsLeftAlone) {
  indicator->Init("localhost");
  zarn::engine::SceneObject::Destroy(&indicator->Object());
  engine->Frame(0.02);
  Settle(200);
  EXPECT_TRUE(pinged.empty());
}

TEST_F(PingIndicatorLive, ThePlatformPingOfTheLoopbackAnswers) {
  asio::io_context io;
  asio::ip::tcp::acceptor listening(io, {asio::ip::make_address("127.0.0.1"), 0});
  const int savedPort = ZarnGamePlay::NetWorkConnection::GatewayPort;
  ZarnGamePlay::NetWorkConnection::GatewayPort = listening.local_endpoint().port();
  auto operation = CheckPingSignal::PlatformPing("127.0.0.1");
  const bool done = Until([&] { return operation->isDone.load(); });
  ZarnGamePlay::NetWorkConnection::GatewayPort = savedPort;
  ASSERT_TRUE(done);
  EXPECT_GE(operation->time.load(), 0);
  EXPECT_LT(operation->time.load(), 1000);
}

}  // namespace
