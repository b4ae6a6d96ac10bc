// The battle start drives the preloading: the client battle prepares its
// heroes, the three groups load together, their join sets the field up once,
// and a preload still waiting at its deadline ends the battle with a dialog.
#include "FlowFixture.h"

#include "platform/ui/DialogRecorder.h"

#include <gtest/gtest.h>

namespace flow_test {
namespace {

// A client battle that registers one avatar while it prepares.
struct PreparingClient : FakeClient {
  BattleManager* manager = nullptr;
  void PreparePreloadResources(std::function<void()> prepared) override {
    calls->push_back("client.PreparePreloadResources");
    manager->PreloadAvatarData[7] = {1, 0, 0};
    prepared();
  }
  void SetupBattleField(std::function<void()> avatarsLoaded) override {
    calls->push_back("client.SetupBattleField");
    avatarsLoaded();
  }
};

class StartPreloadTest : public FlowTest {
protected:
  void SetUp() override {
    FlowTest::SetUp();
    preparing->calls = &calls;
    preparing->manager = manager;
    manager->SetServices({preparing, server, env});
    records_test::LoadTables({{"map_base", Json::array({Json{{"id", 1}, {"type", 1}, {"battleEditorId", "level_1"}}})},
                              {"map_general", Json::array({Json{{"id", 1}}})}});
  }
  Calls PreloadCalls() const {
    Calls out;
    for (const std::string& c : calls) {
      if (c.rfind("client.Prep", 0) == 0 || c.rfind("client.Setup", 0) == 0 || c.rfind("assets.", 0) == 0 ||
          c == "env.ShowBattlePanel" || c == "client.EndBattle" || c == "env.LoadScene MainScene") {
        out.push_back(c);
      }
    }
    return out;
  }

  std::shared_ptr<PreparingClient> preparing = std::make_shared<PreparingClient>();
};

TEST_F(StartPreloadTest, TheJoinSetsTheFieldUpOnceWhetherTheLoadsAnswerAtOnceOrLater) {
  const Calls expected{"client.PreparePreloadResources", "assets.Instantiate ZarnTemplates/BattleLevel/level_1",
                       "client.SetupBattleField", "env.ShowBattlePanel"};
  for (bool held : {false, true}) {
    SCOPED_TRACE(held);
    calls.clear();
    assets->held = held;
    manager->SetHeroBattleAttributes(zarn::io::JsonNode::FromJson(Json::object()));
    Start(BattleTypes::PVE, BattleModules::PVE_Normal, 1);
    if (held) {
      EXPECT_EQ(PreloadCalls(), (Calls{expected[0], expected[1]}));
      Run(0.2);
      assets->Flush();
    }
    Run(0.2);
    EXPECT_EQ(PreloadCalls(), expected);
    EXPECT_FALSE(manager->BattleHeroAttributes);  // the heroes are built by then
    manager->EndBattle();
  }
}

TEST_F(StartPreloadTest, APreloadWaitingPastItsDeadlineEndsTheBattleWithADialog) {
  assets->held = true;
  Start(BattleTypes::PVE, BattleModules::PVE_Normal, 1);
  steadyNow = BattlePreloader::DefaultDeadlineSeconds - 1;
  Run(0.1);
  EXPECT_FALSE(zarn::ui::DialogRecorder::Open());
  steadyNow = BattlePreloader::DefaultDeadlineSeconds + 1;
  Run(0.1);
  ASSERT_TRUE(zarn::ui::DialogRecorder::Open());
  EXPECT_EQ(zarn::ui::DialogRecorder::Open()->text, "The battle could not be loaded.");
  // Answers that come after the end set nothing up.
  assets->Flush();
  Run(0.1);
  EXPECT_EQ(PreloadCalls(), (Calls{"client.PreparePreloadResources", "assets.Instantiate ZarnTemplates/BattleLevel/level_1",
                                   "client.EndBattle", "env.LoadScene MainScene"}));
}

}  // namespace
}  // namespace flow_test
