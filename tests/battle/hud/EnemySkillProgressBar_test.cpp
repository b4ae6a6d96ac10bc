// The cast bars over units other than the boss: which units get one from the
// pool, the bar following the unit's head, the sing and its end, the
// interrupted look before the bar goes back, a bar that arrives too late, and
// a bar handed back to the pool once per cast.
#include "HudFixture.h"

#include "battle/hud/BattlePanelLink.h"
#include "battle/hud/EnemySkillProgressBar.h"
#include "battle/hud/HudActorWidgets.h"
#include "battle/hud/HudServices.h"
#include "battle/skills/Skill.h"
#include "platform/ui/UIFollowTarget.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

namespace hud_test {
namespace {

using ZarnGameUI::EnemySkillProgressBar;
using ZarnNotification::ArgKeys;
using ZarnNotification::Events;
using Mode = EnemySkillProgressBar::ProgressMode;

// Copies of the cast bar's template from the sample content; what goes back
// is written into the test's calls ("store <seconds>") and deactivated. With
// `hold` set, copies wait until the test hands them over.
struct BarPool : ZarnGamePlay::ActorAvatarSource {
  Calls* calls = nullptr;
  std::function<zarn::engine::Template(const std::string&)> load;
  bool hold = false;
  std::vector<std::function<void()>> pending;
  SceneObject* last = nullptr;
  void Instantiate(const std::string& url, const zarn::engine::Vector3&, const zarn::engine::Quaternion&, SceneObject* parent,
                   bool, Ready ready) override {
    calls->push_back("pool " + url);
    const std::string name = url.substr(url.rfind('/') + 1);
    SceneObject* copy = last = zarn::engine::SceneManager::Instantiate(load(name), parent);
    if (hold) pending.push_back([ready, copy] { ready(copy); });
    else ready(copy);
  }
  void Store(SceneObject* object, float delay) override {
    calls->push_back("store " + std::to_string(static_cast<int>(delay * 10)) + "/10");
    object->SetActive(false);
  }
};

class EnemyCastBarTest : public HudTest {
protected:
  void SetUp() override {
    HudTest::SetUp();
    // 4: sing 2 s, interruptible, with an icon and an operation hint;
    // 5: channel 1 s only, not interruptible, no icon.
    records_test::LoadTables({{"skill_base", Json::array({Json{{"id", 4}, {"singDuration", 2}, {"canBeInterrupt", 1}, {"icon", "Icons/fire"},
                                                                {"operationHint", records_test::IntRows({{1, 1}})}},
                                                           Json{{"id", 5}, {"guideDuration", 1}}})},
                              {"skill_effect", Json::array()},
                              {"buff_base", Json::array()}});
    StaticConfigManager::GetInstance().InitConfigData();
    pool->calls = &calls;
    pool->load = [](const std::string& name) { return PanelTemplate(name); };
    ZarnGameUI::HudServices services;
    services.Pool = pool;
    ZarnGameUI::Hud::SetServices(services);
    Open(BattleTypes::PVE, BattleModules::PVE_Normal);
  }
  void TearDown() override {
    ZarnGameUI::Hud::SetServices({});
    HudTest::TearDown();
  }
  // The unit begins to cast, as the actor asks the panel for its bar.
  Actor& Caster(const std::string& tag, int skillId) {
    Actor* actor = MakeActor(tag, tag == "Enemy" ? BattleSide::Enemy : BattleSide::Player);
    actor->CurrentSkill = InstanceDataObject::Create<Skill>(skillId);
    actor->CurrentSkill->ActorId = actor->ActorId;
    actor->CurrentSkill->CalculateSingTime();
    actor->CurrentSkill->CalculateGuideTime();
    actor->TurnOnBattleState(Actor::InCheckPointBattleState::SkillAttacking);
    return *actor;
  }
  EnemySkillProgressBar* Cast(Actor& actor) {
    calls.clear();
    panel->ShowPlayerSkillBar(actor);
    if (!pool->pending.empty() || !pool->last) return nullptr;
    return pool->last->GetComponent<EnemySkillProgressBar>();
  }
  void Post(std::string_view event, const Actor& actor) {
    ZarnNotification::ZarnEventArgs args;
    args.Data().Add(ArgKeys::actorId, actor.ActorId);
    ZarnNotification::NotificationCenter::GetInstance().PostNotification(event, nullptr, &args);
  }

