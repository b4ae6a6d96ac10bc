/*
 * Rolls dice and fills end-of-battle entries on scene objects built by hand, then reads back what
 * their child widgets show. A dice test builds a die, starts its roll and steps game time in small
 * frames, sampling the look on the way, while a recording pool notes when the die is handed back.
 * That pool has to be in the HUD services before a roll ends, so the dice fixture installs it
 * first and clears it afterwards. The entry tests need no frames, because the widgets are checked
 * right after the entry is initialised.
 */
#include "ActorWidgetFixture.h"
#include "RecordTables.h"

#include "battle/actors/ActorServices.h"
#include "battle/hud/DiceController.h"
#include "battle/hud/EndBattleEntries.h"
#include "battle/hud/HudActorWidgets.h"
#include "battle/hud/HudServices.h"
#include "platform/io/Json.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIProgressBar.h"
#include "platform/ui/UISprite.h"
#include "records/StaticConfigManager.h"
#include "shell/CtrlUtilities.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"

#include <gmock/gmock.h>

#include <cmath>

using namespace widgets_test;
using ZarnGameUI::DiceController;
using zarn::engine::SceneObject;
using Json = zarn::io::Json;

namespace {

// Only notes the hand-back and leaves the object as it is, so a die can still be inspected after
// it was stored. Instantiate does nothing and never calls Ready, because these tests build their
// dice themselves.
class StoreRecorder : public ZarnGamePlay::ActorAvatarSource {
public:
  void Instantiate(const std::string&, const zarn::engine::Vector3&, const zarn::engine::Quaternion&, SceneObject*, bool,
                   Ready) override {}
  void Store(SceneObject* object, float delay) override {
    // The first value is the game time of the call, the second the delay asked for. The object is
    // due to leave at their sum.
    stores.push_back({zarn::engine::Time::Now(), delay});
  }
  std::vector<std::pair<double, float>> stores;
};

class Dice : public WidgetTest {
protected:
  Dice() {
    ZarnGameUI::HudServices services;
    services.Pool = pool;
    ZarnGameUI::Hud::SetServices(services);
  }
  // The services are shared by the whole HUD, so they are emptied here to keep this test's pool
  // out of the next one.
  ~Dice() override { ZarnGameUI::Hud::SetServices({}); }

  // The child names are the ones Look searches for. Without the fake effect the die has to manage
  // with that child missing.
  DiceController& MakeDie(bool withFakeEffect) {
    SceneObject& root = SceneObject::Create("DiceContainer");
    SceneObject::Create("DicePips", &root).AddComponent<zarn::ui::UISprite>();
    SceneObject::Create("DiceParticleFx", &root);
    if (withFakeEffect) SceneObject::Create("FakeDiceParticleFx", &root);
    return *root.AddComponent<DiceController>();
  }
  // What the die shows: its face (when visible) and the effects that run.
  static std::string Look(const DiceController& die) {
    const SceneObject& root = die.Object();
    const auto* pips = root.FindChild("DicePips")->GetComponent<zarn::ui::UISprite>();
    // A transparent face counts as hidden and reads "-", whatever sprite name it still carries.
    std::string out = pips->Alpha() > 0 ? pips->spriteName : "-";
    if (root.FindChild("DiceParticleFx")->ActiveSelf()) out += " rolling";
    if (const SceneObject* fake = root.FindChild("FakeDiceParticleFx"); fake && fake->ActiveSelf()) out += " rolling again";
    return out;
  }
  // The die's look after each of the given times (game seconds since the roll).
  std::vector<std::string> Trace(DiceController& die, std::initializer_list<double> times) {
    std::vector<std::string> out;
    // The count starts at 0 in each call, so the times are relative to the call and must be given
    // in rising order.
    double now = 0;
    for (double t : times) {
      // Half a frame of tolerance keeps the rounding errors of the summed 0.1 steps from adding a
      // frame. For 2.9 the loop runs 29 times: 2.8 + 0.05 is still below 2.9, 2.9 + 0.05 is not.
      while (now + 0.05 < t) {
        Frame(0, 0.1);
        now += 0.1;
      }
      out.push_back(Look(die));
    }
    return out;
  }

