#include "startup/ClientComposition.h"

#include "net/push/NetWorkEventsListener.h"
#include "net/push/PushServices.h"
#include "shell/Events.h"
#include "shell/LoginHandOver.h"
#include "shell/NotificationCenter.h"
#include "shell/SceneFlowSeams.h"
#include "shell/SeamRegistry.h"
#include "startup/ClientGatewayDialogs.h"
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

// The gateway option decides the hand-over: none is the offline sign-in, a
// usable address the network start-up, anything else an error and nothing
// installed.
TEST_F(ClientCompositionTest, TheGatewayOptionChoosesTheHandOverOrIsRefused) {
  struct Case {
    const char* gateway;
    const char* caFile;
    bool ok;
    const char* errorPart;
  };
  const Case cases[] = {
      {"", "", true, ""},
      {"127.0.0.1", "", true, ""},
      {"https://127.0.0.1:3001/", "", true, ""},
      {"http://127.0.0.1:8080", "", true, ""},
      {"https://127.0.0.1:0", "", false, "no usable port"},
      {"https://127.0.0.1:99999", "", false, "no usable port"},
      {"https://127.0.0.1:80a", "", false, "no usable port"},
      {"ftp://127.0.0.1", "", false, "--gateway"},
      {"127.0.0.1/path", "", false, "is not a host"},
      {"127.0.0.1", "/no/such/ca.pem", false, "--ca-file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.gateway) + " " + c.caFile);
    ZarnDaemon::LoginHandOver::Install(nullptr);
    ZarnDaemon::ClientComposition composition;
    ZarnDaemon::ClientSetup setup;
    setup.gateway = c.gateway;
    setup.caFile = c.caFile;
    std::string error;
    EXPECT_EQ(composition.Compose(setup, error), c.ok);
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    auto* handOver = ZarnDaemon::LoginHandOver::Installed();
    if (!c.ok) {
      EXPECT_EQ(handOver, nullptr);
    } else if (*c.gateway == '\0') {
      EXPECT_NE(dynamic_cast<ZarnDaemon::OfflineSignIn*>(handOver), nullptr);
    } else {
      EXPECT_NE(dynamic_cast<ZarnDaemon::NetworkStartup*>(handOver), nullptr);
    }
    EXPECT_EQ(ZarnDaemon::SeamRegistry::IsConnected(ZarnDaemon::Seam::LoginHandOver), c.ok);
    ZarnDaemon::SeamRegistry::Reset();
  }
}

// Every dialog the session asks for is a step of the trace; the retry
// dialog's action waits for the player's confirmation.
TEST_F(TraceFixture, TheSessionsDialogsAreTracedAndTheRetryWaitsForTheConfirmation) {
  ZarnDaemon::ClientGatewayDialogs dialogs;
  int retries = 0;
  dialogs.ShowConfirCancelPanel({"Retry?", [&] { ++retries; }, nullptr, "Retry", "", true});
  dialogs.ShowTipPanel("RequestErrorPanel", {zarn::io::Json(500), zarn::io::Json("busy")});
  dialogs.ShowStopServicePanel("maintenance");
  // The confirm dialog is the panel manager's stand-in's, whose seam is open here.
  EXPECT_EQ(trace, (std::vector<std::string>{"dialog: confirm \"Retry?\"", "seam SceneFlowPanels is not connected",
                                             "dialog: RequestErrorPanel", "dialog: StopServicesPanel"}));
  EXPECT_EQ(retries, 0);
  SceneFlowSeams::Panels().Confirm();
  EXPECT_EQ(retries, 1);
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
