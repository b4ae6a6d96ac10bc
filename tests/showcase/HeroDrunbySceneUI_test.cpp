// The recruit show: the stage and camera it resets, the hero model it loads
// and scales, the timings of its entrance, recruit action, tweens and end,
// and what a reset in the middle of a show leaves behind.
#include "ShowcaseFixture.h"

#include "ui/showcase/HeroDrunbySceneUI.h"

#include "render/PellumarRenderMasterControlAgent.h"

#include "platform/engine/Animator.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/UITweener.h"

#include <algorithm>

namespace showcase_test {
namespace {

using records_test::Json;
using records_test::Texts;
using ZarnGameUI::HeroDrunbySceneUI;

constexpr int kTall = 10;   // recruit skill, model 2.0 high with a "Recruit" clip of 1.3 s
constexpr int kShort = 11;  // no recruit skill, model 1.5 high without a "Recruit" clip

// Builds the whole showcase by hand: two hero records, their model templates, the scene objects
// and the tweens. The outside services write each call into `services->calls` as text, and the
// tests compare those lines and their order.
class HeroDrunbyTest : public ShowcaseTest {
protected:
  // The base SetUp comes first, because everything below uses `services`.
  void SetUp() override {
    ShowcaseTest::SetUp();
    // StartYouShow takes the character id. The matching hero_base record supplies scalingSize, and
    // only the tall hero has a drunbyActionPath, whose first entry is the skill that gets loaded.
    records_test::LoadTables({
        {"hero_base", Json::array({Json{{"id", 1}, {"cid", kTall}, {"scalingSize", 1.2}},
                                   Json{{"id", 2}, {"cid", kShort}, {"scalingSize", 1.1}}})},
        {"hero_character",
         Json::array({Json{{"id", kTall},
                           {"initialId", 1},
                           {"highTemplateURL", "heroes/tall"},
                           {"drunbyActionPath", Texts({"skills/drunby_tall", "skills/unused"})}},
                      Json{{"id", kShort}, {"initialId", 2}, {"highTemplateURL", "heroes/short"}}})},
    });
    // "Recruit" appears in the clip's name and not in the state's name, "Show", so a lookup by
    // state would miss it.
    services->AddModel("heroes/tall", R"({"name": "tall", "components": [
        {"type": "CapsuleVolume", "fields": {"height": 2.0, "radius": 0.3}},
        {"type": "Animator", "fields": {"clips": [{"state": "Idle", "loop": true},
                                                  {"state": "Show", "clip": "tall_Recruit_01", "length": 1.3}]}}]})");
    services->AddModel("heroes/short", R"({"name": "short", "components": [
        {"type": "CapsuleVolume", "fields": {"height": 1.5, "radius": 0.3}},
        {"type": "Animator", "fields": {"clips": [{"state": "Idle", "loop": true}]}}]})");

    SceneObject& facadeObject = SceneObject::Create("camera_main");
    services->facade = facadeObject.AddComponent<ZarnRender::PellumarRenderMasterControlAgent>();
    // Writes the render facade's operations into the same list as the service calls, so that their
    // order relative to each other can be checked. The hook is static and captures this fixture.
    ZarnRender::PellumarRenderMasterControlAgent::OperationTrace = [this](std::string_view op) {
      services->calls.push_back("facade " + std::string(op));
    };

    root = &SceneObject::Create("HeroDrunbyScene");
    camera = &Child("camera", {1, 2, 3});
    heroPoint = &Child("hero_point", {5, 5, 5});
    start = &Child("start_point", {0, 1, 0});
    // An unusual scale and a height of 1, so that Reset copying this transform to the hero point
    // can be told from leaving it alone.
    start->GetTransform().SetLocalScale({2, 2, 2});
    stage = &Child("stage", {0, 0, 0});
    // The room, the effects and the leaves start inactive, so finding one active means the show
    // switched it on.
    room = &Child("room", {}, false);
    upStar = &Child("up_star", {}, false);
    halo = &Child("halo", {}, false);
    birth = &Child("birth", {}, false);
    leaves = {&Child("leaf_a", {}, false), &Child("leaf_b", {}, false)};
    SceneObject& end = Child("hero_end", {0, 3, 0});
    heroTween = heroPoint->AddComponent<zarn::ui::TweenTransform>();
    heroTween->to = &end;
    // The delay and the duration add up to 1.5 s, the time the show waits between its event and
    // OnFinish.
    heroTween->delay = 0.5f;
    heroTween->duration = 1.0f;
    // Disabled so that it does not move the hero point before the show enables it.
    heroTween->SetEnabled(false);
    stageTween = stage->AddComponent<zarn::ui::TweenPosition>();
    stageTween->to = Vector3{0, -5, -100};
    stageTween->duration = 0.5f;

    screen = root->AddComponent<HeroDrunbySceneUI>();
    screen->Camera = camera;
    screen->HeroPoint = heroPoint;
    screen->TransfromPoint = start;
    screen->Stage = stage;
    screen->Room = room;
    screen->UpStarOrQualityEffect = upStar;
    screen->HaloEffect = halo;
    screen->BirthEffect = birth;
    for (SceneObject* leaf : leaves) screen->Leaves.emplace_back(leaf);
    screen->TweenTransform = heroTween;
    screen->StageTweenPos = stageTween;
    // With the 0.2 s start step, these give the entrance times used below: 1.0 + 0.5 + 0.2 = 1.7
    // for a new hero and 1.0 + 0.2 = 1.2 for an owned one.
    screen->WaitBirthTime = 1.0f;
    screen->WaitEffectTime = 0.5f;
    screen->OnFinish = [this] { ++finished; };
  }
  void TearDown() override {
    // The hook captures this fixture and uses `services`, so it is cleared before the base class
    // tears down.
    ZarnRender::PellumarRenderMasterControlAgent::OperationTrace = nullptr;
    ShowcaseTest::TearDown();
  }

  SceneObject& Child(const char* name, Vector3 p, bool active = true) {
    SceneObject& o = SceneObject::Create(name, root);
    o.GetTransform().SetLocalPosition(p);
    o.SetActive(active);
    return o;
  }
  // Gives null before a show and again once the model has been destroyed.
  [[nodiscard]] SceneObject* Model() const { return screen->Hero.Get(); }
  [[nodiscard]] bool LeavesShown() const {
    return std::all_of(leaves.begin(), leaves.end(), [](SceneObject* l) { return l->ActiveSelf(); });
  }

  SceneObject *root = nullptr, *camera = nullptr, *heroPoint = nullptr, *start = nullptr, *stage = nullptr;
  SceneObject *room = nullptr, *upStar = nullptr, *halo = nullptr, *birth = nullptr;
  std::vector<SceneObject*> leaves;
  zarn::ui::TweenTransform* heroTween = nullptr;
  zarn::ui::TweenPosition* stageTween = nullptr;
  HeroDrunbySceneUI* screen = nullptr;
  int finished = 0;
};

