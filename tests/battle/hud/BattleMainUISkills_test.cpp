// The battle panel's skill bar: a button for each small and big skill of the
// player's heroes, recycled on the next show, none in a replay; the target
// choice's marks; rebinding; and the new-player hint's place.
#include "HudFixture.h"

#include "battle/actors/ActorSkillManager.h"
#include "battle/hud/HudServices.h"
#include "battle/hud/SkillButton.h"
#include "battle/hud/SkillIconFloating.h"
#include "battle/hud/SkillProgresBar.h"
#include "battle/skills/HeroSkills.h"
#include "battle/skills/Skill.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UIGrid.h"

namespace hud_test {
namespace {

using ZarnGameUI::SkillButton;

// Sets up two player heroes with the skills 21 and 22, and 31 and 32. Skill 41 is in the tables
// but belongs to no hero, so it has no button until a test binds one to it.
class SkillBarTest : public HudTest {
protected:
  void SetUp() override {
    HudTest::SetUp();
    records_test::LoadTables({{"skill_base", Json::array({Json{{"id", 21}, {"releaseType", 2}}, Json{{"id", 22}, {"releaseType", 3}},
                                                          Json{{"id", 31}, {"releaseType", 2}}, Json{{"id", 32}, {"releaseType", 3}},
                                                          Json{{"id", 41}, {"releaseType", 2}}})},
                              {"skill_effect", Json::array()},
                              {"buff_base", Json::array()}});
    // The config has to be built from the loaded tables before the heroes are made, because their
    // skills are looked up by id.
    StaticConfigManager::GetInstance().InitConfigData();
    for (auto [small, big] : {std::pair{21, 22}, {31, 32}}) manager->PlayerTeam.push_back(Hero(small, big));
    // Level 5 lies under the hint limit of 10, so the new-player hint may show unless a test
    // raises the level.
    hud->level = 5;
    hud->settings["skillHintLevelLimit"] = 10;
  }
  // A player hero with a small and a big skill, its skills set up as the
  // actor does at its start.
  Actor* Hero(int small, int big) {
    // The order matters: the skill set is attached and filled, the skills in use are named, and
    // the actor's skill manager is initialised last, when there is something for it to read.
    Actor* actor = MakeActor("Player", BattleSide::Player);
    ZarnGamePlay::Hero& hero = *actor->GetHero();
    auto skills = std::make_shared<ZarnGamePlay::HeroSkills>(hero);
    hero.SkillSet = skills;
    skills->AddSkill(small, 1);
    skills->AddSkill(big, 1);
    hero.UsingSkills.emplace(std::vector<int>{small, big});
    actor->Object().AddComponent<ZarnGamePlay::ActorSkillManager>()->InitActorSkills(nullptr);
    return actor;
  }
  // Counts the grid's children rather than the panel's own records, so a button that was dropped
  // but left in the grid would still be noticed.
  std::size_t GridButtons() const { return At("SkillContainer/Skill_Grid").Children().size(); }
};

TEST_F(SkillBarTest, SkillsCompareByTheirKindSmallerFirst) {
  // Skills 21 and 31 are small skills (kind 2), 22 a big one (kind 3).
  const auto small = InstanceDataObject::Create<Skill>(21), otherSmall = InstanceDataObject::Create<Skill>(31),
             big = InstanceDataObject::Create<Skill>(22);
  struct Case {
    const Skill& a;
    const Skill& b;
    int order;
  };
  // Skills 21 and 31 have different ids and still compare as 0: just the kind decides, not the id.
  for (const Case& c : {Case{*small, *big, -1}, Case{*big, *small, 1}, Case{*small, *otherSmall, 0}})
    EXPECT_EQ(BattleMainUI::SortBySmallToLarge(c.a, c.b), c.order) << c.a.ItemID() << " " << c.b.ItemID();
}

TEST_F(SkillBarTest, AButtonPerSkillRecycledOnTheNextShow) {
  BattleMainUI& ui = Open(BattleTypes::PVE, BattleModules::PVE_Normal);
  // Two heroes with two skills each make four buttons.
  ASSERT_EQ(GridButtons(), 4u);
  for (int id : {21, 22, 31, 32}) {
    ASSERT_NE(ui.GetSkillButtonById(id), nullptr) << id;
    EXPECT_EQ(ui.GetSkillButtonById(id)->SkillId, id);
  }
  EXPECT_EQ(ui.GetSkillButtonById(41), nullptr);
  Open(BattleTypes::PVE, BattleModules::PVE_Normal);
  // Still four and not eight: the second show must not add to the buttons of the first. The bar
  // itself stays transparent until it is revealed.
  EXPECT_EQ(GridButtons(), 4u);
  EXPECT_EQ(Alpha("SkillContainer"), 0.0f);
}

TEST_F(SkillBarTest, AReplayHasNoButtons) {
  Open(BattleTypes::PVP, BattleModules::None);
  EXPECT_EQ(GridButtons(), 0u);
  // With no button for skill 21, rebinding has to do nothing; in particular it must not create a
  // button for 41.
  panel->ChangeSkillButton(21, InstanceDataObject::Create<Skill>(41));
  EXPECT_EQ(panel->GetSkillButtonById(41), nullptr);
}

TEST_F(SkillBarTest, TargetChoiceMarksOneButtonAndTheEndClearsEveryMark) {
  BattleMainUI& ui = Open(BattleTypes::PVE, BattleModules::PVE_Normal);
  // The mark goes to the button of the given skill id, and the other three stay unmarked.
  ui.DisableSkillButtons(31);
  for (int id : {21, 22, 31, 32}) EXPECT_EQ(ui.GetSkillButtonById(id)->SelectEffect->ActiveSelf(), id == 31) << id;
  // A button other than the chosen one is blocked by hand, which shows that ending the choice
  // makes every button clickable again, not just the marked one.
  ui.GetSkillButtonById(22)->CanClick = false;
  ui.EnableSkillButtons();
  for (int id : {21, 22, 31, 32}) {
    EXPECT_FALSE(ui.GetSkillButtonById(id)->SelectEffect->ActiveSelf()) << id;
    EXPECT_TRUE(ui.GetSkillButtonById(id)->CanClick) << id;
  }
  // An id no button has: every mark hidden.
  ui.DisableSkillButtons(999);
  for (int id : {21, 22, 31, 32}) EXPECT_FALSE(ui.GetSkillButtonById(id)->SelectEffect->ActiveSelf()) << id;
}

TEST_F(SkillBarTest, RebindingMovesTheButtonToTheNewSkill) {
  BattleMainUI& ui = Open(BattleTypes::PVE, BattleModules::PVE_Normal);
  // The pointer is kept to prove that the same button is found under the new id, instead of a
  // fresh one in its place.
  SkillButton* button = ui.GetSkillButtonById(21);
  ui.ChangeSkillButton(21, InstanceDataObject::Create<Skill>(41));
  EXPECT_EQ(ui.GetSkillButtonById(21), nullptr);
  EXPECT_EQ(ui.GetSkillButtonById(41), button);
  EXPECT_EQ(button->SkillId, 41);
}

TEST_F(SkillBarTest, TheHintSitsLeftOfTheGridAndShowsWhenATargetIsChosen) {
  BattleMainUI& ui = Open(BattleTypes::PVE, BattleModules::PVE_Normal);
  const float gridX = At("SkillContainer/Skill_Grid").GetTransform().LocalPosition().x;
  const float cell = At("SkillContainer/Skill_Grid").GetComponent<zarn::ui::UIGrid>()->cellWidth;
  // The hint stands two cells and 10 units to the left of the grid's origin: with cells 100 wide
  // that would be 210 units.
  EXPECT_FLOAT_EQ(At("SkillHintContainer").GetTransform().LocalPosition().x, gridX - cell * 2 - 10);
  EXPECT_EQ(Alpha("SkillHintContainer"), 0.0f);
  // The empty brackets show that the text is asked for without arguments.
  EXPECT_EQ(LabelText("SkillHintContainer/SkillHintLabel1"), "ui_battleMainUI_skillHint1()");
  ui.ShowReleaseSkillHint();
  EXPECT_EQ(Alpha("SkillHintContainer"), 1.0f);

  // Above the hint's level: never shown.
  hud->level = 11;
  Open(BattleTypes::PVE, BattleModules::PVE_Normal).ShowReleaseSkillHint();
  EXPECT_EQ(Alpha("SkillHintContainer"), 0.0f);
}

TEST_F(SkillBarTest, TheFirstRevealOfTheBarEntersTheFirstBattlesGuide) {
  hud->guide = true;
  hud->firstBattleGuide = true;
  BattleMainUI& ui = Open(BattleTypes::PVE, BattleModules::PVE_Normal);
  ui.ShowSkillInfoContainer();
  // The guide is told on the change from hidden to shown, so this second call must add nothing to
  // the single expected entry.
  ui.ShowSkillInfoContainer();  // already shown
  EXPECT_EQ(CallsOf("hud.Guide"), Calls{"hud.Guide IntoFirstBattleGuideModeFunc panel"});
  // Outside the scripts' guide the reveal calls nothing.
  hud->guide = false;
  // The bar is hidden first, so the next reveal is a real one and the missing guide call cannot be
  // put down to a bar that was already showing.
  ui.HideSkillInfoContainer();
  calls.clear();
  Open(BattleTypes::PVE, BattleModules::PVE_Normal).ShowSkillInfoContainer();
  EXPECT_EQ(CallsOf("hud.Guide"), Calls{});
}

// Copies made at once where the request puts them: the flying icon with its
// component, anything else as a plain object; what goes back is recorded.
struct IconPool : ZarnGamePlay::ActorAvatarSource {
  // Points at the fixture's call log and is used without a check, so it has to be set before the
  // pool gets its first request.
  Calls* calls = nullptr;
  void Instantiate(const std::string& url, const zarn::engine::Vector3& pos, const zarn::engine::Quaternion&, SceneObject* parent,
                   bool, Ready ready) override {
    calls->push_back("pool " + url);
    SceneObject& copy = SceneObject::Create(url.substr(url.rfind('/') + 1), parent);
    // The position is set after the parent is attached, as a world position, so the parent's own
    // place does not shift the copy.
    copy.GetTransform().SetPosition(pos);
    if (url == ZarnGameUI::SkillIconFloating::kTemplatePath) {
      copy.AddComponent<zarn::ui::UIWidget>();
      copy.AddComponent<ZarnGameUI::SkillIconFloating>();
    }
    ready(&copy);
  }
  // Records the name and keeps the object, so a test can see how often it was handed back.
  void Store(SceneObject* object, float) override { calls->push_back("store " + object->Name()); }
};

TEST_F(SkillBarTest, ASkillsIconFliesFromItsButtonToTheBossBar) {
  auto pool = std::make_shared<IconPool>();
  pool->calls = &calls;
  ZarnGameUI::HudServices services;
  services.Pool = pool;
  ZarnGameUI::Hud::SetServices(services);
  manager->SetCurrentBossActor(MakeActor("Boss", BattleSide::Enemy));
  SetLeftTime(100);
  BattleMainUI& ui = Open(BattleTypes::PVE, BattleModules::PVE_Normal);
  ui.RefreshBattleMainUI(BattleTypes::PVE, ZarnGamePlay::BattleStates::CheckPointBattle, true);
  // The bar is fetched after the refresh for a running battle, and serves as the target of both
  // flights below.
  auto* bar = At("BossInfoContainer/BossSkillBarWidget").GetComponent<ZarnGameUI::SkillProgresBar>();
  ui.ShowBeCastingSkillIcon(999, *bar);  // no such button: nothing flies
  EXPECT_EQ(CallsOf("pool"), Calls{});
  ui.ShowBeCastingSkillIcon(22, *bar);
  ASSERT_EQ(CallsOf("pool ZarnTemplates/UI/BattleUI/skill_icon_show").size(), 1u);
  SceneObject* icon = SceneObject::Find("skill_icon_show");
  ASSERT_NE(icon, nullptr);
  // The icon starts exactly on the button of the cast skill, and the boss bar is kept transparent
  // while it is on its way.
  EXPECT_EQ(icon->GetTransform().Position(), ui.GetSkillButtonById(22)->GetTransform().Position());
  EXPECT_EQ(bar->Widget->Alpha(), 0.0f);
  // Three seconds in small steps are enough for the whole flight. The icon must then have been
  // handed back exactly once, although frames go on after the landing.
  Run(3, 0.02);
  // On arrival the bar shows and the icon goes back.
  EXPECT_EQ(bar->Widget->Alpha(), 1.0f);
  EXPECT_EQ(CallsOf("store skill_icon_show"), Calls{"store skill_icon_show"});
  ZarnGameUI::Hud::SetServices({});
}

}  // namespace
}  // namespace hud_test
