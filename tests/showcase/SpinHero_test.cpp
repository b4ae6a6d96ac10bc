// The turning hero: the drag turn of the hero and its stage, the skip flag
// of the player, and the show action loaded once and released when the hero
// goes.
#include "ShowcaseFixture.h"

#include "ui/showcase/SpinHero.h"

#include "platform/engine/Animator.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Quaternion.h"

#include <cmath>
#include <optional>

namespace showcase_test {
namespace {

using records_test::Json;
using ZarnGameUI::SpinHero;
using zarn::engine::Quaternion;

constexpr int kWithShow = 20;
constexpr int kWithoutShow = 21;

class SpinHeroTest : public ShowcaseTest {
protected:
  void SetUp() override {
    ShowcaseTest::SetUp();
    // One row has a show action path and the other only an id, so a test picks loading or not
    // loading by its choice of hero.
    records_test::LoadTables({{"hero_character", Json::array({Json{{"id", kWithShow}, {"showActionPath", "skills/show20"}},
                                                              Json{{"id", kWithoutShow}}})}});
    stage = &SceneObject::Create("stage");
    SceneObject& object = SceneObject::Create("hero");
    spin = object.AddComponent<SpinHero>();
    spin->Stage = stage;
    spin->PanelName = "HeroInfoPanel";
    spin->ShowTypeKey = "skipHeroShow";
    // The two ids start equal because a loaded show is performed only when they match; tests
    // change one of them to break the match.
    spin->CurrHeroId = kWithShow;
    spin->CurrShowHeroId = kWithShow;
    services->uid = 4711;
  }
  // Gives the heading in degrees, from -180 to 180, by turning the forward vector and measuring it
  // in the x-z plane. A yaw of -5 gives x of about -0.087 and z of about 0.996, and atan2 returns
  // -5 again.
  static float Yaw(const SceneObject& o) {
    const Vector3 forward = o.GetTransform().LocalRotation() * Vector3::Forward();
    return std::atan2(forward.x, forward.z) * zarn::engine::Mathf::Rad2Deg;
  }