TEST_F(HeroDrunbyTest, ATallModelIsScaledToTheTallestHeightAndAShortOneKeepsItsRecordsScale) {
  struct Case {
    int hero;
    float scale;
  };
  // The tall model is 2.0 high, so it is brought down to 1.7 with 1.7 / 2.0 = 0.85 and its
  // record's 1.2 is not used. The short one is 1.5 high, or 1.65 at its record's 1.1, below the
  // limit either way, so 1.1 stays.
  for (const Case c : {Case{kTall, 1.7f / 2.0f}, Case{kShort, 1.1f}}) {
    screen->StartYouShow(c.hero);
    ASSERT_NE(Model(), nullptr) << c.hero;
    // The hero point is the parent, so the hero tween, which moves that point, carries the model
    // along.
    EXPECT_EQ(Model()->GetTransform().Parent(), &heroPoint->GetTransform());
    const Vector3 s = Model()->GetTransform().LocalScale();
    EXPECT_FLOAT_EQ(s.x, c.scale) << c.hero;
    EXPECT_FLOAT_EQ(s.y, c.scale) << c.hero;
    EXPECT_FLOAT_EQ(s.z, c.scale) << c.hero;
  }
  EXPECT_FLOAT_EQ(1.7f / 2.0f, 0.85f);
}

