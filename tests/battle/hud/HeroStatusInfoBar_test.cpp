/*
 * Checks a unit's status bar by driving it through set-up, buff calls, taps, notifications and
 * frames, then reading the result back from its sliders and child objects. The fixture assembles
 * the tree of named children by hand and ties one unit to a hero and a battle whose answers the
 * tests can change. InitStatusBarInfo binds the bar to the unit and has to come before the other
 * calls; what the bar refreshes per frame shows only after Frame. Services are shared by all
 * actors, so the fixture clears them when a test ends.
 */
#include "ActorWidgetFixture.h"

#include "battle/actors/Actor.h"
#include "battle/heroes/Hero.h"
#include "battle/actors/ActorBindings.h"
#include "battle/hud/HeroStatusInfoBar.h"
#include "battle/hud/HudBindings.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/Stack.h"
#include "platform/script/State.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UIGrid.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIProgressBar.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UITweener.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"

#include <gmock/gmock.h>

#include <cmath>

using namespace widgets_test;
using namespace ZarnGamePlay;
using zarn::engine::SceneObject;
using zarn::engine::Time;
using zarn::ui::UIProgressBar;
using zarn::ui::UISprite;
using zarn::ui::UITexture;
using zarn::ui::UIWidget;

namespace {

// A battle whose answers are plain flags, so a test can switch them between two taps. Chosen
// targets are only recorded, in call order, so an empty list proves that a tap was refused.
struct ChoiceBattle : ActorBattleServices {
  bool choosing = false, guide = false, modeB = false;
  std::vector<Actor*> chosen;
  bool InBattle() const override { return true; }
  bool IsChoosingTarget() const override { return choosing; }
  bool IsInChooseTargetGuide() const override { return guide; }
  bool IsBattleModeB() const override { return modeB; }
  void EndChooseSkillTarget(Actor& target) override { chosen.push_back(&target); }
};

// The members at the bottom have initialisers and so exist before the constructor body runs, which
// hands them on. Battle and hero stay shared with the fixture, so a test can still change them
// after they were handed over.
class StatusBars : public WidgetTest {
protected:
  // Stay below nine: used slots are named 1 to 8 and free ones 9, and the grid sorts names as
  // text. With two digits, "10" would sort before "2".
  static constexpr int kSlots = 8;

  StatusBars() {
    ActorServices services;
    services.Battle = battle;
    Actor::SetServices(services);
    SceneObject& root = SceneObject::Create("HeroStatusBar");
    // The tree is put together inactive and activated only once the bar component is on it, so at
    // activation the children are all in place.
    root.SetActive(false);
    root.AddComponent<UIWidget>();
    // AlphaOf looks these up by exact name, so a change of spelling here has to be made in the
    // tests too.
    for (const char* name : {"PlayerHPBar", "PlayerSheildBar", "PlayerSuckCureSheildBar", "EnemyHPBar", "EnemySheildBar",
                             "SpellSheildBar", "EnemySuckCureSheildBar"}) {
      SceneObject& bar = SceneObject::Create(name, &root);
      bar.AddComponent<UIWidget>();
      auto* slider = bar.AddComponent<zarn::ui::UISlider>();
      slider->SetForeground(SceneObject::Create("Foreground", &bar).AddComponent<UISprite>());
    }
    SceneObject& flag = SceneObject::Create("CanSelectFlag", &root);
    flag.AddComponent<UISprite>();
    // Starts disabled, so finding it enabled later proves that SetSelectFlagState switched it on.
    flag.AddComponent<zarn::ui::TweenPosition>()->SetEnabled(false);
    SceneObject& grid = SceneObject::Create("BuffIconGrid", &root);
    grid.AddComponent<UIWidget>();
    grid.AddComponent<zarn::ui::UIGrid>()->sorting = zarn::ui::UISorting::Alphabetic;
    // The slots start with the same name; the bar renames them, and those names are what orders
    // the grid.
    for (int i = 0; i < kSlots; ++i) {
      SceneObject& slot = SceneObject::Create("slot", &grid);
      slot.AddComponent<UITexture>();
      SceneObject::Create("LayerCount", &slot).AddComponent<zarn::ui::UILabel>();
    }
    SceneObject::Create("DifficultEnemyFlag", &root).AddComponent<UIWidget>();
    SceneObject::Create("TeamNumber", &root).AddComponent<zarn::ui::UILabel>();
    SceneObject::Create("TeamTag", &root).AddComponent<UISprite>();
    // This is the member again; the loop's local variable of the same name hid it only inside the
    // loop.
    bar = root.AddComponent<HeroStatusInfoBar>();
    root.SetActive(true);

    SceneObject& unit = SceneObject::Create("Unit");
    actor = unit.AddComponent<Actor>();
    actor->SetHero(hero);
    actor->Side = BattleSide::Player;
  }
  // The services are static and would otherwise keep this test's battle alive into the next test.
  ~StatusBars() override { Actor::SetServices({}); }