  std::shared_ptr<StoreRecorder> pool = std::make_shared<StoreRecorder>();
};

TEST_F(Dice, APlusDieShowsItsFaceAfterThreeSecondsAndIsPooledThreeSecondsLater) {
  DiceController& die = MakeDie(false);  // a template without the fake effect
  die.StartRollingDice(4, false);
  EXPECT_THAT(Trace(die, {0.1, 2.9, 3.1, 5.0}), ::testing::ElementsAre("- rolling", "- rolling", "plus_4", "plus_4"));
  ASSERT_EQ(pool->stores.size(), 1u);
  // The tolerance is about half a 0.1 s frame, so a hand-back one frame early or late fails.
  // Called at 3 s with a delay of 3 s, it keeps the face in view until 6 s.
  EXPECT_NEAR(pool->stores[0].first, 3.0, 0.051);
  EXPECT_EQ(pool->stores[0].second, 3.0f);
}

TEST_F(Dice, AFakeDieShowsAFalseFaceThenRollsToItsTrueOne) {
  DiceController& die = MakeDie(true);
  // A fixed draw replaces the die's own, so the false face is known in advance. It has the other
  // sign than the true -2, which shows that the two faces are independent.
  die.DrawFakeFace = [] { return 5; };
  die.StartRollingDice(-2, true);
  // The samples enclose each change: the false face comes at about 3 s, the second roll starts
  // between 3.7 and 3.9 s, and the true face follows between 4.5 and 4.7 s. The die is still
  // stored only once.
  EXPECT_THAT(Trace(die, {2.9, 3.1, 3.7, 3.9, 4.5, 4.7}),
              ::testing::ElementsAre("- rolling", "plus_5", "plus_5", "- rolling again", "- rolling again", "minus_2"));
  EXPECT_EQ(pool->stores.size(), 1u);
}

TEST_F(Dice, FacesOfZeroAndNegativePipsAreMinusFaces) {
  struct Case {
    int pips;
    const char* face;
    const char* templateName;
  };
  // Zero goes with the minus faces, so only pips above 0 take the plus template. The name carries
  // the sign as a word and the number without it: -3 gives "minus_3".
  const Case cases[] = {{0, "minus_0", DiceController::kMinusTemplate},
                        {-3, "minus_3", DiceController::kMinusTemplate},
                        {1, "plus_1", DiceController::kPlusTemplate}};
  for (const Case& c : cases) {
    DiceController& die = MakeDie(false);
    die.StartRollingDice(c.pips, false);
    Trace(die, {3.1});
    EXPECT_EQ(die.FaceName(), c.face);
    EXPECT_STREQ(DiceController::TemplateFor(c.pips), c.templateName);
  }
}

TEST_F(Dice, TheGamblerSkillRollsItsDiceThroughTheActorsHud) {
  DiceController& die = MakeDie(false);
  ZarnGameUI::HudActorWidgets hud;
  hud.StartRollingDice(die.Object(), 6, false);
  Trace(die, {3.1});
  EXPECT_EQ(die.FaceName(), "plus_6");
  SceneObject& plain = SceneObject::Create("NotADie");
  hud.StartRollingDice(plain, 2, false);  // logged and given back
  // One hand-back comes from the die when its face appeared, the other from the plain object,
  // which has no DiceController and is returned at once, with no frame run in between.
  EXPECT_EQ(pool->stores.size(), 2u);
}

TEST_F(Dice, ARestartDuringTheRollHidesTheDieWithoutAFace) {
  DiceController& die = MakeDie(true);
  die.StartRollingDice(3, false);
  Trace(die, {1.0});
  ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::PLAY_AGAIN);
  EXPECT_FALSE(die.Object().ActiveSelf());
  // These 4 seconds bring the total to 5, well past the 3 seconds at which the face would have
  // come. The roll must stay cancelled, and the restart itself hands nothing to the pool.
  Trace(die, {4.0});
  EXPECT_EQ(die.FaceName(), "");
  EXPECT_TRUE(pool->stores.empty());
}

