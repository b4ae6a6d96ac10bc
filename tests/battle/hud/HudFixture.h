/*
 * Opens the battle panel for a test and lets the test read back both what the panel shows and what
 * it asked for. SetUp links the fake services to the shared list and installs them, with the
 * battle managers, as global instances. Open then sets the kind of battle, makes the panel on
 * first use and runs a frame; the path helpers read that panel, so Open has to come before them. A
 * test steers the panel through the fake's public fields.
 */
#pragma once
// Test fixture of the battle screen: the coordinator fixture (fake client
// runner, server runner and environment writing into `calls`), a client
// battle component, fake panel services that write into the same list, and
// the battle panel made from its template in the sample content under a UI
// root. Texts come back as "key(arg,arg)".
#include "FlowFixture.h"
#include "SourceDir.h"

#include "battle/flow/ClientBattleManager.h"
#include "battle/hud/BattleHudServices.h"
#include "battle/hud/BattleMainUI.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Template.h"
#include "platform/io/Json.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIProgressBar.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UIToggle.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <variant>

namespace hud_test {

using namespace flow_test;
using ZarnGameUI::BattleHudServices;
using ZarnGameUI::BattleMainUI;
using zarn::engine::SceneObject;

// Queries answer from the public fields, and commands append a line to `calls`. That pointer
// starts null and the commands write through it, so it has to be set before the first one.
struct FakeHudServices : BattleHudServices {
  Calls* calls = nullptr;
  std::set<std::string> openTips;
  bool loading = false, guide = false, firstBattleGuide = false;
  int section = 1, sections = 3, stratagems = 0, bountyStage = 2, ping = 0, level = 20;
  EscortDistances escort;
  std::int64_t now = 1000;
  std::map<std::string, float> settings;
  std::map<std::string, int> playerData;
  std::optional<zarn::io::Json> localSettings;

  // The first argument is led by a space and later ones by a comma: {3, true, "x"} gives "
  // 3,true,x". No arguments give an empty text, which leaves the bare panel name in the log.
  static std::string Join(const std::vector<PanelArg>& args) {
    std::string out;
    for (const PanelArg& a : args) {
      out += out.empty() ? " " : ",";
      std::visit([&out](const auto& v) {
        // The exact type is tested, so a bool is written as a word and not as 1 or 0. What is
        // neither bool nor int is appended as text.
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, bool>) out += v ? "true" : "false";
        else if constexpr (std::is_same_v<std::decay_t<decltype(v)>, int>) out += std::to_string(v);
        else out += v;
      }, a);
    }
    return out;
  }
  void ShowTipPanel(const std::string& name, const std::vector<PanelArg>& args) override {
    calls->push_back("hud.ShowTip " + name + Join(args));
    // The set keeps one entry per name: showing a tip twice logs two lines, yet one close marks it
    // as closed.
    openTips.insert(name);
  }
  void CloseTipPanel(const std::string& name) override {
    calls->push_back("hud.CloseTip " + name);
    openTips.erase(name);
  }
  bool IsTipPanelOpen(const std::string& name) const override { return openTips.contains(name); }
  void ShowScriptPanel(const std::string& name) override { calls->push_back("hud.ShowPanel " + name); }
  bool IsInLoadingPanel() const override { return loading; }
  // Keeps the callback of the latest confirm panel without running it; a test calls it to play the
  // player's yes. A second panel replaces the first one's callback.
  std::function<void()> confirm;
  void ShowConfirmPanel(const std::string& text, std::function<void()> yes) override {
    calls->push_back("hud.Confirm " + text);
    confirm = std::move(yes);
  }
  bool IsInGuide() const override { return guide; }
  bool IsInFirstBattleGuide() const override { return firstBattleGuide; }
  void CallGuideFunction(const std::string& name, const std::vector<float>& args) override {
    std::string line = "hud.Guide " + name;
    for (float a : args) line += " " + std::to_string(static_cast<int>(a));
    calls->push_back(line);
  }
  void IntoFirstBattleGuideMode(BattleMainUI&) override { calls->push_back("hud.Guide IntoFirstBattleGuideModeFunc panel"); }
  Actor* serverTeamSoul = nullptr;
  Actor* ServerTeamSoul() const override { return serverTeamSoul; }
  int CurrentBattleSection() const override { return section; }
  int BattleSectionsCount() const override { return sections; }
  int StratagemHeroesCount() const override { return stratagems; }
  EscortDistances Escort() const override { return escort; }
  void SetPlayerTeamStrategyMoving(int s) override { calls->push_back("hud.Strategy " + std::to_string(s)); }
  int BountySubStage() const override { return bountyStage; }
  void QuitAllianceBossBattle(bool force) override { calls->push_back(std::string("hud.QuitAllianceBoss ") + (force ? "forced" : "normal")); }
  void SkipPVPBattle() override { calls->push_back("hud.SkipPVP"); }
  void ChangeAutoBattle(bool on) override { calls->push_back(std::string("hud.ChangeAutoBattle ") + (on ? "on" : "off")); }
  int PingValue() const override { return ping; }
  void StopBgMusic() override { calls->push_back("hud.StopMusic"); }
  void PlayBgMusic() override { calls->push_back("hud.PlayMusic"); }
  void PlayOneShotAudio(int id) override { calls->push_back("hud.Sound " + std::to_string(id)); }
  std::int64_t ServerTimeStamp() const override { return now; }
  std::string Text(std::string_view key, const std::vector<std::string>& args) const override {
    // The key "time" with 1 and 30 gives "time(1,30)"; without arguments the brackets stay, as in
    // "time()".
    std::string out(key);
    out += "(";
    for (std::size_t i = 0; i < args.size(); ++i) out += (i ? "," : "") + args[i];
    return out + ")";
  }
  float GlobalSetting(const std::string& name) const override {
    auto it = settings.find(name);
    return it == settings.end() ? 0.0f : it->second;
  }
  int PlayerLevel() const override { return level; }
  int PlayerDataInt(const std::string& path) const override {
    auto it = playerData.find(path);
    return it == playerData.end() ? 0 : it->second;
  }
  std::optional<zarn::io::Json> LocalSettings() const override { return localSettings; }
  // The built-in templates from the sample content's sources.
  zarn::engine::Template LoadTemplate(const std::string& path) const override {
    // "UI/BattleMainUI" gives "BattleMainUI". Without a slash rfind returns npos, and adding 1
    // wraps it to 0, so the whole path becomes the name.
    const std::string name = path.substr(path.rfind('/') + 1);
    std::ifstream in(zarn::testing::SourceDir() / "content/resources" / (path + ".prefab"));
    std::stringstream text;
    text << in.rdbuf();
    return zarn::engine::Template::Parse(text.str(), name);
  }
};

