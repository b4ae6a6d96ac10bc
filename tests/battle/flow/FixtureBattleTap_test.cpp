// The fixture battle played by hand: the battle panel is shown over the
// fight, and a tap of the toolkit's pointer on the knight's skill button
// releases that skill, which the battle's log then shows. Without the tap the
// heroes, played by hand, never release it.
#include "FixtureBattle.h"
#include "SourceDir.h"

#include "battle/flow/BattleManager.h"
#include "battle/hud/BattleHudServices.h"
#include "battle/hud/BattleMainUI.h"
#include "battle/hud/SkillButton.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/engine/Transform.h"
#include "platform/io/Json.h"
#include "platform/ui/UICamera.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace flow_test {
namespace {

using zarn::engine::SceneObject;

constexpr std::uint64_t kSeed = 7;
// The knight and its skill with a button (the fixture's small skill; ready
// 2 s into the fight).
constexpr int kKnight = 1;
constexpr int kKnightSkill = 90012;
// 3 s into the fight: the skill is ready and the panel has faded in.
constexpr int kTapStep = 150;

zarn::engine::Template ContentTemplate(const std::string& path) {
  std::ifstream in(zarn::testing::SourceDir() / "content/resources" / (path + ".prefab"));
  std::stringstream text;
  text << in.rdbuf();
  return zarn::engine::Template::Parse(text.str(), path.substr(path.rfind('/') + 1));
}

// The panel's templates from the sample content; the fixture's tables hold
// no global settings or texts.
struct ContentHudServices : ZarnGameUI::BattleHudServices {
  zarn::engine::Template LoadTemplate(const std::string& path) const override { return ContentTemplate(path); }
  float GlobalSetting(const std::string&) const override { return 0; }
  std::string Text(std::string_view key, const std::vector<std::string>&) const override { return std::string(key); }
  std::optional<zarn::io::Json> LocalSettings() const override { return std::nullopt; }
};

// The battle panel under a UI root with its camera, shown as the battle's
// start shows it, and a tap on one skill button at one step.
struct PanelOverTheFight {
  ZarnGameUI::BattleMainUI* panel = nullptr;
  bool tapped = false;
  ZarnGameUI::SkillButton::SkillStatus statusAtTap{};

  void Show() {
    const auto root = zarn::engine::Template::Parse(R"({"name": "camera_ui", "layer": 5,
        "components": [{"type": "UIRoot", "fields": {"manualHeight": 720}}],
        "children": [{"name": "Camera", "layer": 5, "components": [{"type": "UICamera"}]}]})",
                                                    "camera_ui");
    SceneObject* ui = zarn::engine::SceneManager::Instantiate(root, nullptr);
    SceneObject* made = zarn::engine::SceneManager::Instantiate(ContentTemplate(ZarnGameUI::BattleMainUI::kTemplatePath), ui);
    ASSERT_NE(made, nullptr);
    panel = made->GetComponent<ZarnGameUI::BattleMainUI>();
    panel->OnShowCompleted();
    panel->ShowSkillInfoContainer();
  }
  void Tap(int step) {
    if (step != kTapStep || !panel) return;
    ZarnGameUI::SkillButton* button = panel->GetSkillButtonById(kKnightSkill);
    ASSERT_NE(button, nullptr);
    statusAtTap = button->Status();
    const zarn::engine::Vector3 at = zarn::ui::UICamera::Main()->WorldToScreenPoint(button->GetTransform().Position());
    ASSERT_EQ(zarn::ui::UICamera::WidgetUnderScreenPoint({at.x, at.y}), &button->Object());
    tapped = zarn::ui::UICamera::Click({at.x, at.y});
  }
};

// The knight's releases of its skill.
int KnightSkillReleases(const std::vector<std::string>& log) {
  const std::string entry = " release actor " + std::to_string(kKnight) + " skill " + std::to_string(kKnightSkill);
  int n = 0;
  for (const std::string& line : log) n += line.find(entry) != std::string::npos ? 1 : 0;
  return n;
}

TEST(FixtureBattleTap, TappingAHerosSkillButtonReleasesThatSkill) {
  ZarnGameUI::BattleHudServices::Install(std::make_shared<ContentHudServices>());
  PanelOverTheFight ui;
  FixtureHooks hooks;
  hooks.manual = true;
  hooks.started = [&ui] { ui.Show(); };
  hooks.beforeStep = [&ui](int step) { ui.Tap(step); };
  const FixtureBattleResult tapped = RunFixtureBattle(kSeed, 20.0f, MeleeFixture(), hooks);

  FixtureHooks untouched;
  untouched.manual = true;
  const FixtureBattleResult alone = RunFixtureBattle(kSeed, 20.0f, MeleeFixture(), untouched);
  ZarnGameUI::BattleHudServices::Install(nullptr);

  EXPECT_TRUE(ui.tapped);
  EXPECT_EQ(ui.statusAtTap, ZarnGameUI::SkillButton::SkillStatus::Ready);
  EXPECT_EQ(KnightSkillReleases(alone.log), 0);
  EXPECT_EQ(KnightSkillReleases(tapped.log), 1);
  // The release comes after the tap, and the logs agree up to it.
  const std::string release = " release actor " + std::to_string(kKnight) + " skill " + std::to_string(kKnightSkill);
  for (std::size_t i = 0; i < tapped.log.size(); ++i) {
    const std::string& line = tapped.log[i];
    if (line.find(release) == std::string::npos) continue;
    EXPECT_GE(std::stoi(line.substr(5)), kTapStep) << line;
    EXPECT_TRUE(std::equal(tapped.log.begin(), tapped.log.begin() + static_cast<std::ptrdiff_t>(i), alone.log.begin()));
  }
}

}  // namespace
}  // namespace flow_test