  std::shared_ptr<BarPool> pool = std::make_shared<BarPool>();
};

TEST_F(EnemyCastBarTest, EveryUnitButTheBossGetsAPooledBarOverItsHead) {
  for (const char* tag : {"Alliance", "Player", "Enemy", "Summon", "Hostage", "Npc", "Boss", "Untagged"}) {
    Actor& actor = Caster(tag, 5);
    panel->ShowPlayerSkillBar(actor);
    const bool pooled = std::string(tag) != "Boss" && std::string(tag) != "Untagged";
    EXPECT_EQ(CallsOf("pool"), pooled ? Calls{"pool ZarnTemplates/UI/BattleUI/Enemy_Skill_Progress"} : Calls{}) << tag;
    calls.clear();
  }
  Actor& enemy = Caster("Enemy", 5);
  EnemySkillProgressBar* bar = Cast(enemy);
  ASSERT_NE(bar, nullptr);
  auto* follow = bar->Object().GetComponent<zarn::ui::UIFollowTarget>();
  ASSERT_NE(follow, nullptr);
  EXPECT_EQ(follow->target.Get(), &enemy.GetActorPartByIndex(static_cast<int>(Actor::Locators::Head))->Object());
  // A channel of a skill that cannot be interrupted: the grey slider, drained;
  // no icon: the plain sprite.
  EXPECT_EQ(bar->Mode(), Mode::OutputMode);
  EXPECT_EQ(bar->Slider(), bar->GrayProgressBar->GetComponent<zarn::ui::UIProgressBar>());
  EXPECT_EQ(bar->ProgressBar->GetComponent<zarn::ui::UIWidget>()->Alpha(), 0.0f);
  EXPECT_FALSE(bar->SkillIcon->Object().ActiveSelf());
  EXPECT_TRUE(bar->SkillIconSprite->Object().ActiveSelf());
}

TEST_F(EnemyCastBarTest, TheActorsHudAsksTheRunningBattlesPanel) {
  Actor& enemy = Caster("Enemy", 5);
  auto widgets = std::make_shared<ZarnGameUI::HudActorWidgets>();
  widgets->ShowPlayerSkillBar(enemy);  // no panel in the battle yet
  EXPECT_EQ(CallsOf("pool"), Calls{});
  auto link = std::make_shared<ZarnGameUI::BattlePanelLink>(panel);
  manager->SetBattleUI(link);
  widgets->ShowPlayerSkillBar(enemy);
  EXPECT_EQ(CallsOf("pool"), Calls{"pool ZarnTemplates/UI/BattleUI/Enemy_Skill_Progress"});
}

TEST_F(EnemyCastBarTest, ASingFillsThenTheBarGoesBackAtOnce) {
  ZarnNotification::NotificationCenter::GetInstance().AddEventHandler(
      Events::SKILLBUTTON_OPERATE_HINT,
      ZarnNotification::EventHandler({this, "hint"}, [this](const std::any*, ZarnNotification::ZarnEventArgs* e) {
        calls.push_back(std::string("hint ") + (*e->Data().Get(ArgKeys::isHintStart) ? "start" : "end"));
      }));
  Actor& enemy = Caster("Enemy", 4);
  EnemySkillProgressBar* bar = Cast(enemy);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->Mode(), Mode::SingMode);
  EXPECT_EQ(bar->SkillIcon->texture, "Icons/fire");
  Run(1.0, 0.1);
  EXPECT_NEAR(bar->Slider()->Value(), 0.5f, 1e-4);
  Run(1.05, 0.1);
  EXPECT_EQ(CallsOf("store"), Calls{"store 0/10"});
  EXPECT_EQ(CallsOf("hint"), (Calls{"hint start", "hint end"}));
  EXPECT_FALSE(bar->InUse());
}

TEST_F(EnemyCastBarTest, AnInterruptionShowsItsLookForAMomentAndTheBarGoesBackOnce) {
  Actor& enemy = Caster("Enemy", 4);
  EnemySkillProgressBar* bar = Cast(enemy);
  ASSERT_NE(bar, nullptr);
  Run(1.0, 0.1);
  Post(Events::SKILL_IS_INTERRUPTING, *MakeActor("Enemy", BattleSide::Enemy));  // another unit
  EXPECT_EQ(CallsOf("store"), Calls{});
  Post(Events::SKILL_IS_INTERRUPTING, enemy);
  EXPECT_EQ(bar->Mode(), Mode::None);
  EXPECT_EQ(bar->InterruptText->Alpha(), 1.0f);
  EXPECT_EQ(bar->SkillBarSprite->spriteName, "skill_bar_interrupt");
  EXPECT_EQ(CallsOf("store"), Calls{"store 3/10"});
  // The death and a replay in those 0.3 s hand nothing back a second time.
  Post(Events::ACTOR_IS_DEAD, enemy);
  ZarnNotification::NotificationCenter::GetInstance().PostNotification(Events::PLAY_AGAIN);
  EXPECT_EQ(CallsOf("store"), Calls{"store 3/10"});
  // The pool hands the bar out again for the next cast.
  bar->Object().SetActive(true);
  bar->InitProgressBar(enemy);
  EXPECT_EQ(bar->InterruptText->Alpha(), 0.0f);
  EXPECT_EQ(bar->SkillBarSprite->spriteName, "skill_bar");
  Post(Events::ACTOR_IS_DEAD, enemy);
  EXPECT_EQ(CallsOf("store"), (Calls{"store 3/10", "store 0/10"}));
}

TEST_F(EnemyCastBarTest, ABarThatArrivesAfterTheCastEndedGoesStraightBack) {
  pool->hold = true;
  struct Case {
    const char* what;
    std::function<void(Actor&)> meanwhile;
  };
  const Case cases[] = {
      {"the unit died", [](Actor& a) { a.SetActorToDead(); }},
      {"the unit stopped casting", [](Actor& a) { a.TurnOffBattleState(Actor::InCheckPointBattleState::SkillAttacking); }},
  };
  for (const Case& c : cases) {
    Actor& enemy = Caster("Enemy", 4);
    Cast(enemy);
    ASSERT_EQ(pool->pending.size(), 1u) << c.what;
    c.meanwhile(enemy);
    calls.clear();
    pool->pending.front()();
    pool->pending.clear();
    EXPECT_EQ(CallsOf("store"), Calls{"store 0/10"}) << c.what;
  }
}

}  // namespace
}  // namespace hud_test