  SceneObject* stage = nullptr;
  // Points into the scene; after Destroy and a frame it must not be used any more.
  SpinHero* spin = nullptr;
};

TEST_F(SpinHeroTest, ADragTurnsTheHeroAndTheStageByMinusHalfTheDragTimesTheSpeed) {
  struct Case {
    float dragX, dragY, speed, heroStart, stageStart, turn;
  };
  // The expected turn is -0.5 * dragX * speed: 10 at speed 1 gives -5, and -4 at speed 2 gives 4,
  // taking the hero from 20 to 24. The second row adds a vertical drag of 7, which must change
  // nothing, and starts the stage at 30 to show that each object turns from its own angle.
  for (const Case c : {Case{10, 0, 1, 0, 0, -5}, Case{10, 7, 1, 0, 30, -5}, Case{-4, 0, 2, 20, 0, 4},
                       Case{10, 0, 0, 0, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << "drag " << c.dragX << " speed " << c.speed);
    spin->GetTransform().SetLocalRotation(Quaternion::Euler({0, c.heroStart, 0}));
    stage->GetTransform().SetLocalRotation(Quaternion::Euler({0, c.stageStart, 0}));
    spin->Speed = c.speed;
    spin->OnDrag({c.dragX, c.dragY});
    EXPECT_NEAR(Yaw(spin->Object()), c.heroStart + c.turn, 1e-3);
    EXPECT_NEAR(Yaw(*stage), c.stageStart + c.turn, 1e-3);
  }
}

TEST_F(SpinHeroTest, TheTurnIsAppliedBeforeTheCurrentRotation) {
  // A tilt makes the order visible: with the turn on the left the hero spins about the upright
  // axis, while the reverse order would spin it about its own tilted one.
  const Quaternion tilted = Quaternion::Euler({30, 0, 0});
  spin->GetTransform().SetLocalRotation(tilted);
  spin->OnDrag({10, 0});
  const Quaternion expected = Quaternion::AngleAxis(-5, Vector3::Up()) * tilted;
  const Quaternion got = spin->GetTransform().LocalRotation();
  // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1; the
  // absolute value accepts both.
  EXPECT_NEAR(std::abs(Quaternion::Dot(got, expected)), 1.0f, 1e-5);
}

TEST_F(SpinHeroTest, TheSkipFlagIsThePlayersEntryUnderTheShowTypeKey) {
  struct Case {
    const char* name;
    std::optional<Json> entry;
    bool skipped;
  };
  const std::vector<Case> cases = {
      {"flag set", Json{{"skipHeroShow", true}}, true},
      {"flag cleared", Json{{"skipHeroShow", false}}, false},
      {"other flags only", Json{{"skipOther", true}}, false},
      {"no entry", std::nullopt, false},
      {"entry not an object", Json("text"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the "no entry" case would still find the entry left by the case before it.
    services->tempData.clear();
    if (c.entry) services->tempData["4711"] = *c.entry;
    spin->CurrHeroId = kWithoutShow;  // nothing to load either way
    // Hidden first, so that an active object afterwards can only come from PlayShowAction; in this
    // setup just the skip path shows it.
    spin->Object().SetActive(false);
    spin->PlayShowAction(0);
    EXPECT_EQ(spin->IsSkipped(), c.skipped);
    EXPECT_EQ(spin->Object().ActiveSelf(), c.skipped);
  }
}

TEST_F(SpinHeroTest, WithTheSkipFlagSetTheModelIsShownWithoutLoadingOrPlaying) {
  services->tempData["4711"] = Json{{"skipHeroShow", true}};
  spin->InitData();
  // InitData leaves the model hidden, so the skip path has to show it itself or the hero would
  // stay invisible.
  EXPECT_FALSE(spin->Object().ActiveSelf());
  spin->PlayShowAction(0);
  EXPECT_TRUE(spin->Object().ActiveSelf());
  // The message is evaluated only when the check fails, so front() is not called on an empty log.
  EXPECT_TRUE(services->calls.empty()) << services->calls.front();
  EXPECT_FALSE(spin->IsLoadedAsset());
}

TEST_F(SpinHeroTest, TheShowActionIsLoadedOnceAndPlaysOnlyForTheWantedHero) {
  services->holdSkills = true;
  spin->CurrShowHeroId = 99;  // another hero's show is wanted meanwhile
  spin->PlayShowAction(0);
  // Repeated while the first request is still held, so the guard against a second load has to work
  // before the performer arrives.
  spin->PlayShowAction(0);
  EXPECT_EQ(services->With("skill"), Strings{"skill skills/show20"});
  // Delivery keeps and registers the action but does not perform it, since the wanted hero is 99
  // and this one is 20.
  services->DeliverSkills();
  EXPECT_EQ(services->With("register"), Strings{"register HeroInfoPanel skills/show20"});
  EXPECT_EQ(spin->ShowActionPath(), "skills/show20");
  EXPECT_TRUE(services->With("perform").empty());

  // With the ids equal again, the next call plays the performer already held.
  spin->CurrShowHeroId = kWithShow;
  spin->PlayShowAction(0);
  EXPECT_EQ(services->With("skill").size(), 1u) << "no second load";
  EXPECT_EQ(services->With("perform"), Strings{"perform skills/show20 on hero"});
  EXPECT_TRUE(spin->Object().ActiveSelf());
}

TEST_F(SpinHeroTest, AHeroWithoutAShowActionPathLoadsNothing) {
  spin->CurrHeroId = kWithoutShow;
  spin->CurrShowHeroId = kWithoutShow;
  spin->PlayShowAction(0);
  EXPECT_TRUE(services->With("skill").empty());
  EXPECT_FALSE(spin->IsLoadedAsset());
}

TEST_F(SpinHeroTest, DeactivatingStopsTheShowAndDestroyingReleasesIt) {
  spin->PlayShowAction(0);
  ASSERT_NE(spin->ShowAction(), nullptr);
  // Drops the load, register and perform entries so that the whole log can be compared, which also
  // proves that nothing else was called.
  services->calls.clear();
  spin->Object().SetActive(false);
  EXPECT_EQ(services->calls, Strings{"stop skills/show20"});
  // Separates the two steps: the object is already inactive when destroyed, so no second stop is
  // expected below.
  services->calls.clear();
  SceneObject::Destroy(&spin->Object());
  Frames(1);
  EXPECT_EQ(services->calls, (Strings{"unload skill skills/show20", "register HeroInfoPanel skills/show20"}));
}

TEST_F(SpinHeroTest, AShowActionArrivingAfterTheHeroWentIsReleased) {
  services->holdSkills = true;
  spin->PlayShowAction(0);
  SceneObject::Destroy(&spin->Object());
  Frames(1);
  // Clears whatever the destruction logged, leaving only what the late delivery does.
  services->calls.clear();
  services->DeliverSkills();
  // The callback runs after its hero is gone, so it must unload the performer without registering
  // or performing it.
  EXPECT_EQ(services->calls, Strings{"unload skill skills/show20"});
}

TEST_F(SpinHeroTest, WithoutItsShowActionTheHeroPlaysTheAnimatorTriggerShow) {
  SceneObject& object = SceneObject::Create("plain");
  object.SetActive(false);
  auto* animator = object.AddComponent<zarn::engine::Animator>();
  auto* plain = object.AddComponent<SpinHero>();
  object.SetActive(true);  // created with its animator
  plain->CurrHeroId = plain->CurrShowHeroId = kWithShow;
  plain->PlayShowAction(0);
  // The first call loads the show, so the animator trigger stays unset.
  ASSERT_NE(plain->ShowAction(), nullptr);
  EXPECT_FALSE(animator->IsTriggerSet(SpinHero::kShowTrigger));
  // Destroys the performer behind the hero's back; once the frame has removed it, the next
  // PlayShowAction has no show to perform and sets the trigger instead.
  SceneObject::Destroy(&plain->ShowAction()->Object());
  Frames(1);
  plain->PlayShowAction(0);
  EXPECT_TRUE(animator->IsTriggerSet(SpinHero::kShowTrigger));
}

}  // namespace
}  // namespace showcase_test