TEST_F(HeroDrunbyTest, TheShowRunsItsStepsAtTheirTimes) {
  // Entrance after WaitBirthTime + WaitEffectTime for a new hero, after
  // WaitBirthTime for one owned before; the leaves and the start effect 0.2 s
  // in; the recruit action lasts its clip (1.3 s) + 0.2 s, or 2 s + 0.2 s
  // without a "Recruit" clip; the end waits the hero tween's delay + duration.
  struct Case {
    int hero;
    bool isNew;
    double entrance, event;
  };
  // The recruit action starts at 1.7 s for new and owned heroes alike. The event then follows at
  // 1.7 + 1.3 + 0.2 = 3.2 with the tall model's clip and at 1.7 + 2.0 + 0.2 = 3.9 without one.
  for (const Case c : {Case{kTall, true, 1.7, 3.2}, Case{kTall, false, 1.2, 3.2}, Case{kShort, true, 1.7, 3.9},
                       Case{kShort, false, 1.2, 3.9}}) {
    SCOPED_TRACE(testing::Message() << "hero " << c.hero << (c.isNew ? " new" : " owned"));
    // The cases share one screen and one call list, so both the counter and the list are cleared
    // for each.
    finished = 0;
    services->calls.clear();
    screen->IsNewHero = c.isNew;
    Start();
    screen->StartYouShow(c.hero);
    ASSERT_NE(Model(), nullptr);
    EXPECT_TRUE(room->ActiveSelf());
    // An owned hero gets the halo and birth effects as soon as the show starts; for a new hero
    // they are still hidden at this point.
    EXPECT_EQ(halo->ActiveSelf(), !c.isNew);
    EXPECT_EQ(birth->ActiveSelf(), !c.isNew);

    // Each step is bracketed by a check 0.05 s before its time and one 0.05 s after it, here
    // around 0.2 s.
    RunTo(0.15);
    EXPECT_FALSE(LeavesShown());
    EXPECT_FALSE(upStar->ActiveSelf());
    RunTo(0.25);
    EXPECT_TRUE(LeavesShown());
    EXPECT_TRUE(upStar->ActiveSelf());
    EXPECT_EQ(services->With("sound"), Strings{"sound 2025 1"});
    EXPECT_EQ(services->With("pause music").size(), 1u);

    RunTo(c.entrance - 0.05);
    // The model is loaded already but stays inactive until the entrance.
    EXPECT_FALSE(Model()->ActiveSelf());
    RunTo(c.entrance + 0.05);
    EXPECT_TRUE(Model()->ActiveSelf());

    // Just after the recruit action at 1.7 s. A hero with a recruit skill performs it and leaves
    // the animator's trigger alone; one without sets the trigger instead.
    RunTo(1.75);
    auto* animator = Model()->GetComponent<zarn::engine::Animator>();
    if (c.hero == kTall) {
      EXPECT_EQ(services->With("perform"), Strings{"perform skills/drunby_tall on " + Model()->Name()});
      EXPECT_FALSE(animator->IsTriggerSet(HeroDrunbySceneUI::kRecruitTrigger));
    } else {
      EXPECT_TRUE(services->With("perform").empty());
      EXPECT_TRUE(animator->IsTriggerSet(HeroDrunbySceneUI::kRecruitTrigger));
    }

    RunTo(c.event - 0.05);
    EXPECT_TRUE(services->With("event").empty());
    RunTo(c.event + 0.05);
    EXPECT_EQ(services->With("event"), Strings{"event 29"});
    // The tweens are enabled together with the event, and the hero tween's 1.5 s then lead to the
    // end of the show.
    EXPECT_TRUE(heroTween->Enabled());
    EXPECT_TRUE(stageTween->Enabled());

    RunTo(c.event + 1.5 - 0.05);
    EXPECT_EQ(finished, 0);
    RunTo(c.event + 1.5 + 0.05);
    EXPECT_EQ(finished, 1);
  }
}

TEST_F(HeroDrunbyTest, OnlyAHeroWithARecruitSkillLoadsAPerformerAndRegistersItsPath) {
  screen->StartYouShow(kShort);
  EXPECT_TRUE(services->With("skill").empty());
  EXPECT_EQ(services->With("register"), Strings{"register HeroDrunbyPanel heroes/short"});
  screen->StartYouShow(kTall);
  EXPECT_EQ(services->With("skill"), Strings{"skill skills/drunby_tall"});
  // The call list is not cleared between the two shows, so the short hero's line is still in
  // front. The tall hero adds two paths: its model and its skill.
  EXPECT_EQ(services->With("register"), (Strings{"register HeroDrunbyPanel heroes/short", "register HeroDrunbyPanel heroes/tall",
                                                 "register HeroDrunbyPanel skills/drunby_tall"}));
  ASSERT_NE(screen->skill.Get(), nullptr);
}