class HudTest : public FlowTest {
protected:
  void SetUp() override {
    // The base comes first because `manager` and `calls` come from it. The list is linked to the
    // fake before Install, so it is there for the first service call.
    FlowTest::SetUp();
    hud->calls = &calls;
    BattleHudServices::Install(hud);
    clientBattle = SceneObject::Create("clientBattle").AddComponent<ZarnGamePlay::ClientBattleManager>();
    ZarnGamePlay::ClientBattleManager::Instance = clientBattle;
    BattleManager::Instance = manager;
  }
  void TearDown() override {
    // These instances are global and outlive the test. They are cleared before the base takes its
    // objects down, so that the next test does not meet pointers from this one.
    BattleHudServices::Install(nullptr);
    ZarnGamePlay::ClientBattleManager::Instance = nullptr;
    BattleManager::Instance = nullptr;
    FlowTest::TearDown();
  }

  // Throws when the file cannot be read: the test fails by its name instead
  // of the program crashing on the panel that was never made.
  static zarn::engine::Template PanelTemplate(const std::string& name) {
    const std::filesystem::path path = zarn::testing::SourceDir() / "content/resources/ZarnTemplates/UI/BattleUI" / (name + ".prefab");
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read the template " + path.string() + " (is ZARN_SOURCE_DIR set?)");
    std::stringstream text;
    text << in.rdbuf();
    return zarn::engine::Template::Parse(text.str(), name);
  }
  // The battle of this kind with the panel made and shown (first frame run).
  BattleMainUI& Open(BattleTypes type, BattleModules module = BattleModules::None) {
    // Type and module are set before the panel is made, so it finds the new battle whatever it
    // reads from the manager while it is created and shown.
    manager->SetCurrentBattleType(type);
    manager->SetCurrentBattleModule(module);
    // A second Open in the same test keeps the panel and shows it again for the new battle, so
    // state from the earlier one is still in it.
    if (!panel) {
      SceneObject* object = zarn::engine::SceneManager::Instantiate(PanelTemplate("BattleMainUI"), nullptr);
      panel = object->GetComponent<BattleMainUI>();
    }
    panel->OnShowCompleted();
    engine->Frame(kDt);
    return *panel;
  }
  void SetLeftTime(float seconds) {
    // With nothing used, total minus used is the wanted time: 90 - 0 = 90.
    manager->BattleTotalDuration = seconds;
    manager->BattleUsedTime = 0;
  }

  // Widgets of the panel by path.
  SceneObject& At(std::string_view path) const {
    SceneObject* o = panel->Object().FindChild(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  bool Active(std::string_view path) const { return At(path).ActiveSelf(); }
  std::string LabelText(std::string_view path) const { return At(path).GetComponent<zarn::ui::UILabel>()->Text(); }
  float Alpha(std::string_view path) const { return At(path).GetComponent<zarn::ui::UIWidget>()->Alpha(); }
  float BarValue(std::string_view path) const { return At(path).GetComponent<zarn::ui::UIProgressBar>()->Value(); }
  std::string SpriteName(std::string_view path) const { return At(path).GetComponent<zarn::ui::UISprite>()->spriteName; }

  // Install gets this same object, so a test can change the answers while the panel is open. It is
  // made with the fixture, before SetUp runs.
  std::shared_ptr<FakeHudServices> hud = std::make_shared<FakeHudServices>();
  ZarnGamePlay::ClientBattleManager* clientBattle = nullptr;
  // Null until the first Open; the widget helpers go through it.
  BattleMainUI* panel = nullptr;
};

}  // namespace hud_test
