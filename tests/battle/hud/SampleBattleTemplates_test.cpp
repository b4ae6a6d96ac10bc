// The battle's own templates in the built sample content (effects, hints,
// unit bases): each loads through the object pool with the components the
// battle looks up on it and no complaint in the log. And the click-shield
// button shown from the sample content takes a tap of the toolkit's pointer.
#include "SampleContentFixture.h"

#include "battle/actors/Actor.h"
#include "battle/actors/ClickButtonSkillBehaviour.h"
#include "battle/actors/LineRenderController.h"
#include "battle/actors/StratagemActor.h"
#include "battle/actors/ThiefActor.h"
#include "battle/actors/locomotion/ActorMovement.h"
#include "battle/actors/locomotion/FollowPath.h"
#include "battle/actors/locomotion/Movable.h"
#include "battle/flow/ActorLanding.h"
#include "platform/engine/LineDrawer.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Template.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UICamera.h"
#include "platform/ui/UIProgressBar.h"

#include <gmock/gmock.h>

#include <memory>
#include <string_view>

namespace {

using sample_content::Complaints;
using sample_content::Has;
using zarn::engine::SceneObject;

// Makes a copy of each listed template through the fixture's pool and asks a predicate whether the
// expected components are on it, with the log captured meanwhile. A second test sets up a UI
// camera, has an actor show its click button and sends a click through the camera at the button's
// screen position. Both lean on the fixture's constructor, which has started the asset loader and
// the pool before a test body runs, and on FramesUntil, which gives a load at most ten frames.
class SampleBattleTemplates : public sample_content::SampleContentTest {};

bool Effect(const SceneObject& o) { return Has<zarn::engine::ParticleSystem>(o); }
// An ant line: its controller and the line it draws, below it.
bool AntLine(const SceneObject& o) {
  // The controller must sit on the copy itself, while the drawer may be anywhere in the child
  // search.
  return Has<ZarnGamePlay::LineRenderController>(o) && !o.GetComponentsInChildren<zarn::engine::LineDrawer>(true).empty();
}
bool ThiefBase(const SceneObject& o) {
  return Has<ZarnGamePlay::ThiefActor>(o) && Has<AILocomotion::ActorMovement>(o) && Has<AILocomotion::FollowPath>(o);
}
bool StratagemBase(const SceneObject& o) {
  return Has<ZarnGamePlay::StratagemActor>(o) && Has<AILocomotion::ActorMovement>(o) && Has<AILocomotion::Movable>(o);
}

TEST_F(SampleBattleTemplates, EachTemplateLoadsWithWhatTheBattleLooksUpOnIt) {
  // Paths come from the battle's own constants where it has them, so a renamed constant is
  // followed here; the literals must be kept in step by hand.
  const struct {
    std::string_view path;
    bool (*made)(const SceneObject&);
  } cases[] = {
      {ZarnGamePlay::Actor::kLockTargetCircle, Effect},
      {ZarnGamePlay::Actor::kSkillLightTemplate, Effect},
      {"ZarnTemplates/Auxiliary/coin_drop", Effect},
      {ZarnGamePlay::ActorLanding::kBirthParticle, Effect},
      {ZarnGamePlay::ActorLanding::kDisappearParticle, Effect},
      {"ZarnTemplates/Auxiliary/flash_screen_particle", Effect},
      {"ZarnTemplates/Auxiliary/ant_line_red", AntLine},
      {"ZarnTemplates/Auxiliary/ant_line_green", AntLine},
      {ZarnGamePlay::LineRenderController::kRedCircle, Effect},
      {ZarnGamePlay::LineRenderController::kGreenCircle, Effect},
      {"ZarnTemplates/Auxiliary/cast_skill_hint_green", Effect},
      {"ZarnTemplates/Auxiliary/cast_skill_hint_red", Effect},
      {"ZarnTemplates/AvatarPerformance/Monster/Fx_Skill_Die_Blue", Effect},
      {"ZarnTemplates/AvatarPerformance/Monster/Fx_Skill_Die_Violet", Effect},
      {"ZarnTemplates/AvatarPerformance/Monster/Fx_Skill_Die_Orange", Effect},
      {"ZarnTemplates/Avatar/ThiefBase", ThiefBase},
      {"ZarnTemplates/Avatar/StratagemBase", StratagemBase},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Captured before the copy is made, so that complaints during loading count, and anew for each
    // case, so that they are charged to the right template.
    zarn::engine::LogCapture log;
    SceneObject* copy = Copy(std::string(c.path));
    // A failed load ends the whole test here, since the predicate needs an object; a missing
    // component only fails its own case.
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(c.made(*copy));
    EXPECT_THAT(Complaints(log), ::testing::IsEmpty());
  }
}

TEST_F(SampleBattleTemplates, ATapOnTheShownClickShieldButtonTakesAPointOffTheShield) {
  const auto root = zarn::engine::Template::Parse(R"({"name": "camera_ui", "layer": 5,
      "components": [{"type": "UIRoot", "fields": {"manualHeight": 720}}],
      "children": [{"name": "Camera", "layer": 5, "components": [{"type": "UICamera"}]}]})",
                                                  "camera_ui");
  // The camera has to exist before the click: the projection and the hit test below both go
  // through UICamera.
  ASSERT_NE(zarn::engine::SceneManager::Instantiate(root, nullptr), nullptr);
  auto* carrier = SceneObject::Create("Boss").AddComponent<ZarnGamePlay::Actor>();
  auto hero = std::make_shared<widgets_test::BarHero>();
  hero->ClickShieldData = {3, 3, 100, 0};
  // The hero carries the shield data, so it is set before the button is asked for.
  carrier->SetHero(hero);
  auto* attacker = SceneObject::Create("Player").AddComponent<ZarnGamePlay::Actor>();

  carrier->ShowClickSkillButton(attacker);
  // The button is not expected at once; frames run until it appears, and the assertion below
  // catches the case where ten were not enough.
  FramesUntil([&] { return carrier->ClickSkillButton() != nullptr; });
  SceneObject* shown = carrier->ClickSkillButton();
  ASSERT_NE(shown, nullptr);
  auto* button = shown->GetComponent<ZarnGamePlay::ClickButtonSkillBehaviour>();
  ASSERT_NE(button, nullptr);

  const zarn::engine::Vector3 at = zarn::ui::UICamera::Main()->WorldToScreenPoint(shown->GetTransform().Position());
  // Makes sure the point hits the button itself, so that a failing click is not mistaken for a
  // fault in the shield count.
  ASSERT_EQ(zarn::ui::UICamera::WidgetUnderScreenPoint({at.x, at.y}), shown);
  ASSERT_TRUE(zarn::ui::UICamera::Click({at.x, at.y}));
  EXPECT_EQ(button->ShieldData().ShieldValue, 2);
  EXPECT_TRUE(button->CanClick());
  // One tap leaves 2 of 3 points, and the bar shows that share.
  EXPECT_FLOAT_EQ(button->ProgressBar()->Value(), 2.0f / 3.0f);
}

}  // namespace
