/*
 * Checks how the HUD gives actors their status bar, floating numbers and chat bubble, and when it
 * hands them back to the pool. A recording pool builds small working widgets and notes which
 * templates were requested, taken idle or stored, so most checks compare those lists with what the
 * HUD reports for an actor. Bars and numbers arrive inside the set-up call, while a bubble waits
 * until the test runs its pending callback, which opens the gap needed to end a chat early. Pool
 * and panel reach the HUD through shared services, which the fixture sets and clears.
 */
#include "ActorWidgetFixture.h"

#include "battle/actors/Actor.h"
#include "battle/hud/FloatingTextList.h"
#include "battle/hud/BattlePanelParts.h"
#include "battle/hud/HeroChatBubble.h"
#include "battle/hud/HeroStatusInfoBar.h"
#include "battle/hud/HudActorWidgets.h"
#include "battle/hud/HudServices.h"
#include "battle/hud/NumberFloating.h"
#include "platform/ui/UIGrid.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UIWidget.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>

using namespace widgets_test;
using ZarnGameUI::HudActorWidgets;
using ZarnGamePlay::Actor;
using zarn::engine::SceneObject;

namespace {

// Widget copies made at once; what goes back is recorded by template name.
class WidgetPool : public ZarnGamePlay::ActorAvatarSource {
public:
  // The clock is the fixture's, so the number lists built here follow the time the tests control.
  explicit WidgetPool(std::shared_ptr<zarn::test::TimeManagerClockFake> clock) : clock_(std::move(clock)) {}
  void Instantiate(const std::string& url, const zarn::engine::Vector3&, const zarn::engine::Quaternion&, SceneObject* parent,
                   bool, Ready ready) override {
    // Recorded before the kinds are told apart, so this list also holds bubbles whose callback has
    // not run yet.
    requested.push_back(url);
    if (url == HudActorWidgets::kChatBubble) {
      // Bubbles arrive later, when the test hands them over.
      SceneObject& root = SceneObject::Create(url, parent);
      // Both sides are built, since the chat picks one of them; the test reads its text from the
      // right one.
      for (const char* side : {"Left", "Right"}) {
        SceneObject& bubble = SceneObject::Create(std::string(side) + "ChatBubble", &root);
        bubble.AddComponent<zarn::ui::UIWidget>();
        SceneObject::Create(std::string(side) + "ChatBubbleLabel", &bubble).AddComponent<zarn::ui::UILabel>();
      }
      root.AddComponent<ZarnGameUI::HeroChatBubble>();
      // The callback is copied into the closure, because the parameter is gone once this call
      // returns. Entries are not erased after running, so the second request of a test stays at
      // index 1.
      pending.push_back([ready, object = &root] { ready(object); });
      return;
    }
    ready(&Make(url, parent));
  }
  // With atHand, the bars and numbers are idle copies taken at once.
  SceneObject* TakeIdle(std::string_view url, const zarn::engine::Vector3&, const zarn::engine::Quaternion&, SceneObject* parent,
                        bool) override {
    // Null means that no idle copy is there, and the HUD then asks through Instantiate. Bubbles
    // always take that way, so their arrival stays in the test's hands.
    if (!atHand || url == HudActorWidgets::kChatBubble) return nullptr;
    taken.emplace_back(url);
    return &Make(std::string(url), parent);
  }
  // The object is named after its template, which lets Store and the tests tell by name what kind
  // of widget they hold. Any template other than the status bar is built as floating numbers.
  SceneObject& Make(const std::string& url, SceneObject* parent) {
    SceneObject& root = SceneObject::Create(url, parent);
    // Inactive until the parts are complete, so the components are activated with their children
    // present and, for the numbers, with the clock already set.
    root.SetActive(false);
    if (url == HudActorWidgets::kStatusBar) {
      root.AddComponent<zarn::ui::UIWidget>();
      SceneObject& grid = SceneObject::Create("BuffIconGrid", &root);
      grid.AddComponent<zarn::ui::UIGrid>();
      // Two slots are enough here, as no test in this file shows more than two icons on one bar.
      for (int i = 0; i < 2; ++i) {
        SceneObject& slot = SceneObject::Create("slot", &grid);
        slot.AddComponent<zarn::ui::UITexture>();
        SceneObject::Create("LayerCount", &slot).AddComponent<zarn::ui::UILabel>();
      }
      root.AddComponent<ZarnGamePlay::HeroStatusInfoBar>();
    } else {
      SceneObject::Create("NormalHud", &root).AddComponent<ZarnGameUI::FloatingTextList>()->SetClock(clock_);
      root.AddComponent<ZarnGameUI::NumberFloating>();
    }
    root.SetActive(true);
    return root;
  }
  // Only the name is kept; the object itself is neither destroyed nor offered again by TakeIdle.
  void Store(SceneObject* object, float) override { stored.push_back(object->Name()); }
  bool atHand = false;
  std::vector<std::string> requested, taken, stored;
  // Deliveries of bubbles not yet made, in the order they were requested.
  std::vector<std::function<void()>> pending;

private:
  std::shared_ptr<zarn::test::TimeManagerClockFake> clock_;
};

// The pool is created before the constructor body that installs it. The tests keep their own
// reference, so they can read its records and switch atHand while the HUD uses it.
class ActorWidgets : public WidgetTest {
protected:
  ActorWidgets() {
    ZarnGameUI::HudServices services;
    services.Pool = pool;
    ZarnGameUI::Hud::SetServices(services);
  }
  // The services are static; clearing them also drops a panel that a test has installed.
  ~ActorWidgets() override { ZarnGameUI::Hud::SetServices({}); }

