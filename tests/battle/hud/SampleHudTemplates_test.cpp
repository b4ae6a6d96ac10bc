// The HUD's widget templates in the built sample content: each loads through
// the object pool from the shipped bundles and makes its widget with every
// part the widget looks up, and the widgets over an actor come up in a HUD
// set-up with no error in the log.
#include "SampleContentFixture.h"

#include "battle/actors/Actor.h"
#include "battle/actors/ClickButtonSkillBehaviour.h"
#include "battle/hud/CountDownClock.h"
#include "battle/hud/DiceController.h"
#include "battle/hud/FloatingTextList.h"
#include "battle/hud/HeroChatBubble.h"
#include "battle/hud/HeroStatusInfoBar.h"
#include "battle/hud/HudActorWidgets.h"
#include "battle/hud/HudParts.h"
#include "battle/hud/HudServices.h"
#include "battle/hud/MemberButton.h"
#include "battle/hud/MemberButtonList.h"
#include "battle/hud/NumberFloating.h"
#include "battle/hud/SkillNameFloating.h"
#include "platform/engine/Log.h"
#include "platform/io/Json.h"
#include "platform/ui/UIFollowTarget.h"
#include "platform/ui/UIGrid.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIProgressBar.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UITweener.h"

#include <gmock/gmock.h>

#include <vector>

