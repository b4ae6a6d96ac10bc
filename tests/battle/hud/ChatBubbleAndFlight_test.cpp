/*
 * Tests what is drawn over the battle scene: the chat bubble of a unit, which picks a side, fits
 * itself to its text and can be kept on the screen, and the icons that fly from a scene point to
 * the panel. The fixture installs its own view, pool and panel in the global services and clears
 * them afterwards. The view maps points to themselves, so distances can be worked out by hand. A
 * flight starts from an item type in the tables, takes a copy from the pool, and ends with the
 * copy handed back; flights to an energy ball also report their count to the panel.
 */
#include "ActorWidgetFixture.h"
#include "RecordTables.h"

#include "battle/actors/Actor.h"
#include "battle/hud/BattlePanelParts.h"
#include "battle/hud/HeroChatBubble.h"
#include "battle/hud/HudServices.h"
#include "battle/hud/ItemFlyToUIController.h"
#include "platform/engine/Log.h"
#include "platform/io/Json.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UITweener.h"
#include "records/StaticConfigManager.h"

#include <gmock/gmock.h>

#include <cmath>

using namespace widgets_test;
using ZarnGameUI::HeroChatBubble;
using ZarnGameUI::ItemFlyToUIController;
using ZarnGamePlay::Actor;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;
using Json = zarn::io::Json;

namespace {

// Scene points are widget world points; the UI root is the given one.
class FlatView : public ZarnGameUI::HudView {
public:
  // Stays null until the fixture has made the root; the container is then null as well instead of
  // being reached through it.
  zarn::ui::UIRoot* root = nullptr;
  [[nodiscard]] zarn::ui::UIRoot* Root() const override { return root; }
  [[nodiscard]] zarn::engine::SceneObject* WidgetContainer() const override { return root ? &root->Object() : nullptr; }
  [[nodiscard]] Vector3 SceneToWidgetWorld(const Vector3& point) const override { return point; }
};

// Copies of flying icons made at once; what goes back is recorded.
class RecordingPool : public ZarnGamePlay::ActorAvatarSource {
public:
  // The copy carries the whole path as its name, so tests find it as "fx/ball". The three balls
  // exist before the controller is added, and ready is called before this returns.
  void Instantiate(const std::string& url, const Vector3& pos, const zarn::engine::Quaternion&, SceneObject* parent, bool,
                   Ready ready) override {
    requests.push_back(url);
    SceneObject& copy = SceneObject::Create(url, parent);
    copy.GetTransform().SetPosition(pos);
    for (const char* ball : {"Ball1", "Ball2", "Ball3"}) SceneObject::Create(ball, &copy);
    copy.AddComponent<ItemFlyToUIController>();
    ready(&copy);
  }
  // Nothing is removed here: the copy stays in the scene, which lets tests look at where it landed
  // after it was handed back.
  void Store(SceneObject* object, float delay) override { stored.push_back({object->Name(), delay}); }
  std::vector<std::string> requests;
  std::vector<std::pair<std::string, float>> stored;
};

class EnergyPanel : public ZarnGameUI::BattlePanelParts {
public:
  bool canFly = true;
  int energy = 0;
  std::vector<int> shown;
  // Chosen for round distances: (3, 4) is 5 units from the origin, and the bar at (0, -2) is 5
  // units below (0, 3).
  Vector3 ball{3, 4, 0};
  Vector3 ckl{0, -2, 0};
  bool CanFlyToCollectEnergy() const override { return canFly; }
  // Returns the count before adding, so the first ball gets index 0 while the energy becomes 1.
  int AddEnergy() override { return energy++; }
  Vector3 GetCurrentEnergyBallPosition() const override { return ball; }
  void AddEnergyShownCount(int index) override { shown.push_back(index); }
  Vector3 CKLProgressBarPosition() const override { return ckl; }
};

class ChatAndFlights : public WidgetTest {
protected:
  ChatAndFlights() {
    rootObject = &SceneObject::Create("camera_ui");
    // The root is set before the services are installed. The shared members declared at the end of
    // the class are initialised before this body runs, so they can be used here.
    view->root = rootObject->AddComponent<zarn::ui::UIRoot>();
    ZarnGameUI::HudServices services;
    services.View = view;
    services.Pool = pool;
    services.Panel = panel;
    ZarnGameUI::Hud::SetServices(services);
  }
  // Services and config are global, so both are renewed before the next test.
  ~ChatAndFlights() override {
    ZarnGameUI::Hud::SetServices({});
    ZarnGamePlay::StaticConfigManager::GetInstance().InitConfigData();
  }