TEST_F(HeroDrunbyTest, ResetPutsTheStageBackAndReleasesTheShownHero) {
  screen->StartYouShow(kTall);
  Frames(30);
  SceneObject* model = Model();
  ASSERT_NE(model, nullptr);
  // Both objects are moved away by hand, so the positions checked below can only come from Reset.
  heroPoint->GetTransform().SetLocalPosition({9, 9, 9});
  stage->GetTransform().SetLocalPosition({7, 7, 7});
  services->calls.clear();

  screen->Reset();
  // The whole list is compared, so the order counts: camera first, then the performer, then the
  // paths in the order they were registered. 1,2,3 is the position of the camera child.
  EXPECT_EQ(services->calls, (Strings{"facade SetMainCameraFOV", "static view 1,2,3", "unload skill skills/drunby_tall",
                                      "release HeroDrunbyPanel heroes/tall",
                                      "release HeroDrunbyPanel skills/drunby_tall"}));
  EXPECT_EQ(heroPoint->GetTransform().LocalPosition(), (Vector3{0, 1, 0}));
  EXPECT_EQ(heroPoint->GetTransform().LocalScale(), (Vector3{2, 2, 2}));
  // The stage goes to a fixed position, not to the 0, 0, 0 it was created with.
  EXPECT_EQ(stage->GetTransform().LocalPosition(), (Vector3{-1.2f, -2.0f, -106.6f}));
  EXPECT_FALSE(stageTween->Enabled());
  for (SceneObject* hidden : {birth, upStar, halo, leaves[0], leaves[1]}) EXPECT_FALSE(hidden->ActiveSelf()) << hidden->Name();
  EXPECT_TRUE(screen->heroDic.empty());
  EXPECT_EQ(screen->skill.Get(), nullptr);
  // The model goes away as a frame passes, not within Reset, so the handle is checked only after
  // one.
  Frames(1);
  EXPECT_EQ(Model(), nullptr) << "the model is destroyed";
}

TEST_F(HeroDrunbyTest, DeactivatingTheShowcaseMidShowStopsItsRoutines) {
  screen->StartYouShow(kShort);
  Start();
  RunTo(1.0);
  // At 1.0 s the hero has not entered yet. Switching the object back on must not resume the show:
  // by 10 s a running one would have posted its event at 3.9 and finished at 5.4.
  root->SetActive(false);
  root->SetActive(true);
  RunTo(10.0);
  EXPECT_EQ(finished, 0);
  EXPECT_TRUE(services->With("event").empty());
  // Deactivating also gives the model's path back, and exactly once.
  EXPECT_TRUE(services->With("release HeroDrunbyPanel heroes/short").size() == 1);
}

TEST_F(HeroDrunbyTest, AModelOrPerformerArrivingAfterItsShowWasResetIsNotShown) {
  // Keeps finished loads back until DeliverLoads. The second show starts while the first model is
  // still on its way, so the short model arrives for a show that is over.
  services->holdLoads = true;
  screen->StartYouShow(kShort);
  screen->StartYouShow(kTall);
  services->DeliverLoads();
  ASSERT_NE(Model(), nullptr);
  EXPECT_EQ(Model()->Name().find("short"), std::string::npos) << Model()->Name();
  EXPECT_EQ(screen->heroDic.count(kShort), 0u);
  // The late model is not shown, but its path is still registered, as otherwise the panel could
  // not release the bundle.
  EXPECT_EQ(services->With("register HeroDrunbyPanel heroes/short").size(), 1u) << "the panel still releases its bundle";

  // Now the performer is the late one: the model is delivered, Reset ends the show, and only then
  // does the skill arrive.
  services->holdSkills = true;
  screen->StartYouShow(kTall);
  services->DeliverLoads();
  screen->Reset();
  services->calls.clear();
  services->DeliverSkills();
  EXPECT_EQ(screen->skill.Get(), nullptr);
  // The late skill is registered for its later release and unloaded at once, and nothing else
  // happens.
  EXPECT_EQ(services->calls, (Strings{"register HeroDrunbyPanel skills/drunby_tall", "unload skill skills/drunby_tall"}));
}

TEST_F(HeroDrunbyTest, AHeroWithoutARecordOrAModelThatIsNoTemplateShowsNothing) {
  screen->StartYouShow(99);
  // Without a record there is no model path, so nothing is even requested.
  EXPECT_TRUE(services->With("load").empty());
  services->models.erase("heroes/short");
  screen->StartYouShow(kShort);
  EXPECT_EQ(Model(), nullptr);
  Start();
  RunTo(5.0);
  EXPECT_EQ(finished, 0);
}