namespace {

using zarn::engine::LogLevel;
using zarn::engine::SceneObject;

using sample_content::Complaints;
using sample_content::Exists;
using sample_content::Has;

// Checks the HUD templates at two levels. The first test copies each template through the
// fixture's pool and compares it with a table: a predicate for the widget on the root, then a list
// of named parts, each with its own predicate. The second lets HudActorWidgets build the widgets
// for a real actor and shows a damage number, which also needs the format rows that the fixture
// loads from the sample table. Both capture the log from before the first load, so that complaints
// made while loading are seen.
class SampleHudTemplates : public sample_content::SampleContentTest {};

// A part is found by name and then tested by a plain function pointer, so a predicate cannot
// capture anything. One name may stand in several entries, as CanSelectFlag does, to ask for two
// components on the same object.
struct Part {
  const char* name;
  bool (*has)(const SceneObject&);
};

// One row of the table. The widget predicate looks at the copy's root and at what the widget
// itself holds; the parts are searched for by name, independently of the widget.
struct TemplateCase {
  std::string_view path;
  // The widget's own component (and the parts it found when it was made).
  bool (*widget)(const SceneObject&);
  // Left empty where the widget predicate says enough.
  std::vector<Part> parts;
};

// An empty grid is refused before the loop, because a loop over no slots would let a template
// without icons pass.
bool StatusBar(const SceneObject& o) {
  const SceneObject* grid = ZarnGameUI::FindPart(o, "BuffIconGrid");
  if (!Has<ZarnGamePlay::HeroStatusInfoBar>(o) || !grid || grid->Children().empty()) return false;
  // Every icon slot is a texture with its layer count.
  for (const SceneObject* slot : grid->Children())
    if (!Has<zarn::ui::UITexture>(*slot) || !ZarnGameUI::PartOf<zarn::ui::UILabel>(*slot, "LayerCount")) return false;
  return true;
}
bool Numbers(const SceneObject& o) { return Has<ZarnGameUI::NumberFloating>(o) && Has<zarn::ui::UIFollowTarget>(o); }
// Asks the popup for its own label, so it proves that the widget found the part and not just that
// the template has one.
bool SkillName(const SceneObject& o) {
  const auto* popup = o.GetComponent<ZarnGameUI::SkillNameFloating>();
  return popup && popup->NameLabel() && Has<zarn::ui::UIFollowTarget>(o);
}
// Counts the buttons the list has gathered: the template listed with this predicate, MemberList_3,
// must give exactly three.
bool MemberList(const SceneObject& o) {
  const auto* list = o.GetComponent<ZarnGameUI::MemberButtonList>();
  return list && list->MemberButtons().size() == 3;
}
bool ClickButton(const SceneObject& o) {
  auto* button = o.GetComponent<ZarnGamePlay::ClickButtonSkillBehaviour>();
  return button && button->ProgressBar();
}
// Progress and Pointer are the widget's own references; the table adds no named parts for the
// clock.
bool Clock(const SceneObject& o) {
  const auto* clock = o.GetComponent<ZarnGameUI::CountDownClock>();
  return clock && clock->Progress && clock->Pointer;
}

// Shared by the hero, monster and boss numbers: a list added to or renamed in one of these
// templates has to be changed in all three, or this table split.
const std::vector<Part> kNumberLists = {{"DodgeHud", Has<ZarnGameUI::FloatingTextList>},
                                        {"NormalHud", Has<ZarnGameUI::FloatingTextList>},
                                        {"CriticalHud", Has<ZarnGameUI::FloatingTextList>},
                                        {"BuffHud", Has<ZarnGameUI::FloatingTextList>},
                                        {"BlockHud", Has<ZarnGameUI::FloatingTextList>}};
const std::vector<Part> kMemberButtonParts = {{"BgIcon", Has<zarn::ui::UISprite>},
                                              {"HpIcon", Has<zarn::ui::UISprite>},
                                              {"Cover", Has<zarn::ui::UISprite>},
                                              {"NameLabel", Has<zarn::ui::UILabel>},
                                              {"TeamNumber", Has<zarn::ui::UILabel>}};
// For the two particle parts only their presence is asked, through Exists, and no component.
const std::vector<Part> kDiceParts = {
    {"DicePips", Has<zarn::ui::UISprite>}, {"DiceParticleFx", Exists}, {"FakeDiceParticleFx", Exists}};

TEST_F(SampleHudTemplates, EachTemplateMakesItsWidgetWithAllItsParts) {
  using ZarnGameUI::HudActorWidgets;
  const TemplateCase cases[] = {
      {HudActorWidgets::kStatusBar,
       StatusBar,
       {{"PlayerHPBar", Has<zarn::ui::UIProgressBar>},
        {"PlayerSheildBar", Has<zarn::ui::UIProgressBar>},
        {"PlayerSuckCureSheildBar", Has<zarn::ui::UIProgressBar>},
        {"EnemyHPBar", Has<zarn::ui::UIProgressBar>},
        {"EnemySheildBar", Has<zarn::ui::UIProgressBar>},
        {"SpellSheildBar", Has<zarn::ui::UIProgressBar>},
        {"EnemySuckCureSheildBar", Has<zarn::ui::UIProgressBar>},
        {"CanSelectFlag", Has<zarn::ui::UISprite>},
        {"CanSelectFlag", Has<zarn::ui::UITweener>},
        {"BuffIconGrid", Has<zarn::ui::UIGrid>},
        {"DifficultEnemyFlag", Has<zarn::ui::UIWidget>},
        {"TeamNumber", Has<zarn::ui::UILabel>},
        {"TeamTag", Has<zarn::ui::UISprite>}}},
      {HudActorWidgets::kHeroNumbers, Numbers, kNumberLists},
      {HudActorWidgets::kMonsterNumbers, Numbers, kNumberLists},
      {HudActorWidgets::kBossNumbers, Numbers, kNumberLists},
      {HudActorWidgets::kSkillName, SkillName, {{"NameLabel", Has<zarn::ui::UILabel>}, {"SkillTexture", Has<zarn::ui::UITexture>}}},
      {HudActorWidgets::kChatBubble,
       Has<ZarnGameUI::HeroChatBubble>,
       {{"LeftChatBubble", Has<zarn::ui::UIWidget>},
        {"LeftChatBubbleBg", Has<zarn::ui::UISprite>},
        {"LeftChatBubbleLabel", Has<zarn::ui::UILabel>},
        {"RightChatBubble", Has<zarn::ui::UIWidget>},
        {"RightChatBubbleBg", Has<zarn::ui::UISprite>},
        {"RightChatBubbleLabel", Has<zarn::ui::UILabel>}}},
      {"ZarnTemplates/UI/BattleUI/MemberButton", Has<ZarnGameUI::MemberButton>, kMemberButtonParts},
      {"ZarnTemplates/UI/BattleUI/MemberList_3",
       MemberList,
       {{"Name", Has<zarn::ui::UILabel>}, {"NameFor15", Has<zarn::ui::UILabel>}, {"BgSprite", Has<zarn::ui::UISprite>}}},
      {ZarnGameUI::DiceController::kPlusTemplate, Has<ZarnGameUI::DiceController>, kDiceParts},
      {ZarnGameUI::DiceController::kMinusTemplate, Has<ZarnGameUI::DiceController>, kDiceParts},
      {ZarnGamePlay::Actor::kClickButtonTemplate, ClickButton, {}},
      {"ZarnTemplates/UI/BattleUI/Clock", Clock, {}},
      {"ZarnTemplates/UI/BattleUI/big_skill_ready_effect", Has<zarn::ui::UIWidget>, {}},
      {"ZarnTemplates/UI/BattleUI/small_skill_ready_effect", Has<zarn::ui::UIWidget>, {}},
      {"ZarnTemplates/UI/BattleUI/SkillButton_operate_hint", Has<zarn::ui::UIWidget>, {}},
      {"ZarnTemplates/UI/ParticleFX/tail_particleFX", Has<zarn::ui::UIWidget>, {}},
      {"ZarnTemplates/UI/ParticleFX/skill_icon_spread", Has<zarn::ui::UIWidget>, {}},
      {"ZarnTemplates/UI/KestroSplashScreenEffect/KestroSplashScreenEffect", Has<zarn::ui::UIWidget>, {}},
  };
  // Each case runs on its own copy and its own log, so apart from a failed load, which ends the
  // test, one template's failure does not hide the next one's.
  for (const TemplateCase& c : cases) {
    SCOPED_TRACE(c.path);
    zarn::engine::LogCapture log;
    SceneObject* copy = Copy(std::string(c.path));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(c.widget(*copy));
    for (const Part& part : c.parts) {
      const SceneObject* found = ZarnGameUI::FindPart(*copy, part.name);
      // The null test comes first, so a missing part is reported by its name and does not crash
      // the predicate.
      EXPECT_TRUE(found && part.has(*found)) << part.name;
    }
    // Warnings count here as well as errors.
    EXPECT_THAT(Complaints(log), ::testing::IsEmpty());
    // No owner takes the copy: it would follow nothing.
    copy->SetActive(false);
  }
}

TEST_F(SampleHudTemplates, AnActorsWidgetsComeUpFromTheSampleContent) {
  zarn::engine::LogCapture log;
  auto hud = std::make_shared<ZarnGameUI::HudActorWidgets>();
  // The actor gets its tag, side and hero before any widget is asked for, since the widgets are
  // built from it.
  auto* actor = SceneObject::Create("Unit").AddComponent<ZarnGamePlay::Actor>();
  actor->Object().SetTag("Player");
  actor->Side = ZarnGamePlay::BattleSide::Player;
  actor->SetHero(std::make_shared<widgets_test::BarHero>());

  hud->InitStatusInfoBar(*actor, [] {});
  hud->ShowChatBubble(*actor, "ready", false);
  // Only the bar and the bubble are requested by name, yet the numbers are awaited too, because
  // the damage below needs them. The wait ends after ten frames whether or not all three are
  // there.
  FramesUntil([&] { return hud->HasStatusInfoBar(*actor) && hud->HasNumberFloating(*actor) && hud->ChatBubbleOf(*actor); });
  // These two stop the test on failure, as the bar and the numbers are dereferenced further down;
  // the bubble is only compared with null.
  ASSERT_TRUE(hud->HasStatusInfoBar(*actor));
  ASSERT_TRUE(hud->HasNumberFloating(*actor));
  EXPECT_NE(hud->ChatBubbleOf(*actor), nullptr);
  EXPECT_EQ(hud->StatusBarOf(*actor)->CurrentActor(), actor);

  // A physical hit on a player's hero: red digits in the normal list, in the sample format's size.
  hud->DamageShow(*actor, 305, ZarnGamePlay::BattleSide::Player, ZarnGamePlay::DamageResultTypes::Normal,
                  ZarnGamePlay::BuffEffectType::Single_Physical_Damage);
  const SceneObject* normal = ZarnGameUI::FindPart(hud->NumbersOf(*actor)->Object(), "NormalHud");
  ASSERT_NE(normal, nullptr);
  const auto& shown = normal->GetComponent<ZarnGameUI::FloatingTextList>()->ActiveEntries();
  // Exactly one entry: the hit must not be shown twice, and shown[0] is read next.
  ASSERT_EQ(shown.size(), 1u);
  // Each digit of 305 carries the prefix r, giving r3, r0 and r5.
  EXPECT_EQ(shown[0]->label.Get()->Text(), "r3r0r5");
  EXPECT_EQ(shown[0]->label.Get()->FontSize(), 28);

  // Looser than the template test above: warnings are let through and only errors fail.
  std::vector<std::string> errors;
  for (const auto& line : log.Lines())
    if (line.level == LogLevel::Error) errors.push_back(line.text);
  EXPECT_THAT(errors, ::testing::IsEmpty());
}

}  // namespace