  // The child names follow a fixed pattern per side, such as "LeftChatBubble/LeftChatBubbleLabel".
  // The bubble component is added last, when both sides are complete.
  HeroChatBubble& MakeBubble() {
    SceneObject& root = SceneObject::Create("HeroChatBubble", rootObject);
    for (const char* side : {"Left", "Right"}) {
      SceneObject& bubble = SceneObject::Create(std::string(side) + "ChatBubble", &root);
      bubble.AddComponent<zarn::ui::UIWidget>()->SetDimensions(2, 2);
      SceneObject::Create(std::string(side) + "ChatBubbleBg", &bubble).AddComponent<zarn::ui::UISprite>();
      SceneObject::Create(std::string(side) + "ChatBubbleLabel", &bubble).AddComponent<zarn::ui::UILabel>();
    }
    return *root.AddComponent<HeroChatBubble>();
  }
  // A UI x (the root's local units) as a world point.
  [[nodiscard]] Vector3 AtUi(float x, float y = 0) const { return view->root->GetTransform().TransformPoint({x, y, 0}); }
  // The reverse of AtUi: turns an object's world position back into the root's units, so limits
  // can be written as half the screen size.
  [[nodiscard]] static Vector3 UiOf(const SceneObject& o, const zarn::ui::UIRoot& root) {
    return root.GetTransform().InverseTransformPoint(o.GetTransform().Position());
  }

