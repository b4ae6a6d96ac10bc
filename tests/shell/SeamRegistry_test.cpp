#include "shell/SeamRegistry.h"

#include "platform/engine/Log.h"
#include "shell/SceneFlowSeams.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using ZarnDaemon::Seam;
using ZarnDaemon::SeamRegistry;
using zarn::engine::LogCapture;

struct SeamRegistryTest : testing::Test {
  void SetUp() override { SeamRegistry::Reset(); }
  void TearDown() override {
    SeamRegistry::Reset();
    ZarnDaemon::SceneFlowSeams::Reset();
  }
  // Lines of the capture that name the seam.
  static int LinesNaming(const LogCapture& log, const std::string& name) {
    int n = 0;
    for (const auto& line : log.Lines()) n += line.text.find("seam " + name + " ") != std::string::npos;
    return n;
  }
};

TEST_F(SeamRegistryTest, EverySeamHasOneRowWithAUniqueNameAndAModule) {
  std::set<std::string> names;
  for (const auto& row : SeamRegistry::Rows()) {
    EXPECT_FALSE(row.module.empty()) << row.name;
    EXPECT_TRUE(names.insert(std::string(row.name)).second) << row.name;
    EXPECT_FALSE(row.connected);
  }
  EXPECT_EQ(SeamRegistry::Rows().at(static_cast<std::size_t>(Seam::PushHost)).name, "PushHost");
}

// A default says once that its seam is open; a connected seam says nothing,
// and only a seam with a built filler counts as left open.
TEST_F(SeamRegistryTest, ADefaultReportsItsFirstUseOnceAndOnlyWhileNotConnected) {
  LogCapture log;
  SeamRegistry::DefaultUsed(Seam::BattleRoomPanelStack);  // not built yet: a message
  SeamRegistry::DefaultUsed(Seam::BattleRoomPanelStack);
  SeamRegistry::DefaultUsed(Seam::PushHost);  // built: a warning naming its filler
  SeamRegistry::Connect(Seam::ConnectionDialogs);
  SeamRegistry::DefaultUsed(Seam::ConnectionDialogs);
  EXPECT_EQ(LinesNaming(log, "BattleRoomPanelStack"), 1);
  EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Warning, "seam PushHost (net) is not connected: the scene flow"));
  EXPECT_EQ(LinesNaming(log, "ConnectionDialogs"), 0);

  bool pushHostOpen = false;
  for (const auto& row : SeamRegistry::BuiltButOpen()) {
    EXPECT_FALSE(row.filler.empty());
    EXPECT_NE(row.seam, Seam::ConnectionDialogs);
    pushHostOpen |= row.seam == Seam::PushHost;
  }
  EXPECT_TRUE(pushHostOpen);
}

// The scene flow's stand-ins are such defaults: their first use is reported,
// an installed seam's is not.
TEST_F(SeamRegistryTest, TheSceneFlowsStandInsReportTheirFirstUse) {
  LogCapture log;
  ZarnDaemon::SceneFlowSeams::Reset();
  (void)ZarnDaemon::SceneFlowSeams::Audio();
  (void)ZarnDaemon::SceneFlowSeams::Audio();
  ZarnDaemon::SceneFlowSeams::InstallPlayerData(std::make_shared<ZarnDaemon::PlayerDataSeam>());
  (void)ZarnDaemon::SceneFlowSeams::PlayerData();
  EXPECT_EQ(LinesNaming(log, "SceneFlowAudio"), 1);
  EXPECT_EQ(LinesNaming(log, "SceneFlowPlayerData"), 0);
}

}  // namespace