TEST_F(HeroDrunbyTest, TheRecruitClipLengthIsTheFirstClipNamedWithRecruit) {
  // 2.0 is the fallback when there is no model or no matching clip; it is also the 2 s in the
  // timing of the short hero's show.
  EXPECT_FLOAT_EQ(screen->GetAnimationClipLength(), 2.0f) << "no model";
  screen->StartYouShow(kTall);
  EXPECT_FLOAT_EQ(screen->GetAnimationClipLength(), 1.3f);
  screen->StartYouShow(kShort);
  EXPECT_FLOAT_EQ(screen->GetAnimationClipLength(), 2.0f);
  // The animator may sit on a child of the (hidden) model.
  services->AddModel("heroes/short", R"({"name": "short", "children": [{"name": "body", "components": [
      {"type": "Animator", "fields": {"clips": [{"state": "Idle", "loop": true},
                                                {"state": "Join", "clip": "short_Recruit", "length": 0.9}]}}]}]})");
  screen->StartYouShow(kShort);
  // The clip is found by its name, "short_Recruit", though the state is called "Join" and the
  // animator sits on the child "body".
  EXPECT_FLOAT_EQ(screen->GetAnimationClipLength(), 0.9f);
}

}  // namespace
}  // namespace showcase_test

namespace showcase_test {
namespace {

TEST_F(ShowcaseTest, AShowcaseSceneDescriptionSetsTheAuthoredReferences) {
  // The fields refer to objects by their path below the root, as in "fx/up". For the two tween
  // fields the path names an object, and the component of the matching type on it is taken.
  const auto description = zarn::engine::Template::Parse(R"({"name": "HeroDrunbyScene",
      "components": [{"type": "HeroDrunbySceneUI", "fields": {
        "Leaves": ["leaf_a", "leaf_b", "missing"], "Camera": "camera", "HeroPoint": "hero_point",
        "TransfromPoint": "start", "Stage": "stage", "Room": "room", "UpStarOrQualityEffect": "fx/up",
        "HaloEffect": "fx/halo", "BirthEffect": "fx/birth", "TweenTransform": "hero_point",
        "StageTweenPos": "stage", "WaitBirthTime": 1.5, "WaitEffectTime": 0.75}}],
      "children": [{"name": "leaf_a"}, {"name": "leaf_b"}, {"name": "camera"}, {"name": "start"}, {"name": "room"},
        {"name": "hero_point", "components": [{"type": "TweenTransform", "enabled": false}]},
        {"name": "stage", "components": [{"type": "TweenPosition", "enabled": false}]},
        {"name": "fx", "children": [{"name": "up"}, {"name": "halo"}, {"name": "birth"}]}]})",
                                                         "HeroDrunbyScene");
  SceneObject* root = zarn::engine::SceneManager::Instantiate(description, nullptr);
  ASSERT_NE(root, nullptr);
  auto* screen = root->GetComponent<ZarnGameUI::HeroDrunbySceneUI>();
  ASSERT_NE(screen, nullptr);
  // Three leaves are listed and two exist; the third is dropped rather than kept as an empty
  // entry.
  EXPECT_EQ(screen->Leaves.size(), 2u) << "a path that names nothing is left out";
  EXPECT_EQ(screen->Camera.Get(), root->FindChild("camera"));
  EXPECT_EQ(screen->TransfromPoint.Get(), root->FindChild("start"));
  EXPECT_EQ(screen->BirthEffect.Get(), root->FindChild("fx/birth"));
  EXPECT_EQ(screen->TweenTransform.Get(), root->FindChild("hero_point")->GetComponent<zarn::ui::TweenTransform>());
  EXPECT_EQ(screen->StageTweenPos.Get(), root->FindChild("stage")->GetComponent<zarn::ui::TweenPosition>());
  EXPECT_FLOAT_EQ(screen->WaitBirthTime, 1.5f);
  EXPECT_FLOAT_EQ(screen->WaitEffectTime, 0.75f);
  // The description does not set this field, so it keeps its default, the 1.7 that limits the tall
  // model above.
  EXPECT_FLOAT_EQ(screen->heroMaxHeight, 1.7f);
}

}  // namespace
}  // namespace showcase_test