  SceneObject* rootObject = nullptr;
  std::shared_ptr<FlatView> view = std::make_shared<FlatView>();
  std::shared_ptr<RecordingPool> pool = std::make_shared<RecordingPool>();
  std::shared_ptr<EnergyPanel> panel = std::make_shared<EnergyPanel>();
};

TEST_F(ChatAndFlights, TheBubbleKeepsItsSideUntilTheActorPassesTheBand) {
  Actor& actor = *SceneObject::Create("Unit").AddComponent<Actor>();
  HeroChatBubble& bubble = MakeBubble();
  bubble.ConfigPositionInfo(actor, &actor.Object());
  using S = HeroChatBubble::Side;
  struct Step {
    float x;
    S side;
  };
  // The side changes once the unit is clearly across the centre. From the left bubble, -50 changes
  // nothing and -150 does; from the right one, 99 changes nothing and 101 does. Without such a
  // band a unit standing near the centre would make the bubble jump from side to side.
  const Step steps[] = {{50, S::Left},    // right of the centre: the left bubble
                        {-50, S::Left},   // inside the band: unchanged
                        {-150, S::Right}, {-20, S::Right}, {99, S::Right}, {101, S::Left}};
  bool first = true;
  for (const Step& step : steps) {
    actor.GetTransform().SetPosition(AtUi(step.x));
    // The first position goes through the show, which has no earlier side to keep, so 50 is enough
    // to choose the left one. Later positions go through the update, where the band applies.
    if (first) bubble.ShowChatBubble(static_cast<int>(Actor::Locators::Head), "hello", false);
    else bubble.UpdateChatBubble();
    first = false;
    EXPECT_EQ(bubble.CurrentSide(), step.side) << step.x;
  }
  const auto* leftBg = bubble.Object().FindChild("LeftChatBubble/LeftChatBubbleBg")->GetComponent<zarn::ui::UISprite>();
  const auto* rightBg = bubble.Object().FindChild("RightChatBubble/RightChatBubbleBg")->GetComponent<zarn::ui::UISprite>();
  // Both sides exist the whole time and are switched by alpha, so the unused one is checked as
  // well.
  EXPECT_EQ(leftBg->Alpha(), 1);
  EXPECT_EQ(rightBg->Alpha(), 0);
  bubble.DisableChatBubble();
  EXPECT_EQ(leftBg->Alpha(), 0);
  EXPECT_EQ(bubble.CurrentSide(), S::None);
}

TEST_F(ChatAndFlights, ALongTextWrapsAt325AndTheBackgroundFollowsTheLabel) {
  Actor& actor = *SceneObject::Create("Unit").AddComponent<Actor>();
  // Left of the centre, so the right bubble is in use and its label and background are the ones to
  // measure.
  actor.GetTransform().SetPosition(AtUi(-200));
  HeroChatBubble& bubble = MakeBubble();
  bubble.ConfigPositionInfo(actor, &actor.Object());
  const auto* label = bubble.Object().FindChild("RightChatBubble/RightChatBubbleLabel")->GetComponent<zarn::ui::UILabel>();
  const auto* bg = bubble.Object().FindChild("RightChatBubble/RightChatBubbleBg")->GetComponent<zarn::ui::UISprite>();

  bubble.ShowChatBubble(4, "Hi", false);
  // Copied now, because the next show lays out the same label again.
  const int shortHeight = label->Height();
  EXPECT_LT(label->Width(), 325);
  // The background is 68 wider and 53 higher than the label, for short and wrapped texts alike; at
  // the full width that gives 325 + 68 = 393.
  EXPECT_EQ(bg->Width(), label->Width() + 68);
  EXPECT_EQ(bg->Height(), label->Height() + 53);

  // The 120 letters without a space cannot fit on one line, so the width has to stop at the limit
  // and the height has to grow.
  bubble.ShowChatBubble(4, std::string(120, 'w') + " and more words that go on and on", false);
  EXPECT_EQ(label->Width(), 325);
  EXPECT_GT(label->Height(), shortHeight);
  EXPECT_EQ(bg->Width(), 325 + 68);
  EXPECT_EQ(bg->Height(), label->Height() + 53);
}

TEST_F(ChatAndFlights, AKeptInBubbleIsShiftedInsideTheScreen) {
  Actor& actor = *SceneObject::Create("Unit").AddComponent<Actor>();
  actor.GetTransform().SetPosition(AtUi(630, 350));  // near the top right corner of the 1280 x 720 UI
  HeroChatBubble& bubble = MakeBubble();
  bubble.ConfigPositionInfo(actor, &actor.Object());
  bubble.ShowChatBubble(4, "a text that makes a wide bubble", true);
  const SceneObject& side = *bubble.Object().FindChild("LeftChatBubble");
  const Vector3 p = UiOf(side, *view->root);
  // The bounds are relative to the bubble, so its position plus their maximum is its right and top
  // edge. Half of 1280 x 720 gives the limits 640 and 360, with a hundredth allowed for rounding.
  const auto bounds = zarn::ui::UIWidget::RelativeBounds(side.GetTransform(), side);
  EXPECT_LE(p.x + bounds.Max().x, 640.01f);
  EXPECT_LE(p.y + bounds.Max().y, 360.01f);
  // The unit stands at 630, so a smaller x shows that the bubble was really moved and did not just
  // happen to fit.
  EXPECT_LT(p.x, 630);
  // Each frame lays it out again while it is kept inside.
  actor.GetTransform().SetPosition(AtUi(-630, 0));
  // No update is called by hand: the frame alone has to follow the unit to the other edge and
  // change the side.
  Frame(0);
  EXPECT_EQ(bubble.CurrentSide(), HeroChatBubble::Side::Right);
  EXPECT_GE(UiOf(*bubble.Object().FindChild("RightChatBubble"), *view->root).x, -640.0f);
}

class Flights : public ChatAndFlights {
protected:
  Flights() {
    // The three rows cover the cases of the target type: 2 flies to the energy ball, 1 to the
    // progress bar, and 5 is a target that shows nothing.
    records_test::LoadTables({{"item_fly_to_ui", Json::array({Json{{"id", 1}, {"flyTargetType", 2}, {"icon", "fx/ball"}},
                                                              Json{{"id", 2}, {"flyTargetType", 1}, {"icon", "fx/ckl"}},
                                                              Json{{"id", 3}, {"flyTargetType", 5}, {"icon", "fx/x"}}})}});
    ZarnGamePlay::StaticConfigManager::GetInstance().InitConfigData();
  }
};

TEST_F(Flights, ABossBuffFlightTakesItsLengthOverTheSpeedAndCountsOnLanding) {
  ItemFlyToUIController::FlyToUIByTypeID(1, Vector3::Zero());  // 5 units to the ball at (3, 4)
  ASSERT_THAT(pool->requests, ::testing::ElementsAre("fx/ball"));
  const auto* flight = SceneObject::Find("fx/ball")->GetComponent<ItemFlyToUIController>();
  // 5 units in 2 s, a speed of 2.5 units per second.
  EXPECT_FLOAT_EQ(flight->TotalTime(), 2.0f);
  std::vector<std::size_t> counts;
  // With steps of 0.5 s the flight is complete on the fourth frame, at 2.0 s. The fifth shows that
  // a landed flight is not counted again.
  for (int i = 0; i < 5; ++i) {
    Frame(0, 0.5);
    counts.push_back(panel->shown.size());
  }
  EXPECT_THAT(counts, ::testing::ElementsAre(0, 0, 0, 1, 1));
  EXPECT_THAT(panel->shown, ::testing::ElementsAre(0));
  // The copy is handed back on landing with a delay of 0.35 s.
  EXPECT_EQ(pool->stored.back(), std::make_pair(std::string("fx/ball"), 0.35f));
  const Vector3 landed = SceneObject::Find("fx/ball")->FindChild("Ball2")->GetTransform().Position();
  EXPECT_FLOAT_EQ(landed.x, 3);
  EXPECT_FLOAT_EQ(landed.y, 4);
}

TEST_F(Flights, AFlightThePanelCannotTakeIsEnergyAtOnceAndOtherTargetsShowNothing) {
  // When the panel cannot take a flight the energy is still gained, but no copy is requested from
  // the pool.
  panel->canFly = false;
  ItemFlyToUIController::FlyToUIByTypeID(1, Vector3::Zero());
  EXPECT_EQ(panel->energy, 1);
  ItemFlyToUIController::FlyToUIByTypeID(3, Vector3::Zero());
  EXPECT_TRUE(pool->requests.empty());
}

TEST_F(Flights, AnItemTypeTheTablesLackIsAnErrorAndFliesNothing) {
  // The capture has to exist before the call, or the error would be logged without being seen.
  zarn::engine::LogCapture log;
  ItemFlyToUIController::FlyToUIByTypeID(99, Vector3::Zero());
  EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Error, "item flight 99"));
  EXPECT_EQ(panel->energy, 0);
  EXPECT_TRUE(pool->requests.empty());
}