  // Makes exact comparison usable for fractions: 700/1200 becomes 0.583 on both sides.
  [[nodiscard]] static float Round3(float v) { return std::round(v * 1000) / 1000; }
  // The bar hides a part by alpha and not by deactivating it, so 0 means hidden and 1 shown.
  [[nodiscard]] float AlphaOf(const char* part) const {
    return bar->Object().FindChild(part)->GetComponent<UIWidget>()->Alpha();
  }
  // The used icons' buff keys, in the grid's order (by name).
  [[nodiscard]] std::vector<std::string> GridOrder() const {
    std::vector<std::string> out;
    for (SceneObject* slot : bar->Object().FindChild("BuffIconGrid")->GetComponent<zarn::ui::UIGrid>()->GetChildList()) {
      const auto* texture = slot->GetComponent<UITexture>();
      // Gives for example "1:icon8": the slot's name, which is its rank, then the texture it
      // shows.
      out.push_back(slot->Name() + ":" + texture->texture);
    }
    return out;
  }

  std::shared_ptr<ChoiceBattle> battle = std::make_shared<ChoiceBattle>();
  std::shared_ptr<BarHero> hero = std::make_shared<BarHero>();
  HeroStatusInfoBar* bar = nullptr;
  Actor* actor = nullptr;
};

// Each slider's value includes the layers beneath it: health alone, then health plus shield, then
// suck-cure on top of both. In the second row that is 400/1000 = 0.4 for health and (400 +
// 100)/1000 = 0.5 for the shield. Once the sum T exceeds the maximum, T becomes the divisor for
// health and shield.
TEST_F(StatusBars, SlidersStackHealthShieldAndSuckCure) {
  struct Case {
    float shield, hp, suckCure, max;
    int shieldType;
    float suckCureValue, shieldValue, hpValue;
    float shieldAlpha, suckCureAlpha;
    const char* shieldSprite;
  };
  const Case cases[] = {
      // T = 1200 > 1000: the layers are fitted into the bar; suck-cure 1.2 shows full.
      {300, 400, 500, 1000, 1, 1, 700.0f / 1200, 400.0f / 1200, 1, 1, "shield"},
      {100, 400, 0, 1000, 2, 0.5f, 0.5f, 0.4f, 1, 0, "spell_shield"},
      {0, 1000, 0, 1000, 1, 1, 1, 1, 0, 0, ""},
      {0, 250, 250, 1000, 1, 0.5f, 0.25f, 0.25f, 0, 1, ""},
      // No maximum health: empty bars, no division by zero.
      {50, 0, 0, 0, 1, 0, 0, 0, 1, 0, "shield"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hp);
    hero->max = c.max;
    hero->SetHP(c.hp);
    hero->ShieldData.ShieldValue = c.shield;
    hero->ShieldData.ShieldType = c.shieldType;
    hero->ShieldSuckCureData.ShieldValue = c.suckCure;
    bar->InitStatusBarInfo(*actor, StatusBarType::HP, 0);
    bar->SetSheildProgressValue();
    EXPECT_EQ(Round3(bar->SuckCureSlider()->Value()), Round3(c.suckCureValue));
    EXPECT_EQ(Round3(bar->ShieldSlider()->Value()), Round3(c.shieldValue));
    EXPECT_EQ(Round3(bar->HpSlider()->Value()), Round3(c.hpValue));
    EXPECT_EQ(AlphaOf("PlayerSheildBar"), c.shieldAlpha);
    EXPECT_EQ(AlphaOf("PlayerSuckCureSheildBar"), c.suckCureAlpha);
    EXPECT_EQ(AlphaOf("EnemyHPBar"), 0);
    auto* sprite = dynamic_cast<UISprite*>(bar->ShieldSlider()->Foreground());
    // Rows with an empty name have no shield, so their sprite is not checked.
    if (*c.shieldSprite) {
      EXPECT_EQ(sprite->spriteName, c.shieldSprite);
    }
  }
}

TEST_F(StatusBars, EnemiesUseTheirBarsAndABossIgnoresRefreshes) {
  actor->Side = BattleSide::Enemy;
  hero->SetHP(500);
  bar->InitStatusBarInfo(*actor, StatusBarType::HP, 0);
  EXPECT_EQ(AlphaOf("EnemyHPBar"), 1);
  EXPECT_EQ(AlphaOf("PlayerHPBar"), 0);
  EXPECT_EQ(bar->HpSlider()->Value(), 0.5f);
  EXPECT_EQ(AlphaOf("DifficultEnemyFlag"), 0);  // not an elite enemy hero

  actor->Object().SetTag("Boss");
  bar->InitStatusBarInfo(*actor, StatusBarType::HP, 0);
  EXPECT_EQ(bar->HpSlider()->Value(), 0);
  EXPECT_EQ(AlphaOf("EnemyHPBar"), 0);
  EXPECT_EQ(AlphaOf("BuffIconGrid"), 0);
  hero->ShieldData.ShieldValue = 100;
  // The hero still has half its health, so a refresh that got through would lift the slider from 0
  // to 0.5.
  bar->SetHPProgressValue();
  EXPECT_EQ(bar->HpSlider()->Value(), 0);
  EXPECT_EQ(AlphaOf("EnemySheildBar"), 0);
}

TEST_F(StatusBars, BuffIconsReuseSlotsByKeyAndShowTheNewestFirst) {
  bar->InitStatusBarInfo(*actor, StatusBarType::HP, 0);
  // Key 3 lasts 1 s and the others 11 to 18 s. It is neither the oldest nor the newest, so its
  // later eviction can only come from its end time.
  for (int key = 1; key <= kSlots; ++key) {
    // Key 3 runs out first; the others by key.
    bar->ShowBuffIcon(key, "icon" + std::to_string(key), key == 3 ? 1.0f : 10.0f + key, 1, 0);
  }
  // Names count down as icons are added: the first icon got "8" and the eighth "1", which puts the
  // newest in front.
  EXPECT_EQ(GridOrder().front(), "1:icon8");
  EXPECT_EQ(GridOrder().back(), "8:icon1");
  // A ninth icon takes the slot of the one that runs out first.
  bar->ShowBuffIcon(9, "icon9", 30, 1, 0);
  ASSERT_EQ(bar->UsedIcons().size(), 8u);
  std::vector<int> keys;
  for (const BuffIconData& icon : bar->UsedIcons()) keys.push_back(icon.BuffKey);
  EXPECT_THAT(keys, ::testing::ElementsAre(1, 2, 4, 5, 6, 7, 8, 9));
  EXPECT_EQ(GridOrder().front(), "1:icon9");

  // The same key and index again only updates the layer count; 1 shows none.
  bar->ShowBuffIcon(5, "other", 99, 3, 0);
  // The argument is a position in UsedIcons and not a buff key: with keys 1, 2, 4, 5 in front,
  // position 3 holds key 5.
  const auto layers = [this](int key) { return bar->UsedIcons()[std::size_t(key)].LayerCount->Text(); };
  EXPECT_EQ(layers(3), "3");
  EXPECT_EQ(bar->UsedIcons()[3].Texture->texture, "icon5");
  bar->ShowBuffIcon(5, "other", 99, 1, 0);
  EXPECT_EQ(layers(3), "");

  // A second icon of key 5, then the removal of the key frees both.
  bar->RemoveBuffIcon(1);
  // Key 1 was removed first to make room; with all eight slots taken, this icon would have evicted
  // another.
  bar->ShowBuffIcon(5, "icon5b", 5, 2, 1);
  EXPECT_EQ(bar->UsedIcons().size(), 8u);
  bar->RemoveBuffIcon(5);
  EXPECT_EQ(bar->UsedIcons().size(), 6u);
  const auto order = GridOrder();  // free slots sort last
  // Only the name is compared, so the test does not depend on which texture a freed slot keeps.
  EXPECT_EQ(order[6].substr(0, 2), "9:");
  EXPECT_EQ(order[7].substr(0, 2), "9:");

  // A reused bar frees its icons.
  bar->InitStatusBarInfo(*actor, StatusBarType::HP, 0);
  EXPECT_TRUE(bar->UsedIcons().empty());
  EXPECT_EQ(GridOrder().front(), "9:");
}

TEST_F(StatusBars, ShownOnlyInCheckPointBattleWhileTheHudIsShown) {
  bar->InitStatusBarInfo(*actor, StatusBarType::HP, 0);
  const auto scale = [this] { return bar->GetTransform().LocalScale().x; };
  Frame(0);
  EXPECT_EQ(scale(), 0);  // patrolling or landing: hidden
  actor->State = Actor::States::InCheckPointBattle;
  Frame(0);
  EXPECT_EQ(scale(), 1);
  // The unit is still in battle here, so only the notification can be what hides the bar.
  ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::HIDE_BATTLE_UI);
  Frame(0);
  EXPECT_EQ(scale(), 0);
  ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::SHOW_BATTLE_UI);
  Frame(0);
  EXPECT_EQ(scale(), 1);
  actor->State = Actor::States::Dead;
  Frame(0);
  EXPECT_EQ(scale(), 0);
}