class Entries : public WidgetTest {};

TEST_F(Entries, AHeroEntryShowsItsLevelProgressAndGain) {
  SceneObject& root = SceneObject::Create("EndBattleHero");
  SceneObject::Create("QualityBg", &root).AddComponent<zarn::ui::UISprite>();
  SceneObject::Create("HeroIcon", &root).AddComponent<zarn::ui::UITexture>();
  SceneObject::Create("XpBar", &root).AddComponent<zarn::ui::UISlider>();
  SceneObject::Create("LevelLabel", &root).AddComponent<zarn::ui::UILabel>();
  SceneObject::Create("ExpLabel", &root).AddComponent<zarn::ui::UILabel>();
  auto* entry = root.AddComponent<ZarnGameUI::EndBattleHeroInfo>();
  auto hero = std::make_shared<BarHero>();
  hero->SetLevel(10);
  hero->SetXP(250);
  hero->Quality = 3;
  const auto label = [&root](const char* name) { return root.FindChild(name)->GetComponent<zarn::ui::UILabel>()->Text(); };
  const auto bar = [&root] { return root.FindChild("XpBar")->GetComponent<zarn::ui::UISlider>()->Value(); };

  // Stands in for the level table: level 10 needs 1000 experience, so 250 fills a quarter of the
  // bar, and every other level needs 0.
  entry->LevelXp = [](int level) { return level == 10 ? 1000 : 0; };
  entry->InitInfo(hero, 37);
  EXPECT_EQ(bar(), 0.25f);
  EXPECT_EQ(label("LevelLabel"), "10");
  EXPECT_EQ(label("ExpLabel"), "EXP+37");
  EXPECT_EQ(root.FindChild("QualityBg")->GetComponent<zarn::ui::UISprite>()->spriteName,
            ZarnAux::CtrlUtilities::GetBorderBoxColor(3));

  // A level row without experience to fill: an empty bar, no division by 0.
  hero->SetLevel(11);
  entry->InitInfo(hero, 0);
  EXPECT_EQ(bar(), 0.0f);
}

TEST_F(Entries, AnItemEntryShowsItsCountInPlainDecimal) {
  // The item's icon and quality come from this record, so the table has to be loaded and the
  // config data built from it before InitInfo looks up 40001.
  records_test::LoadTables({{"item_base", Json::array({Json{{"id", 40001}, {"icon", "Items/potion"}, {"quality", 2}}})}});
  ZarnGamePlay::StaticConfigManager::GetInstance().InitConfigData();
  SceneObject& root = SceneObject::Create("EndBattleItem");
  SceneObject::Create("QualityBg", &root).AddComponent<zarn::ui::UISprite>();
  SceneObject::Create("ItemIcon", &root).AddComponent<zarn::ui::UITexture>();
  SceneObject::Create("CountLabel", &root).AddComponent<zarn::ui::UILabel>();
  auto* entry = root.AddComponent<ZarnGameUI::EndBattleItemInfo>();
  // The larger count shows that no thousands separator or short form is used.
  for (const auto& [count, shown] : std::vector<std::pair<int, std::string>>{{1, "1"}, {12500, "12500"}}) {
    entry->InitInfo(40001, count);
    EXPECT_EQ(root.FindChild("CountLabel")->GetComponent<zarn::ui::UILabel>()->Text(), shown);
  }
  EXPECT_EQ(root.FindChild("ItemIcon")->GetComponent<zarn::ui::UITexture>()->texture, "Items/potion");
  EXPECT_EQ(root.FindChild("QualityBg")->GetComponent<zarn::ui::UISprite>()->spriteName,
            ZarnAux::CtrlUtilities::GetBorderBoxColor(2));
  ZarnGamePlay::StaticConfigManager::GetInstance().InitConfigData();
}

}  // namespace
