#include "startup/ClientComposition.h"

#include "net/connection/NetWorkConnection.h"
#include "net/push/NetWorkEventsListener.h"
#include "net/push/PushServices.h"
#include "shell/Events.h"
#include "shell/LoginHandOver.h"
#include "shell/NotificationCenter.h"
#include "shell/SceneFlowSeams.h"
#include "shell/SeamRegistry.h"
#include "startup/ClientPushHost.h"
#include "startup/NetworkStartup.h"
#include "startup/OfflineSignIn.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ZarnDaemon::SceneFlowSeams;

// Collects the scene flow's trace for one test.
struct TraceFixture : testing::Test {
  void SetUp() override {
    SceneFlowSeams::Reset();
    ZarnDaemon::SeamRegistry::Reset();
    SceneFlowSeams::Trace = [this](const std::string& step) { trace.push_back(step); };
  }
  void TearDown() override {
    SceneFlowSeams::Reset();
    ZarnDaemon::LoginHandOver::Install(nullptr);
    ZarnDaemon::SeamRegistry::Reset();
  }
  std::vector<std::string> trace;
};

using ClientCompositionTest = TraceFixture;

// The gateway decides the hand-over: none is the offline sign-in, a host the
// network start-up with the gateway's addresses; a certificate file that
// cannot be read is an error and installs nothing.
TEST_F(ClientCompositionTest, TheGatewayChoosesTheHandOverAndAnUnreadableCertificateIsRefused) {
  struct Case {
    const char* host;
    const char* caFile;
    bool ok;
  };
  const Case cases[] = {{"", "", true}, {"127.0.0.1", "", true}, {"127.0.0.1", "/no/such/ca.pem", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.host) + " " + c.caFile);
    ZarnDaemon::LoginHandOver::Install(nullptr);
    ZarnDaemon::ClientComposition composition;
    ZarnDaemon::ClientSetup setup;
    setup.gatewayHost = c.host;
    setup.gatewayPort = 3001;
    setup.caFile = c.caFile;
    std::string error;
    EXPECT_EQ(composition.Compose(setup, error), c.ok);
    auto* handOver = ZarnDaemon::LoginHandOver::Installed();
    if (!c.ok) {
      EXPECT_NE(error.find("--ca-file"), std::string::npos) << error;
      EXPECT_EQ(handOver, nullptr);
    } else if (*c.host == '\0') {
      EXPECT_NE(dynamic_cast<ZarnDaemon::OfflineSignIn*>(handOver), nullptr);
    } else {
      EXPECT_NE(dynamic_cast<ZarnDaemon::NetworkStartup*>(handOver), nullptr);
      EXPECT_EQ(ZarnGamePlay::NetWorkConnection::GatewayHost, c.host);
      EXPECT_EQ(ZarnGamePlay::NetWorkConnection::GatewayPort, 3001);
    }
    EXPECT_EQ(ZarnDaemon::SeamRegistry::IsConnected(ZarnDaemon::Seam::LoginHandOver), c.ok);
    ZarnDaemon::SeamRegistry::Reset();
  }
}

// A scene change that is given up leaves the run nothing to go on with: the
// composition tells the program, until it stops.
TEST_F(ClientCompositionTest, AGivenUpSceneChangeIsToldToTheFailHook) {
  std::vector<std::string> faults;
  ZarnDaemon::ClientComposition composition;
  ZarnDaemon::ClientSetup setup;
  setup.fail = [&](const std::string& why) { faults.push_back(why); };
  std::string error;
  ASSERT_TRUE(composition.Compose(setup, error)) << error;
  ASSERT_TRUE(SceneFlowSeams::ChangeFailed);
  SceneFlowSeams::ChangeFailed("MainScene", "its bundle cannot be opened");
  EXPECT_EQ(faults, std::vector<std::string>{"the scene \"MainScene\" could not be loaded"});
  composition.Stop();
  EXPECT_FALSE(SceneFlowSeams::ChangeFailed);
}

// A match push that arrives before a scene load has completed is held, and
// the loading panel closing releases it.
TEST_F(TraceFixture, AHeldMatchPushIsReleasedWhenTheLoadingPanelCloses) {
  using ZarnGamePlay::NetWorkEventsListener;
  auto battle = std::make_shared<ZarnGamePlay::ServerBattleSeam>();
  NetWorkEventsListener::SetServerBattle(battle);
  NetWorkEventsListener::SetHost(std::make_shared<ZarnDaemon::ClientPushHost>());
  NetWorkEventsListener::Dispatch("onRankMatchEvent", zarn::io::Json{{"eventType", 1}});
  EXPECT_EQ(NetWorkEventsListener::DelayExcuteListeners().size(), 1U);  // no scene change has completed

  ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::CLOSE_LOADING_PANEL);
  EXPECT_TRUE(NetWorkEventsListener::DelayExcuteListeners().empty());
  EXPECT_EQ(battle->Calls, std::vector<std::string>{"ExcuteBattleEndReport"});
  EXPECT_EQ(trace, std::vector<std::string>{"push: 1 held released after the scene load"});

  // Taken out again, the host no longer listens.
  NetWorkEventsListener::SetHost(nullptr);
  NetWorkEventsListener::SetServerBattle(nullptr);
  ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::CLOSE_LOADING_PANEL);
  EXPECT_EQ(trace.size(), 1U);
}

}  // namespace