  // Tag and side are separate inputs: a boss and a common enemy share the side and differ only in
  // the tag.
  Actor& MakeActor(const char* tag, ZarnGamePlay::BattleSide side) {
    auto* actor = SceneObject::Create("Unit").AddComponent<Actor>();
    actor->Object().SetTag(tag);
    actor->Side = side;
    actor->SetHero(std::make_shared<BarHero>());
    return *actor;
  }

  std::shared_ptr<WidgetPool> pool = std::make_shared<WidgetPool>(clock);
  std::shared_ptr<HudActorWidgets> hud = std::make_shared<HudActorWidgets>();
};

TEST_F(ActorWidgets, EachActorGetsTheNumbersOfItsKindAndABar) {
  struct Case {
    const char* tag;
    ZarnGamePlay::BattleSide side;
    std::string_view numbers;
  };
  // The first two rows differ in the tag alone, so it must be the tag that chooses between boss
  // and monster numbers.
  const Case cases[] = {{"Boss", ZarnGamePlay::BattleSide::Enemy, HudActorWidgets::kBossNumbers},
                        {"Enemy", ZarnGamePlay::BattleSide::Enemy, HudActorWidgets::kMonsterNumbers},
                        {"Player", ZarnGamePlay::BattleSide::Player, HudActorWidgets::kHeroNumbers},
                        {"Alliance", ZarnGamePlay::BattleSide::Player, HudActorWidgets::kHeroNumbers}};
  for (const Case& c : cases) {
    pool->requested.clear();
    Actor& actor = MakeActor(c.tag, c.side);
    bool done = false;
    hud->InitStatusInfoBar(actor, [&done] { done = true; });
    // The pool answers at once, so the callback has already run when InitStatusInfoBar returns.
    EXPECT_TRUE(done);
    // The order counts as well: the bar is asked for first, then the numbers.
    EXPECT_THAT(pool->requested, ::testing::ElementsAre(std::string(HudActorWidgets::kStatusBar), std::string(c.numbers)));
    EXPECT_TRUE(hud->HasStatusInfoBar(actor));
    EXPECT_TRUE(hud->HasNumberFloating(actor));
    EXPECT_EQ(hud->StatusBarOf(actor)->CurrentActor(), &actor);
  }
}

// An entry made ahead of the birth holds no widget and asks for none; the
// bar and numbers then come as for an actor without one.
TEST_F(ActorWidgets, AnEntryMadeAheadHoldsNoWidgetsUntilTheBarIsAskedFor) {
  // The round without a reservation is the yardstick: both have to pass the same checks.
  for (const bool ahead : {false, true}) {
    SCOPED_TRACE(ahead ? "made ahead" : "made with the bar");
    pool->requested.clear();
    Actor& actor = MakeActor("Enemy", ZarnGamePlay::BattleSide::Enemy);
    if (ahead) hud->ReserveWidgetsFor(actor);
    // A reservation must not count as a widget, or the set-up below would skip its requests.
    EXPECT_TRUE(pool->requested.empty());
    EXPECT_FALSE(hud->HasStatusInfoBar(actor));
    EXPECT_FALSE(hud->HasNumberFloating(actor));
    hud->InitStatusInfoBar(actor, [] {});
    EXPECT_THAT(pool->requested, ::testing::ElementsAre(std::string(HudActorWidgets::kStatusBar),
                                                        std::string(HudActorWidgets::kMonsterNumbers)));
    ASSERT_TRUE(hud->HasStatusInfoBar(actor));
    EXPECT_EQ(hud->StatusBarOf(actor)->CurrentActor(), &actor);
    EXPECT_TRUE(hud->HasNumberFloating(actor));
  }
}

// Copies the pool has at hand are set up at once, as arriving ones are: the
// same bar and numbers, bound to the actor, without a load asked for; a bar
// for an actor that is dead by then goes back.
TEST_F(ActorWidgets, WidgetsAtHandAreSetUpAtOnceAsArrivingOnesAre) {
  for (const bool atHand : {false, true}) {
    SCOPED_TRACE(atHand ? "at hand" : "arriving");
    pool->atHand = atHand;
    pool->requested.clear();
    pool->taken.clear();
    pool->stored.clear();
    Actor& actor = MakeActor("Enemy", ZarnGamePlay::BattleSide::Enemy);
    bool done = false;
    hud->InitStatusInfoBar(actor, [&done] { done = true; });
    EXPECT_TRUE(done);
    // The expected templates in order; the same list has to turn up in requested or in taken,
    // depending on the round, and the other list has to stay empty.
    const std::vector<std::string> widgets = {std::string(HudActorWidgets::kStatusBar),
                                              std::string(HudActorWidgets::kMonsterNumbers)};
    EXPECT_EQ(pool->requested, atHand ? std::vector<std::string>{} : widgets);
    EXPECT_EQ(pool->taken, atHand ? widgets : std::vector<std::string>{});
    ASSERT_TRUE(hud->HasStatusInfoBar(actor));
    EXPECT_EQ(hud->StatusBarOf(actor)->CurrentActor(), &actor);
    // Read before any frame runs, since the bar's own frame update sets the scale to 0 for a unit
    // outside a battle.
    EXPECT_EQ(hud->StatusBarOf(actor)->Object().GetTransform().LocalScale(), zarn::engine::Vector3::One());
    ASSERT_TRUE(hud->HasNumberFloating(actor));
    EXPECT_EQ(hud->NumbersOf(actor)->Object().Name(), HudActorWidgets::kMonsterNumbers);

    // Sets the death flag directly, so the actor is dead without going through a real death.
    struct Dying : Actor {
      void Die() { _isDead = true; }
    };
    auto* dead = SceneObject::Create("Unit").AddComponent<Dying>();
    dead->SetHero(std::make_shared<BarHero>());
    dead->Die();
    hud->InitStatusInfoBar(*dead, [] {});
    EXPECT_FALSE(hud->HasStatusInfoBar(*dead));
    // An exact match: one bar comes back, and nothing was stored for the living actor set up
    // before it.
    EXPECT_THAT(pool->stored, ::testing::ElementsAre(std::string(HudActorWidgets::kStatusBar)));
  }
}

TEST_F(ActorWidgets, ASummonWithALifeSpanGetsNumbersButNoBar) {
  struct Case {
    const char* name;
    ZarnGamePlay::ActorType type;
    float lifeSpan;
    bool bar;
  };
  // Only both conditions together cost the bar: a summon without a life span keeps it, and so does
  // a trap with one.
  const Case cases[] = {{"timed summon", ZarnGamePlay::ActorType::Summon, 10, false},
                        {"lasting summon", ZarnGamePlay::ActorType::Summon, 0, true},
                        {"timed trap", ZarnGamePlay::ActorType::Trap, 10, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    struct Timed : Actor {
      void Set(ZarnGamePlay::ActorType type, float seconds) {
        Type = type;
        _survivalTime = seconds;
      }
    };
    auto* actor = SceneObject::Create("Unit").AddComponent<Timed>();
    // The three rows share this tag, so the difference in outcome comes from the type and life
    // span.
    actor->Object().SetTag("Summon");
    actor->SetHero(std::make_shared<BarHero>());
    actor->Set(c.type, c.lifeSpan);
    bool done = false;
    hud->InitStatusInfoBar(*actor, [&done] { done = true; });
    // The caller must be told even when no bar is made, or it would wait for one that never comes.
    EXPECT_TRUE(done);
    EXPECT_EQ(hud->HasStatusInfoBar(*actor), c.bar);
    EXPECT_TRUE(hud->HasNumberFloating(*actor));
  }
}

TEST_F(ActorWidgets, BuffIconsGoToTheBarOrForABossToThePanel) {
  // Records the calls as text, with key, path, attacker, layers and index in that order; the
  // duration is left out.
  struct Panel : ZarnGameUI::BattlePanelParts {
    std::vector<std::string> calls;
    bool ShowBossBuffIcon(int key, const std::string& path, float, int attackerId, int layers, int index) override {
      calls.push_back("show " + std::to_string(key) + " " + path + " " + std::to_string(attackerId) + " " +
                      std::to_string(layers) + " " + std::to_string(index));
      return true;
    }
    bool RemoveBossBuffIcon(int key) override {
      calls.push_back("remove " + std::to_string(key));
      return true;
    }
  };
  // Joins texture and layer text, so an icon with a single layer ends in a space: the bar shows no
  // count for 1.
  const auto icons = [this](const Actor& actor) {
    std::vector<std::string> out;
    for (const auto& icon : hud->StatusBarOf(actor)->UsedIcons()) out.push_back(icon.Texture->texture + " " + icon.LayerCount->Text());
    return out;
  };
  Actor& unit = MakeActor("Enemy", ZarnGamePlay::BattleSide::Enemy);
  Actor& boss = MakeActor("Boss", ZarnGamePlay::BattleSide::Enemy);
  hud->InitStatusInfoBar(unit, [] {});
  hud->InitStatusInfoBar(boss, [] {});
  auto panel = std::make_shared<Panel>();

  // Without a panel the boss's icons stay on its own bar.
  hud->ShowBuffIcon(boss, 4, "Icons/b", 10, 7, 1, 0);
  EXPECT_THAT(icons(boss), ::testing::ElementsAre("Icons/b "));
  // Installed only now, so the same boss is seen both without and with a panel.
  ZarnGameUI::Hud::Services().Panel = panel;
  hud->ShowBuffIcon(unit, 3, "Icons/a", 10, 7, 2, 0);
  hud->ShowBuffIcon(boss, 5, "Icons/c", 10, 7, 2, 1);
  hud->RemoveBuffIcon(boss, 5);
  EXPECT_THAT(icons(unit), ::testing::ElementsAre("Icons/a 2"));
  // Nothing about key 3 appears here, which shows that the common unit's icon did not go to the
  // panel.
  EXPECT_THAT(panel->calls, ::testing::ElementsAre("show 5 Icons/c 7 2 1", "remove 5"));
  hud->RemoveBuffIcon(unit, 3);
  EXPECT_TRUE(icons(unit).empty());
}

TEST_F(ActorWidgets, ShowsReachTheActorsOwnWidgetsAndTheBarGoesBackOnDeath) {
  Actor& actor = MakeActor("Player", ZarnGamePlay::BattleSide::Player);
  // A second actor of the same kind, there to show that numbers do not land on a neighbour.
  Actor& other = MakeActor("Player", ZarnGamePlay::BattleSide::Player);
  hud->DamageShow(actor, 5, ZarnGamePlay::BattleSide::Player, ZarnGamePlay::DamageResultTypes::Normal,
                  ZarnGamePlay::BuffEffectType::None);  // no widget yet: skipped
  hud->InitStatusInfoBar(actor, [] {});
  hud->InitStatusInfoBar(other, [] {});
  // The amount is truncated toward zero.
  hud->DamageShow(actor, 12.9f, ZarnGamePlay::BattleSide::Player, ZarnGamePlay::DamageResultTypes::Normal,
                  ZarnGamePlay::BuffEffectType::None);
  const auto texts = [this](const Actor& a) {
    std::vector<std::string> out;
    for (const auto* e : hud->NumbersOf(a)->NormalHud->ActiveEntries()) out.push_back(e->label->Text());
    return out;
  };
  // The digits of 12 with an "r" before each; rounding 12.9 up would give "r1r3". The single entry
  // also shows that the 5 from before the set-up was dropped and not kept for later.
  EXPECT_THAT(texts(actor), ::testing::ElementsAre("r1r2"));
  EXPECT_TRUE(texts(other).empty());

  hud->RemoveStatusInfoBar(actor);
  EXPECT_FALSE(hud->HasStatusInfoBar(actor));
  EXPECT_TRUE(hud->HasNumberFloating(actor));  // the last numbers still float
  EXPECT_THAT(pool->stored, ::testing::ElementsAre(std::string(HudActorWidgets::kStatusBar)));

  // Once the actor is gone, the next set-up gives its numbers back.
  SceneObject::Destroy(&actor.Object());
  Frame(0);
  hud->InitStatusInfoBar(other, [] {});
  // Checked with Contains because the bar stored on removal is still in the list.
  EXPECT_THAT(pool->stored, ::testing::Contains(std::string(HudActorWidgets::kHeroNumbers)));
}

TEST_F(ActorWidgets, AChatTakesOneBubbleAndAnEndedChatSendsALateCopyBack) {
  Actor& actor = MakeActor("Player", ZarnGamePlay::BattleSide::Player);
  hud->InitStatusInfoBar(actor, [] {});
  // Counts bubble requests alone, as the list also holds the bar and the numbers.
  const auto bubbles = [this] {
    return std::count(pool->requested.begin(), pool->requested.end(), std::string(HudActorWidgets::kChatBubble));
  };
  hud->ShowChatBubble(actor, "first", false);
  hud->ShowChatBubble(actor, "second", false);  // the copy is still on its way: ignored
  EXPECT_EQ(bubbles(), 1);
  // Delivers the bubble. The text shown must be that of the chat that requested it, not of the one
  // ignored meanwhile.
  pool->pending.at(0)();
  ASSERT_NE(hud->ChatBubbleOf(actor), nullptr);
  const auto* label = hud->ChatBubbleOf(actor)->Object().FindChild("RightChatBubble/RightChatBubbleLabel");
  EXPECT_EQ(label->GetComponent<zarn::ui::UILabel>()->Text(), "first");
  hud->ShowChatBubble(actor, "third", false);  // the kept bubble serves the next chat
  EXPECT_EQ(bubbles(), 1);

  // Death ends the chat and gives the bubble back.
  hud->RemoveStatusInfoBar(actor);
  EXPECT_EQ(hud->ChatBubbleOf(actor), nullptr);
  EXPECT_THAT(pool->stored, ::testing::Contains(std::string(HudActorWidgets::kChatBubble)));

  // A chat that ends before its copy arrives sends the copy straight back.
  pool->stored.clear();
  // The earlier bubble went back to the pool, so this chat has to request a second copy.
  hud->ShowChatBubble(actor, "late", true);
  hud->DisableChatBubble(actor);
  pool->pending.at(1)();
  EXPECT_EQ(hud->ChatBubbleOf(actor), nullptr);
  // The list was cleared before this chat, so the one entry is the late copy, returned once.
  EXPECT_THAT(pool->stored, ::testing::ElementsAre(std::string(HudActorWidgets::kChatBubble)));
}

}  // namespace

namespace {

// An actor kind that adjusts its numbers once they are bound (a hidden summon hides them).
struct NumbersListener : Actor {
  int loaded = 0;
  bool hadNumbers = false;
  std::function<bool(const Actor&)> hasNumbers;
  void LoadFloatingNumberSuccess() override {
    ++loaded;
    // An unset function would throw when called, so it counts as no numbers.
    hadNumbers = hasNumbers && hasNumbers(*this);
  }
};

TEST_F(ActorWidgets, TheActorHearsOnceItsFloatingNumbersAreBound) {
  auto* actor = SceneObject::Create("Unit").AddComponent<NumbersListener>();
  actor->Object().SetTag("Player");
  actor->Side = ZarnGamePlay::BattleSide::Player;
  actor->SetHero(std::make_shared<BarHero>());
  // Must be set before the set-up, since the actor is told during that call.
  actor->hasNumbers = [this](const Actor& a) { return hud->HasNumberFloating(a); };
  hud->InitStatusInfoBar(*actor, [] {});
  // The repeated set-up finds the numbers already bound and must not tell the actor again.
  hud->InitStatusInfoBar(*actor, [] {});
  EXPECT_EQ(actor->loaded, 1) << "the numbers are bound once per actor";
  EXPECT_TRUE(actor->hadNumbers) << "told after the widget is held, so it can set its alpha";
}

}  // namespace
