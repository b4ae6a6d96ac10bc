// The checking notice's animation and the stop-service notice's button.
#include "ManagerFixture.h"

#include "update/CheckUpdatePanel.h"
#include "update/StopServicesPanel.h"

#include "config/RegionTextLoader.h"
#include "platform/ui/UILabel.h"
#include "ui/HostBindLua.h"

#include <gmock/gmock.h>

namespace zarn::update::testing {
namespace {

class UpdateNoticesTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegionTextLoader::Instance().LoadFile(std::string(ZARN_CONTENT_DIR) + "/Configs/kr.bbb");
    engine::EngineConfig config;
    config.application.persistentDataPath = (folder_ / "persistent").string();
    engine_ = std::make_unique<engine::Engine>(config);
  }
  void TearDown() override {
    engine_.reset();
    ZarnGameUI::HostBindLua::ResetInstance();
  }
  zarn::ui::UILabel* Label(engine::SceneObject& panel, const char* name) {
    return engine::SceneObject::Create(name, &panel).AddComponent<zarn::ui::UILabel>();
  }

  TempFolder folder_;
  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(UpdateNoticesTest, TheCheckingNoticeCyclesItsDotsEveryThreeTenthsOfASecond) {
  auto& object = engine::SceneObject::Create("CheckUpdatePanel");
  auto* notice = object.AddComponent<ZarnAux::CheckUpdatePanel>();
  notice->descriptionText = Label(object, "text");
  notice->Show(AssetBundleManagement::AssetUnloadMode::Normal, {});
  for (int i = 0; i < 14; ++i) engine_->Frame(0.02);  // 0.28 s
  EXPECT_EQ(notice->descriptionText->Text(), "") << "the first text shows after 0.3 s";
  std::vector<std::string> shown{""};
  for (int i = 0; i < 150; ++i) {  // 3 s more
    engine_->Frame(0.02);
    const auto& text = notice->descriptionText->Text();
    if (shown.empty() || shown.back() != text) shown.push_back(text);
  }
  const std::string tip = "Checking for updates";
  EXPECT_THAT(shown, ::testing::ElementsAre("", tip, tip + "..", tip + "....", tip + "......", tip, tip + "..", tip + "....",
                                            tip + "......", tip, tip + ".."));
}

TEST_F(UpdateNoticesTest, TheStopServiceNoticeShowsTheServersTextAndItsButtonReloadsTheScriptsAndHides) {
  auto& object = engine::SceneObject::Create("StopServicesPanel");
  auto* notice = object.AddComponent<ZarnAux::StopServicesPanel>();
  notice->_title = Label(object, "title");
  notice->_desc = Label(object, "desc");
  notice->_buttonDesc = Label(object, "button");
  notice->Show(AssetBundleManagement::AssetUnloadMode::Normal, {std::string("Back at noon")});
  EXPECT_TRUE(object.ActiveSelf());
  EXPECT_EQ(notice->_title->Text(), "The servers are under maintenance");
  EXPECT_EQ(notice->_desc->Text(), "Back at noon");
  EXPECT_EQ(notice->_buttonDesc->Text(), "OK");
  notice->OnMessage("OnButtonClicked");
  EXPECT_TRUE(ZarnGameUI::HostBindLua::GetInstance().NeedDisposeLuaState);
  EXPECT_FALSE(object.ActiveSelf());
}

}  // namespace
}  // namespace zarn::update::testing