TEST_F(Flights, ACklFlightGoesBackJustAfterItsTween) {
  ItemFlyToUIController::FlyToUIByTypeID(2, Vector3(0, 3, 0));  // 5 units down to the bar
  // No frame has run yet, so the copy is handed back at the start with a delay that outlasts the 2
  // s tween by 0.05 s. The flight to the energy ball differs: it is handed back on landing.
  ASSERT_EQ(pool->stored.size(), 1u);
  EXPECT_FLOAT_EQ(pool->stored[0].second, 2.0f + 0.05f);
  auto* tween = SceneObject::Find("fx/ckl")->GetComponent<zarn::ui::TweenPosition>();
  ASSERT_NE(tween, nullptr);
  EXPECT_FLOAT_EQ(tween->duration, 2.0f);
  EXPECT_TRUE(tween->worldSpace);
}

TEST_F(Flights, AFlightOfLengthZeroLandsAtOnce) {
  auto& copy = SceneObject::Create("icon");
  auto* flight = copy.AddComponent<ItemFlyToUIController>();
  flight->screenPosType = ZarnGameUI::ScreenPosType::Boss_BuffBubble;
  flight->EnergyBallIndex = 4;
  // Start and end are the same, so the flight time is 0 and there is no progress to compute from
  // it. The landing has to happen inside this call and report index 4.
  flight->Move(Vector3(1, 1, 0), Vector3(1, 1, 0));
  EXPECT_FALSE(flight->IsMoving());
  EXPECT_THAT(panel->shown, ::testing::ElementsAre(4));
  // A later frame must not land the finished flight a second time.
  Frame(0, 0.5);
  EXPECT_THAT(panel->shown, ::testing::ElementsAre(4));
}

}  // namespace