TEST_F(StatusBars, ATimeBarCountsGameTimeDown) {
  bar->InitStatusBarInfo(*actor, StatusBarType::Time, 10);
  // Frame n, counted from 0, shows (10 - n)/10, so frame 5 gives 0.5 and frame 10 gives 0. The
  // twelfth frame goes past the end to show that the value stays at 0.
  std::vector<float> values;
  for (int i = 0; i < 12; ++i) {
    Frame(0, 1.0);
    values.push_back(bar->HpSlider()->Value());
  }
  // The first frame shows the full bar; each later one a second less.
  EXPECT_EQ(values[0], 1.0f);
  EXPECT_EQ(Round3(values[5]), 0.5f);
  EXPECT_EQ(values[10], 0.0f);
  EXPECT_EQ(values[11], 0.0f);
}

TEST_F(StatusBars, ATapOnTheBarChoosesItsActorOnlyDuringAChoice) {
  bar->InitStatusBarInfo(*actor, StatusBarType::HP, 0);
  auto& listener = zarn::ui::UIEventListener::Get(bar->Object());
  actor->CanBeChoosed = true;
  // Each of the three refused taps breaks just one condition while the other two hold, so no check
  // can hide the lack of another.
  listener.onClick(bar->Object());  // no choice runs
  battle->choosing = true;
  battle->guide = true;
  listener.onClick(bar->Object());  // the choice's guide runs
  battle->guide = false;
  actor->CanBeChoosed = false;
  listener.onClick(bar->Object());  // not choosable
  EXPECT_TRUE(battle->chosen.empty());
  actor->CanBeChoosed = true;
  listener.onClick(bar->Object());
  EXPECT_THAT(battle->chosen, ::testing::ElementsAre(actor));

  bar->SetSelectFlagState(true);
  EXPECT_EQ(AlphaOf("CanSelectFlag"), 1);
  EXPECT_TRUE(bar->Object().FindChild("CanSelectFlag")->GetComponent<zarn::ui::TweenPosition>()->Enabled());
  bar->SetSelectFlagState(false);
  EXPECT_EQ(AlphaOf("CanSelectFlag"), 0);
}

}  // namespace

