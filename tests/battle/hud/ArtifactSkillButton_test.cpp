// The team soul's skill buttons: one per battle skill (and per artifact skill
// while artifacts may be used), their cool-down entry with the used-up look,
// the physics-step long press, the second tap that detonates, and a tap that
// takes over from a hero's target choice.
#include "HudFixture.h"

#include "battle/actors/TeamSoulActor.h"
#include "battle/hud/ArtifactSkillButton.h"
#include "battle/hud/BattlePanelLink.h"
#include "battle/skills/HeroSkills.h"
#include "battle/skills/Skill.h"
#include "platform/engine/Asset.h"
#include "platform/ui/UITweener.h"
#include "shell/AssetLoader.h"
#include "shell/Events.h"
#include "shell/PoolManager.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

namespace hud_test {
namespace {

using ZarnGameUI::ArtifactSkillButton;
using ZarnNotification::ArgKeys;
using ZarnNotification::Events;
using S = ArtifactSkillButton::SkillStatus;

// Drives the team soul's skill buttons through taps, presses and posted skill events, and checks
// the state and look they end up in. SetUp gives the soul four skills built from in-memory table
// rows; a test then lays out the whole panel or instantiates a single button and binds it with
// InitSkillData. Events carry the skill id and the soul's actor id, so a button has to be bound
// before an event meant for it is posted. Results are read back from Status, the cover's alpha and
// the fixture's recorded calls.
constexpr int kArtifact = 70, kBattleSkill = 90, kTwoStage = 91, kCounter = 92, kHeroSkill = 20;

class ArtifactTest : public HudTest {
protected:
  // The order matters: table rows first, then the configuration, then the soul, and last the
  // skills, which are instantiated by id from those rows and tied to the soul's ActorId.
  void SetUp() override {
    HudTest::SetUp();
    // The rows differ just where the buttons behave differently: releaseType 7 for the artifact
    // against 9 for the battle skills, operateTypes 2 for the skill with a second tap, and
    // strategy 3 for the one that answers a boss cast. The effect and buff tables are present but
    // empty.
    records_test::LoadTables({{"skill_base", Json::array({Json{{"id", kArtifact}, {"releaseType", 7}},
                                                          Json{{"id", kBattleSkill}, {"releaseType", 9}, {"cdTime", 8}},
                                                          Json{{"id", kTwoStage}, {"releaseType", 9}, {"operateTypes", Ints({2})}},
                                                          Json{{"id", kCounter}, {"releaseType", 9}, {"strategy", Ints({3})}},
                                                          Json{{"id", kHeroSkill}, {"releaseType", 2}, {"operateTypes", Ints({1})}}})},
                              {"skill_effect", Json::array()},
                              {"buff_base", Json::array()}});
    StaticConfigManager::GetInstance().InitConfigData();
    soul = MakeTeamSoul();
    // Registered under the id that its skills and the posted events carry, so that a lookup by
    // actor id finds the soul.
    manager->AllActors[soul->ActorId] = soul;
    auto skills = std::make_shared<ZarnGamePlay::HeroSkills>(*soul->GetHero());
    soul->GetHero()->SkillSet = skills;
    // kHeroSkill is left out on purpose: it is cast by an ordinary hero, and the test that needs
    // it creates it there.
    for (int id : {kArtifact, kBattleSkill, kTwoStage, kCounter}) {
      auto skill = skills->InstantiateSkill(id, 1);
      skill->ActorId = soul->ActorId;
      skills->Skills.Add(id, skill);
    }
    clientBattle->TeamSoulActor = soul;
    manager->SetCurrentBattleType(BattleTypes::PVE);
  }
  // The team soul of the player's team, as the battle field makes it.
  Actor* MakeTeamSoul() {
    SceneObject& object = SceneObject::Create("TeamSoul");
    object.SetTag("Player");
    auto* actor = object.AddComponent<ZarnGamePlay::TeamSoulActor>();
    // The hero is created with the same number that becomes the ActorId below. The counter moves
    // on only at that second use, so swapping the two statements would give them different
    // numbers.
    actor->SetHero(InstanceDataObject::Create<Hero>(nextId));
    actor->Side = BattleSide::Player;
    actor->ActorId = nextId++;
    return actor;
  }
  // The result of Find is dereferenced unchecked, so the id must be one of the four that SetUp
  // added. The skill is shared, not copied: a change made through it also shows in the soul's own
  // set.
  std::shared_ptr<Skill> SkillOf(int id) { return *ZarnGamePlay::HeroSkills::Of(*soul->GetHero())->Skills.Find(id); }
  // Sends one skill event in the soul's name. The arguments live on this stack frame and the tests
  // assert right after the call, so the handlers have to run before PostNotification returns.
  void Post(std::string_view event, int id, std::optional<float> leftCD = std::nullopt) {
    ZarnNotification::ZarnEventArgs args;
    args.Data().Add(ArgKeys::skillId, id);
    args.Data().Add(ArgKeys::actorId, soul->ActorId);
    // The left time and the isInitCD flag travel together and only with cool-down events; ready,
    // disable and hide events are posted without either key.
    if (leftCD) {
      args.Data().Add(ArgKeys::leftCDTime, *leftCD);
      args.Data().Add(ArgKeys::isInitCD, false);
    }
    ZarnNotification::NotificationCenter::GetInstance().PostNotification(event, nullptr, &args);
  }
  Actor* soul = nullptr;
};

TEST_F(ArtifactTest, ButtonsForBattleSkillsAndForArtifactsOnlyWhenUsable) {
  BattleMainUI& ui = Open(BattleTypes::PVE, BattleModules::PVE_Normal);
  ASSERT_TRUE(manager->CanUseArtifactSkill());
  for (int id : {kArtifact, kBattleSkill, kTwoStage}) {
    ASSERT_NE(ui.GetArtifactSkillButton(id), nullptr) << id;
    EXPECT_EQ(ui.GetArtifactSkillButton(id)->SkillId, id);
  }
  // The crusade's end asks whether an artifact was spent.
  ZarnGameUI::BattlePanelLink link(&ui);
  // The same query gives false before the artifact is disabled and true after it, and false for
  // 12345, an id without a button, so an unknown skill does not count as spent.
  EXPECT_FALSE(link.IsArtifactSkillDisabled(kArtifact));
  ui.GetArtifactSkillButton(kArtifact)->DisableSkillButton();
  EXPECT_TRUE(link.IsArtifactSkillDisabled(kArtifact));
  EXPECT_FALSE(link.IsArtifactSkillDisabled(12345));
  // Artifacts not usable and no battle skills on the level: no bar at all.
  Open(BattleTypes::PVE, BattleModules::PVE_UltimateChallenge);
  // The reference from the first Open is still used here, which relies on the second Open laying
  // out the same panel again. The battle skill's button found above must be gone after that.
  ASSERT_FALSE(manager->CanUseArtifactSkill());
  EXPECT_EQ(ui.GetArtifactSkillButton(kBattleSkill), nullptr);
}

TEST_F(ArtifactTest, AServerBattleBindsThePlayersTeamSoulOfTheServerBattle) {
  // Cleared so that a button can only come from the server battle's soul. SetUp had put the same
  // actor here, which would hide a mix-up of the two sources.
  clientBattle->TeamSoulActor = nullptr;
  BattleMainUI& ui = Open(BattleTypes::MPVE, BattleModules::MPVE_Team_Instance);
  EXPECT_EQ(ui.GetArtifactSkillButton(kBattleSkill), nullptr);  // no team soul reported yet
  hud->serverTeamSoul = soul;
  // Opened again because a soul reported after the layout is picked up only by the next one.
  Open(BattleTypes::MPVE, BattleModules::MPVE_Team_Instance);
  ASSERT_NE(ui.GetArtifactSkillButton(kBattleSkill), nullptr);
  // The client battle's team soul is not the server battle's.
  hud->serverTeamSoul = nullptr;
  clientBattle->TeamSoulActor = soul;
  Open(BattleTypes::MPVE, BattleModules::MPVE_Team_Instance);
  EXPECT_EQ(ui.GetArtifactSkillButton(kBattleSkill), nullptr);
}

TEST_F(ArtifactTest, CoolDownEntryShowsTheUsedUpArtifactAsDisabled) {
  auto* button = zarn::engine::SceneManager::Instantiate(PanelTemplate("ArtifactSkillButton"), nullptr)->GetComponent<ArtifactSkillButton>();
  auto artifact = SkillOf(kArtifact);
  // Ten lies between the two left times used below: 5 gives InCD with a clear cover, 30 gives
  // Disable with the cover at alpha 1. It is set before InitSkillData so that the button is bound
  // to the finished values.
  artifact->SkillInitCD = 10;
  button->InitSkillData(artifact);
  struct Step {
    float leftCD;
    S expected;
    float disableAlpha;
  };
  // Both steps run on the same button in this order, so the second also checks the change from a
  // running cool-down to the used-up look.
  for (const Step& step : {Step{5, S::InCD, 0}, Step{30, S::Disable, 1}}) {
    Post(Events::SKILL_IS_CD, kArtifact, step.leftCD);
    EXPECT_EQ(button->Status(), step.expected) << step.leftCD;
    EXPECT_EQ(button->DisableCover->Alpha(), step.disableAlpha) << step.leftCD;
  }
  // Ready after the used-up look keeps the cover; only a cool-down or the
  // ready call takes it away.
  Post(Events::SKILL_IS_READY, kArtifact);
  EXPECT_EQ(button->Status(), S::Ready);
  EXPECT_EQ(button->DisableCover->Alpha(), 1.0f);
  button->SetSkillButtonToReady();
  EXPECT_EQ(button->DisableCover->Alpha(), 0.0f);
  // The disable event carries no left time and still leads to Disable, so this state can be
  // reached without a cool-down.
  Post(Events::SKILL_IS_DISABLE, kArtifact);
  EXPECT_EQ(button->Status(), S::Disable);
}

TEST_F(ArtifactTest, TapsCastDetonateAndTakeOverAHerosTargetChoice) {
  auto* button = zarn::engine::SceneManager::Instantiate(PanelTemplate("ArtifactSkillButton"), nullptr)->GetComponent<ArtifactSkillButton>();
  button->InitSkillData(SkillOf(kBattleSkill));
  // InitSkillData is handed just the skill, yet the button must end up owned by the soul.
  EXPECT_EQ(button->Owner.Get(), soul);
  button->OnClick();
  EXPECT_EQ(button->Status(), S::None);  // not ready yet: nothing cast
  Post(Events::SKILL_IS_READY, kBattleSkill);
  // A hero's skill is choosing its target: the tap ends it and the team soul
  // casts at once; a battle skill then cools down.
  Actor* hero = MakeActor("Player", BattleSide::Player);
  // This skill belongs to the new hero and not to the soul, so the pending target choice is
  // somebody else's when the button is tapped.
  auto heroSkill = InstanceDataObject::Create<Skill>(kHeroSkill);
  heroSkill->ActorId = hero->ActorId;
  manager->ReadyToChooseSkillTarget(*hero, heroSkill);
  ASSERT_TRUE(manager->IsChoosingTarget);
  // One tap has to do both things. If it only ended the target choice, the status would stay Ready
  // instead of moving to InCD.
  button->OnClick();
  EXPECT_FALSE(manager->IsChoosingTarget);
  EXPECT_EQ(button->Status(), S::InCD);
  // An artifact skill is spent by its cast.
  auto* artifact = zarn::engine::SceneManager::Instantiate(PanelTemplate("ArtifactSkillButton"), nullptr)->GetComponent<ArtifactSkillButton>();
  artifact->InitSkillData(SkillOf(kArtifact));
  Post(Events::SKILL_IS_READY, kArtifact);
  artifact->OnClick();
  // The same tap that sends a battle skill to InCD sends an artifact to Disable; the two rows
  // differ in releaseType, 9 against 7.
  EXPECT_EQ(artifact->Status(), S::Disable);

  auto* twoStage = zarn::engine::SceneManager::Instantiate(PanelTemplate("ArtifactSkillButton"), nullptr)->GetComponent<ArtifactSkillButton>();
  twoStage->InitSkillData(SkillOf(kTwoStage));
  // Records the detonation as a call, so the test can tell a second-stage tap from an ordinary
  // cast.
  ZarnNotification::NotificationCenter::GetInstance().AddEventHandler(
      Events::START_DETONATE_WARHEAD,
      ZarnNotification::EventHandler({this, "detonate"}, [this](const std::any*, ZarnNotification::ZarnEventArgs*) { calls.push_back("detonate"); }));
  // For the two-stage skill the cool-down event opens the trigger stage: 5 seconds left gives
  // InTrigger here, where the artifact with the same 5 goes to InCD.
  Post(Events::SKILL_IS_CD, kTwoStage, 5.0f);
  EXPECT_EQ(twoStage->Status(), S::InTrigger);
  twoStage->OnClick();
  EXPECT_EQ(CallsOf("detonate"), Calls{"detonate"});
  // Posted with skill id 0, which is none of the soul's skills, so leaving the trigger stage must
  // not depend on a matching skill id.
  Post(Events::HIDE_SKILL_BUTTON, 0);
  EXPECT_EQ(twoStage->Status(), S::InCD);
}

TEST_F(ArtifactTest, AHoldStartsTheFillInThePhysicsStepAndItsEndOpensTheTips) {
  auto* button = zarn::engine::SceneManager::Instantiate(PanelTemplate("ArtifactSkillButton"), nullptr)->GetComponent<ArtifactSkillButton>();
  button->InitSkillData(SkillOf(kBattleSkill));
  Post(Events::SKILL_IS_READY, kBattleSkill);
  button->OnPress(true);
  // Brackets the hold time: after 0.28 seconds the fill is still off, and 0.04 later, at 0.32, it
  // is on. The small step of 0.02 keeps the measurement finer than that gap.
  Run(0.28, 0.02);
  EXPECT_FALSE(button->TweenFillPress->Object().ActiveSelf());
  Run(0.04, 0.02);
  EXPECT_TRUE(button->TweenFillPress->Object().ActiveSelf());
  // Called by hand in place of waiting for the tween, so the tips open without depending on the
  // length of the fill.
  button->TweenFillPressFinished();
  EXPECT_EQ(CallsOf("hud.ShowTip SkillTipsPanel").size(), 1u);
  button->OnPress(false);
  // The button is Ready, so a plain tap would cast. After a completed hold the tap that follows
  // the release must be swallowed, or reading the tips would spend the skill.
  button->OnClick();
  EXPECT_EQ(CallsOf("cast"), Calls{});
}

TEST_F(ArtifactTest, ABossCastThatTheSkillCountersHintsUntilTheNextCoolDown) {
  auto* pool = SceneObject::Create("pool").AddComponent<ZarnGamePlay::PoolManager>();
  // The instance is static and outlives the test, so the last line sets it back to null; otherwise
  // later tests would find a pool from a finished scene.
  ZarnGamePlay::PoolManager::Instance = pool;
  // The hint and the ready effect, as the game preloads them.
  for (std::string key : {std::string(ArtifactSkillButton::kOperateHintPath), std::string("ZarnTemplates/UI/BattleUI/big_skill_ready_effect")}) {
    // The prefix is added and the whole key put in lower case before preloading, because the
    // template is stored under this exact name and must match the one asked for later.
    key = std::string(AssetBundleManagement::AssetLoader::PATH_URL_PREFIX) + key;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    pool->PreLoadingBattleTemplate(zarn::engine::TemplateAsset(key, zarn::engine::Template::Parse(R"({"name": "fx"})", "fx")), 1,
                                   nullptr);
  }
  auto* button = zarn::engine::SceneManager::Instantiate(PanelTemplate("ArtifactSkillButton"), nullptr)->GetComponent<ArtifactSkillButton>();
  button->InitSkillData(SkillOf(kCounter));
  Post(Events::SKILL_IS_READY, kCounter);
  // Carries neither a skill id nor an actor id. The button has to recognise itself by the strategy
  // list, where 3 matches the strategy in kCounter's row.
  ZarnNotification::ZarnEventArgs args;
  args.Data().Add(ArgKeys::strategy, std::vector<int>{3});
  args.Data().Add(ArgKeys::isHintStart, true);
  ZarnNotification::NotificationCenter::GetInstance().PostNotification(Events::SKILLBUTTON_OPERATE_HINT, nullptr, &args);
  ASSERT_NE(button->OperateHint(), nullptr);
  EXPECT_EQ(button->OperateHint()->Parent(), &button->Object());
  // No event with isHintStart false is sent; the cool-down alone has to take the hint away.
  Post(Events::SKILL_IS_CD, kCounter, 5.0f);
  EXPECT_EQ(button->OperateHint(), nullptr);
  ZarnGamePlay::PoolManager::Instance = nullptr;
}

}  // namespace
}  // namespace hud_test