namespace {

TEST_F(StatusBars, ScriptsSetUpATimeBarAndDriveTheIcons) {
  zarn::script::State state;
  ZarnGamePlay::RegisterActorBindings(state.L());
  ZarnGameUI::RegisterHudBindings(state.L());
  // The script works on the fixture's own bar and actor, so its effects can be read back from C++.
  zarn::script::Stack<HeroStatusInfoBar*>::Push(state.L(), bar);
  lua_setglobal(state.L(), "bar");
  zarn::script::Stack<Actor*>::Push(state.L(), actor);
  lua_setglobal(state.L(), "actor");
  ASSERT_TRUE(state.Run(R"(
    bar:InitStatusBarInfo(actor, ZarnGamePlay.StatusBarType.Time, 10)
    bar.BuffIconCount = 6
    bar:ShowBuffIcon(7, "Icons/buff", 5, 2, 0)
    bar:SetSelectFlagState(true)
  )", "test"));
  EXPECT_EQ(bar->BuffIconCount, 6);
  ASSERT_EQ(bar->UsedIcons().size(), 1u);
  // A single icon takes the highest rank, which is BuffIconCount; the script's 6 therefore becomes
  // its name.
  EXPECT_EQ(bar->UsedIcons()[0].Texture->Object().Name(), "6");
  EXPECT_EQ(bar->UsedIcons()[0].LayerCount->Text(), "2");
  EXPECT_EQ(AlphaOf("CanSelectFlag"), 1);
  // A frame shows the time left before its own length is taken off: this one shows 10/10, the next
  // 5/10.
  Frame(0, 5);
  Frame(0, 1);
  EXPECT_EQ(Round3(bar->HpSlider()->Value()), 0.5f);
}

}  // namespace
