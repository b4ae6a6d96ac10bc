// The main city's controller on a fake of what it reaches outside the UI:
// the themes by the hour of the server day, the rendering controllers, the
// environment behind full-screen panels, the formation's models (rebuilt on
// a skin change, their bundles released), the relax rotation and the tap
// that opens a hero's information.
#include "platform/engine/Camera.h"
#include "platform/engine/ContactVolume.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/engine/Transform.h"
#include "platform/script/State.h"
#include "shell/bindings/ShellBindings.h"
#include "ui/UiBindings.h"
#include "ui/city/CityBindings.h"
#include "ui/city/MainCityServices.h"
#include "ui/city/MainSceneActorEvent.h"
#include "ui/city/MainSceneUI.h"

#include <gmock/gmock.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace ZarnGameUI;
using zarn::engine::SceneObject;
using zarn::engine::Vector2;
using zarn::engine::Vector3;
using ::testing::ElementsAre;

// The fake stands on both sides of the controller. Tests set the inputs (stored theme, hour,
// settings, formation, heroes) before or after the city is made, and the controller asks for them
// again on later calls. In the other direction the fake writes down what the controller asked for,
// and the tests compare those records with the scene itself.
class FakeCity final : public MainCityServices {
public:
  // Empty means that no choice was stored. The tests store the numeric values of the theme enum, 2
  // for Normal_Night and 3 for Auto.
  std::optional<int> storedTheme;
  int hour = 12;
  // The transparent comparator std::less<> lets find() take a string_view without building a
  // string. Day runs from hour 6 up to but not including 18, and relaxPlayInterval is the base
  // from which the relax wait is worked out.
  std::map<std::string, float, std::less<>> settings{
      {"mainSceneDayThemeTime", 6.0f}, {"mainSceneNightThemeTime", 18.0f}, {"relaxPlayInterval", 10.0f}};
  std::vector<int> formation;
  std::map<int, MainCityHero> heroes;
  // While this is set, relax requests stay in pendingRelax, so a test decides when each one is
  // answered, in which order and whether with an object or null.
  bool deferRelax = false;
  std::vector<std::pair<int, std::function<void(SceneObject*)>>> pendingRelax;

  SceneObject* root = nullptr;
  int headers = 0;
  bool rendering = false;
  bool overUI = false;
  // These keep the order of the calls and any repeats, so an ElementsAre check also fails on an
  // extra or a missing call.
  std::vector<std::string> made, released, played, pooled;
  std::vector<int> heroInfo;
  std::map<std::string, std::string> preparedWith;  // relax object -> model
  // The address is kept instead of a copy, so a test can check that the very transform of the Pose
  // object was passed.
  const zarn::engine::Transform* cameraPose = nullptr;
  float fieldOfView = 0;

  void SetMainSceneRoot(SceneObject* r) override { root = r; }
  void ShowFloatingMenu() override {}
  std::optional<int> StoredSceneTheme() override { return storedTheme; }
  int ServerHourOfDay() override { return hour; }
  // A setting missing from the map reads as 0 instead of failing.
  float GlobalSettingValue(std::string_view name) override {
    const auto it = settings.find(name);
    return it == settings.end() ? 0.0f : it->second;
  }
  std::vector<int> FormationHeroIds() override { return formation; }
  std::optional<MainCityHero> HeroOf(int cid) override {
    const auto it = heroes.find(cid);
    return it == heroes.end() ? std::nullopt : std::optional<MainCityHero>(it->second);
  }
  // The model starts out named after its path. The tests later find it under the hero id, as in
  // "Heroes/hero_0/11", so the controller has to rename it.
  SceneObject* InstantiateModel(const std::string& path) override {
    made.push_back(path);
    SceneObject& model = SceneObject::Create(path);
    // The tap tests aim at the model's own position, and this volume gives the model some extent
    // there.
    model.AddComponent<zarn::engine::SphereVolume>()->radius = 0.5f;
    return &model;
  }
  void ReleaseModelBundle(const std::string& path) override { released.push_back(path); }
  void ScaleModel(SceneObject& model, float scale) override { model.GetTransform().SetLocalScale({scale, scale, scale}); }
  // Without deferral the answer comes inside the call itself, so the controller must cope with an
  // arrival while it is still going through the formation. With deferral the entries stand in the
  // order of the requests.
  void RequestRelaxObject(int cid, std::function<void(SceneObject*)> arrived) override {
    if (deferRelax) {
      pendingRelax.emplace_back(cid, std::move(arrived));
      return;
    }
    arrived(&SceneObject::Create("relax_" + std::to_string(cid)));
  }
  // Only the name is recorded and the object lives on, so a returned relax object can still be
  // told apart from a destroyed one.
  void ReturnToPool(SceneObject& object) override { pooled.push_back(object.Name()); }
  void PrepareRelax(SceneObject& relax, SceneObject& model) override { preparedWith[relax.Name()] = model.Name(); }
  void PlayRelax(SceneObject& relax) override { played.push_back(relax.Name()); }
  void StopRelax(SceneObject&) override {}
  void SetSceneContentRendering(bool on) override { rendering = on; }
  void ResetCamera(const zarn::engine::Transform& pose, float fov) override {
    cameraPose = &pose;
    fieldOfView = fov;
  }
  bool IsPointerOverUI() override { return overUI; }
  void ShowHeader() override { ++headers; }
  void OpenHeroInfo(int cid) override { heroInfo.push_back(cid); }
};

// Paths in the fields are relative to the city's root. Themes and controllers start inactive, so
// one that is found active was switched on by the controller. The outer hero slots stand 2 units
// to either side of the middle one, which gives them a real angle to turn towards the camera.
constexpr const char* kCity = R"({"name": "main_ui",
  "components": [{"type": "MainSceneUI", "fields": {
    "HeroList": ["Heroes/hero_0", "Heroes/hero_1", "Heroes/hero_2"],
    "SceneThemes": ["Themes/Day", "Themes/Night"],
    "RenderingControllers": ["C/1", "C/2", "C/3", "C/4", "C/5", "C/6", "C/7", "C/8", "C/9"],
    "CutScene": "Pose"}}],
  "children": [
    {"name": "Heroes", "children": [{"name": "hero_0", "position": [-2, 0, 0]}, {"name": "hero_1", "position": [0, 0, 0]},
                                    {"name": "hero_2", "position": [2, 0, 0]}]},
    {"name": "Themes", "children": [{"name": "Day", "active": false}, {"name": "Night", "active": false}]},
    {"name": "C", "children": [{"name": "1", "active": false}, {"name": "2", "active": false}, {"name": "3", "active": false},
                               {"name": "4", "active": false}, {"name": "5", "active": false}, {"name": "6", "active": false},
                               {"name": "7", "active": false}, {"name": "8", "active": false}, {"name": "9", "active": false}]},
    {"name": "Pose", "position": [0, 12, -14]}]})";

class MainCity : public ::testing::Test {
protected:
  // The services must be set before a city is instantiated, because it already reads the stored
  // theme and registers its root while being created. The camera's position is also what the slot
  // directions and the tap positions are worked out from.
  void SetUp() override {
    MainSceneUI::SetServices(fake);
    SceneObject& camera = SceneObject::Create("camera_main");
    camera.SetTag("MainCamera");
    camera.AddComponent<zarn::engine::Camera>();
    camera.GetTransform().SetPosition({0, 2, -10});
  }
  // The services are held statically, so they are cleared here to keep this test's fake from
  // reaching the next one. The engine member is destroyed only after this.
  void TearDown() override { MainSceneUI::SetServices(nullptr); }

  // Creation already applies the theme, so whatever it should see must be set on the fake before
  // this call. It also fills in object, through which the tests look up children.
  MainSceneUI& Make() {
    const auto city = zarn::engine::Template::Parse(kCity, "city");
    object = zarn::engine::SceneManager::Instantiate(city, nullptr);
    return *object->GetComponent<MainSceneUI>();
  }
  // The path must exist in the template, since the found child is used without a check.
  bool Active(const char* path) const { return object->FindChild(path)->ActiveSelf(); }
  // Seconds of frames of 0.25 s (exact in binary, so the waits end on time).
  void Seconds(double s) {
    // Adding 0.5 rounds to the nearest frame count: 11.75 s gives 47.5, cut to 47 frames, and 0.25
    // s gives 1.5, cut to 1.
    for (int i = 0; i < static_cast<int>(s * 4 + 0.5); ++i) engine.Frame(0.25);
  }
  // The order of the ids is the order of the slots. The formation is replaced, but heroes from an
  // earlier call stay in the map, and any change to a single hero must come after this call or it
  // is overwritten.
  void Heroes(std::initializer_list<int> ids) {
    fake->formation = ids;
    for (const int id : ids) fake->heroes[id] = {1, "model_" + std::to_string(id) + "_skin1", 1.0f};
  }

  // Declared first, so it is built before the fake and destroyed after it.
  zarn::engine::Engine engine;
  std::shared_ptr<FakeCity> fake = std::make_shared<FakeCity>();
  SceneObject* object = nullptr;
};

// ---------------------------------------------------------------- themes

TEST_F(MainCity, ThemesChooseTheirEnvironmentAndControllerAndAutoFollowsTheServerHour) {
  // A fixed theme ignores the hour, so Normal_Day at 22 is still day. Auto is tried on both sides
  // of each limit: 5 is night and 6 is day, 17 is day and 18 is night.
  struct Case {
    MainSceneThemeTypes theme;
    int hour;
    bool day;
  } cases[] = {
      {MainSceneThemeTypes::Normal_Day, 22, true},  {MainSceneThemeTypes::Normal_Night, 12, false},
      {MainSceneThemeTypes::Auto, 6, true},         {MainSceneThemeTypes::Auto, 17, true},
      {MainSceneThemeTypes::Auto, 18, false},       {MainSceneThemeTypes::Auto, 5, false},
      {MainSceneThemeTypes::Auto, 0, false},
  };
  MainSceneUI& city = Make();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "theme " << static_cast<int>(c.theme) << " at hour " << c.hour);
    // Choosing one controller does not switch the others off, so without this the one left on by
    // an earlier case would still be active and the checks below would fail.
    for (const char* controller : {"C/1", "C/2"}) object->FindChild(controller)->SetActive(false);
    fake->hour = c.hour;
    city.SetMainSceneTheme(c.theme);
    // The property keeps the theme as it was asked for: Auto stays Auto and is not replaced by the
    // day or night it led to.
    EXPECT_EQ(city.MainSceneThemeType, c.theme);
    EXPECT_EQ(Active("Themes/Day"), c.day);
    EXPECT_EQ(Active("Themes/Night"), !c.day);
    EXPECT_EQ(city.Environment.Get(), object->FindChild(c.day ? "Themes/Day" : "Themes/Night"));
    EXPECT_EQ(city.SceneRenderType,
              c.day ? SceneRenderingControllerTypes::NormalDay : SceneRenderingControllerTypes::NormalNight);
    EXPECT_EQ(Active("C/1"), c.day);
    EXPECT_EQ(Active("C/2"), !c.day);
    EXPECT_TRUE(fake->rendering);
  }
}

TEST_F(MainCity, AValueThatIsNoThemeBringsTheCurrentLookBack) {
  fake->storedTheme = 2;
  MainSceneUI& city = Make();
  // Creation has already switched this controller on. Turning it off makes the check below prove
  // that the call with the invalid value applied the night look again.
  object->FindChild("C/2")->SetActive(false);
  city.SetMainSceneTheme(static_cast<MainSceneThemeTypes>(7));
  EXPECT_TRUE(Active("Themes/Night"));
  EXPECT_FALSE(Active("Themes/Day"));
  EXPECT_TRUE(Active("C/2"));
  EXPECT_EQ(city.SceneRenderType, SceneRenderingControllerTypes::NormalNight);
}

TEST_F(MainCity, RenderingControllersByTypeWithEntryTwoForHeroInfoAndEveryValueOutsideTheRange) {
  using T = SceneRenderingControllerTypes;
  // Types count from 1 and the list from 0, so a type t from 1 to 9 uses index t - 1. The values
  // 0, 10 and -1 lie just outside that range and all end at C/3, the HeroInfo entry.
  struct Case {
    T type;
    const char* entry;
  } cases[] = {{T::NormalDay, "C/1"},     {T::NormalNight, "C/2"},  {T::HeroInfo, "C/3"},     {T::Drunby, "C/4"},
               {T::BossChallenge, "C/5"}, {T::AllianceBoss, "C/6"}, {T::DrawCard, "C/7"},     {T::WorldBoss, "C/8"},
               {T::Team5pBoss, "C/9"},    {static_cast<T>(0), "C/3"}, {static_cast<T>(10), "C/3"}, {static_cast<T>(-1), "C/3"}};
  MainSceneUI& city = Make();
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    // The entry and the rendering flag are both reset, so the checks show the effect of this call
    // and not of an earlier one. C/3 in particular comes up four times.
    object->FindChild(c.entry)->SetActive(false);
    fake->rendering = false;
    SceneObject* controller = city.SetSceneRenderingController(c.type);
    EXPECT_EQ(controller, object->FindChild(c.entry));
    EXPECT_TRUE(Active(c.entry));
    EXPECT_TRUE(fake->rendering);
  }
  // Others are not switched off.
  EXPECT_TRUE(Active("C/1"));
  // A controller the scene does not have: none, and the rendering still on.
  city.RenderingControllers.resize(3);
  fake->rendering = false;
  EXPECT_EQ(city.SetSceneRenderingController(T::Drunby), nullptr);
  EXPECT_TRUE(fake->rendering);
}

TEST_F(MainCity, WhenCreatedItTakesTheStoredThemeRegistersAndShowsTheHeader) {
  fake->storedTheme = 3;  // Auto
  // Hour 20 is past the night limit of 18, so Auto must give the night theme during creation.
  fake->hour = 20;
  Heroes({11, 12});
  MainSceneUI& city = Make();
  EXPECT_EQ(fake->root, object);
  EXPECT_EQ(MainSceneUI::Current(), &city);
  EXPECT_EQ(city.MainSceneThemeType, MainSceneThemeTypes::Auto);
  EXPECT_TRUE(Active("Themes/Night"));
  EXPECT_TRUE(Active("Heroes"));
  EXPECT_TRUE(fake->rendering);
  EXPECT_TRUE(city.IsAwake);
  EXPECT_THAT(city.FormationHeroes(), ElementsAre(11, 12));
  EXPECT_EQ(fake->headers, 1);
  // Heroes appear only when the scripts ask.
  EXPECT_EQ(city.PooledModelCount(), 0u);

  SceneObject::Destroy(object);
  // The frame lets the destruction run its course before the checks that the root and the current
  // city have been given up.
  engine.Frame(0.02);
  EXPECT_EQ(fake->root, nullptr);
  EXPECT_EQ(MainSceneUI::Current(), nullptr);
}

TEST_F(MainCity, AnInactiveCityIsNotAwakeUntilItIsCreated) {
  auto city = zarn::engine::Template::Parse(kCity, "city");
  object = zarn::engine::SceneManager::Instantiate(city, nullptr);
  object->SetActive(false);
  // Created below an inactive parent, this second city does not wake although its own flag was
  // never switched off. Activating the parent is enough to wake it.
  SceneObject& hidden = *zarn::engine::SceneManager::Instantiate(city, object);
  EXPECT_FALSE(hidden.GetComponent<MainSceneUI>()->IsAwake);
  object->SetActive(true);
  EXPECT_TRUE(hidden.GetComponent<MainSceneUI>()->IsAwake);
}

TEST_F(MainCity, WithoutAStoredThemeTheCityKeepsTheDay) {
  MainSceneUI& city = Make();
  EXPECT_EQ(city.MainSceneThemeType, MainSceneThemeTypes::Normal_Day);
  EXPECT_TRUE(Active("Themes/Day"));
}

TEST_F(MainCity, TheEnvironmentAndTheHeroesGoBehindFullScreenPanels) {
  MainSceneUI& city = Make();
  city.SetEnvironmentState(false);
  EXPECT_FALSE(Active("Themes/Day"));
  EXPECT_FALSE(Active("Heroes"));
  EXPECT_FALSE(fake->rendering);
  city.SetEnvironmentState(true);
  EXPECT_TRUE(Active("Themes/Day"));
  EXPECT_TRUE(Active("Heroes"));
  EXPECT_TRUE(fake->rendering);
}

TEST_F(MainCity, ResetChoosesTheThemeAgainOnlyWhenAskedTo) {
  fake->storedTheme = 3;
  fake->hour = 10;
  MainSceneUI& city = Make();
  // The city was created at 10 and took the day. Hour 19 would give night, so a theme that stays
  // on day shows that the hour was not looked at again.
  fake->hour = 19;  // night now
  city.ResetSceneRenderingController();
  EXPECT_TRUE(Active("Themes/Day"));  // not chosen again
  city.IsNeedRefreshTheme = true;
  city.ResetSceneRenderingController();
  // The request is used up by one reset, so a later reset leaves the theme alone until the flag is
  // set again.
  EXPECT_FALSE(city.IsNeedRefreshTheme);
  EXPECT_TRUE(Active("Themes/Night"));
  EXPECT_EQ(city.SceneRenderType, SceneRenderingControllerTypes::NormalNight);
}

TEST_F(MainCity, ResetCameraUsesTheCutScenePoseAtFieldOfView32) {
  MainSceneUI& city = Make();
  city.ResetCamera();
  EXPECT_EQ(fake->cameraPose, &object->FindChild("Pose")->GetTransform());
  EXPECT_EQ(fake->fieldOfView, 32.0f);
}

// ---------------------------------------------------------------- heroes

TEST_F(MainCity, TheFormationStandsOnTheSlotsNamedByHeroId) {
  Heroes({11, 12});
  // This has to follow Heroes(), which gives each hero a scale of 1.
  fake->heroes[12].scalingSize = 1.5f;
  MainSceneUI& city = Make();
  city.CheckHeroData();
  ASSERT_EQ(city.Heros.size(), 2u);
  SceneObject* first = object->FindChild("Heroes/hero_0/11");
  SceneObject* second = object->FindChild("Heroes/hero_1/12");
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(first->CompareTag("Player"));
  EXPECT_EQ(first->GetComponent<MainSceneActorEvent>()->mainSceneUI.Get(), &city);
  EXPECT_EQ(second->GetTransform().LocalScale().x, 1.5f);
  EXPECT_EQ(object->FindChild("Heroes/hero_2")->Children().size(), 0u);
  EXPECT_THAT(fake->made, ElementsAre("model_11_skin1", "model_12_skin1"));
  // Every slot turns in the ground plane to face the camera at (0, 2, -10).
  for (const auto& [slot, x] : {std::pair{"Heroes/hero_0", -2.0f}, {"Heroes/hero_2", 2.0f}}) {
    const Vector3 forward = object->FindChild(slot)->GetTransform().Forward();
    // Direction from the slot to the camera with the height dropped: for x = -2 it is (2, 0, -10)
    // before normalizing. The dot product of two unit vectors is 1 only when they point the same
    // way. Slot hero_2 holds no hero here, so empty slots must turn as well.
    const Vector3 toward = Vector3(-x, 0, -10).Normalized();
    EXPECT_NEAR(forward.y, 0.0f, 1e-5f) << slot;
    EXPECT_NEAR(Vector3::Dot(forward, toward), 1.0f, 1e-5f) << slot;
  }
}

TEST_F(MainCity, ASkinChangeRebuildsTheModelAndReleasesTheOldBundle) {
  Heroes({11, 12});
  MainSceneUI& city = Make();
  city.CheckHeroData();
  SceneObject* kept = city.PooledModel(12);
  // The first value and the model path change together, as they would with a new skin. Hero 12 is
  // left as it was and must keep its model.
  fake->heroes[11] = {2, "model_11_skin2", 1.0f};
  city.CheckHeroData();
  // The old model may stay a child of the slot until the frame has run, and the count of one child
  // below would then be wrong.
  engine.Frame(0.02);
  EXPECT_THAT(fake->released, ElementsAre("model_11_skin1"));
  // A third entry and no fourth: only hero 11 was built again.
  EXPECT_THAT(fake->made, ElementsAre("model_11_skin1", "model_12_skin1", "model_11_skin2"));
  EXPECT_EQ(city.PooledModel(12), kept);
  ASSERT_EQ(object->FindChild("Heroes/hero_0")->Children().size(), 1u);
  EXPECT_EQ(object->FindChild("Heroes/hero_0")->Children().front(), city.PooledModel(11));
}

TEST_F(MainCity, HeroesThatLeaveTheFormationOrItsPlaceAreDestroyedAndReleased) {
  Heroes({11, 12, 13});
  MainSceneUI& city = Make();
  city.CheckHeroData();
  fake->formation = {12};  // 12 moves to slot 0, 11 and 13 leave
  fake->heroes.erase(13);  // no longer the player's hero: still released
  city.CheckHeroData();
  engine.Frame(0.02);
  // Compared as a set because the order of release does not matter. Hero 12 is in it too: changing
  // its slot destroys the old model and builds a new one, which is the one left in the pool.
  EXPECT_THAT(std::set<std::string>(fake->released.begin(), fake->released.end()),
              testing::UnorderedElementsAre("model_11_skin1", "model_12_skin1", "model_13_skin1"));
  EXPECT_EQ(city.PooledModelCount(), 1u);
  EXPECT_NE(object->FindChild("Heroes/hero_0/12"), nullptr);
  EXPECT_EQ(object->FindChild("Heroes/hero_1")->Children().size(), 0u);
  EXPECT_EQ(object->FindChild("Heroes/hero_2")->Children().size(), 0u);
}

// The wait is the base interval minus the formation size plus 5, so three heroes give 10 - 3 + 5 =
// 12 s, and a round of three takes 36 s.
TEST_F(MainCity, ThreeHeroesRelaxOnceEvery12SecondsEachOnceIn36) {
  Heroes({11, 12, 13});
  MainSceneUI& city = Make();
  city.CheckHeroData();
  // The recorded model name is already "11", so the model has been renamed from its path by the
  // time the relax object is prepared with it.
  EXPECT_EQ(fake->preparedWith["relax_11"], "11");
  EXPECT_TRUE(city.IsRelaxPlaying());
  Seconds(11.75);
  EXPECT_TRUE(fake->played.empty());
  for (int round = 0; round < 3; ++round) {
    std::set<std::string> inRound;
    for (int i = 0; i < 3; ++i) {
      // The first turn only needs the quarter second left over from the 11.75 s above; the later
      // ones wait the full 12 s.
      Seconds(i == 0 && round == 0 ? 0.25 : 12.0);
      // The total must grow by exactly one per turn, for example 1 * 3 + 2 + 1 = 6 at the last
      // turn of the second round. It also ensures that played is not empty before back() is read.
      ASSERT_EQ(fake->played.size(), static_cast<std::size_t>(round * 3 + i + 1)) << "round " << round << " turn " << i;
      inRound.insert(fake->played.back());
    }
    // The order within a round is left open. Three turns that give three different names mean that
    // no hero came twice.
    EXPECT_EQ(inRound, (std::set<std::string>{"relax_11", "relax_12", "relax_13"})) << "round " << round;
  }
}

TEST_F(MainCity, TheRelaxIntervalShrinksWithTheFormation) {
  // The formation has more heroes than the city has slots, so 14 and 15 get no place, and with 13
  // gone only 11 and 12 are shown.
  Heroes({11, 12, 13, 14, 15});
  fake->heroes.erase(13);  // cannot be shown: the others still relax
  MainSceneUI& city = Make();
  city.CheckHeroData();
  EXPECT_EQ(city.LoadedRelaxCount(), 2u);  // three slots, one hero missing
  // The wait goes by the size of the formation, 5, and not by the two heroes that are loaded,
  // which would give 10 - 2 + 5 = 13 s.
  Seconds(9.75);  // 10 − 5 + 5 = 10 s
  EXPECT_TRUE(fake->played.empty());
  Seconds(0.25);
  EXPECT_EQ(fake->played.size(), 1u);
}

TEST_F(MainCity, ARelaxSkillThatCannotBeMadeLeavesTheOthersRelaxing) {
  Heroes({11, 12});
  fake->deferRelax = true;
  MainSceneUI& city = Make();
  city.CheckHeroData();
  // A null answer still counts as an answer. If it did not, the rotation would go on waiting for
  // hero 11 and never start for hero 12.
  fake->pendingRelax[0].second(nullptr);
  fake->pendingRelax[1].second(&SceneObject::Create("relax_12"));
  EXPECT_EQ(city.LoadedRelaxCount(), 1u);
  ASSERT_TRUE(city.IsRelaxPlaying());
  // 13 s: the hero whose relax object failed still counts in the formation of two.
  Seconds(10 - 2 + 5);
  EXPECT_THAT(fake->played, ElementsAre("relax_12"));
  // None at all: no rotation.
  fake->pendingRelax.clear();
  city.RefreshHeroList();
  for (auto& [cid, arrived] : fake->pendingRelax) arrived(nullptr);
  EXPECT_FALSE(city.IsRelaxPlaying());
}

TEST_F(MainCity, RelaxSkillsArrivingAfterARefreshGoBackToThePool) {
  Heroes({11, 12});
  fake->deferRelax = true;
  MainSceneUI& city = Make();
  city.RefreshHeroList();
  auto early = std::move(fake->pendingRelax);
  // A moved-from vector is valid but its content is unspecified, so it is cleared before the next
  // refresh adds to it.
  fake->pendingRelax.clear();
  city.RefreshHeroList();
  // These answer the first refresh after the second has begun. They must neither count as loaded
  // nor start the rotation, and they are handed back so that they are not lost.
  for (auto& [cid, arrived] : early) arrived(&SceneObject::Create("stale_" + std::to_string(cid)));
  EXPECT_THAT(fake->pooled, ElementsAre("stale_11", "stale_12"));
  EXPECT_EQ(city.LoadedRelaxCount(), 0u);
  EXPECT_FALSE(city.IsRelaxPlaying());
  // The rotation starts only once every request of the current refresh has been answered.
  fake->pendingRelax[0].second(&SceneObject::Create("relax_11"));
  EXPECT_FALSE(city.IsRelaxPlaying()) << "one of two relax skills loaded";
  fake->pendingRelax[1].second(&SceneObject::Create("relax_12"));
  EXPECT_EQ(city.LoadedRelaxCount(), 2u);
  EXPECT_TRUE(city.IsRelaxPlaying());
  // A refresh stops the rotation and hands the loaded skills back.
  fake->pooled.clear();
  fake->pendingRelax.clear();
  city.RefreshHeroList();
  EXPECT_FALSE(city.IsRelaxPlaying());
  EXPECT_THAT(fake->pooled, ElementsAre("relax_11", "relax_12"));
}

// ---------------------------------------------------------------- touch

TEST_F(MainCity, ATapOnAHeroOpensItsInformationAndOnlyWhenDownAndUpMeetTheSameHero) {
  Heroes({11, 12});
  MainSceneUI& city = Make();
  city.CheckHeroData();
  const auto* camera = SceneObject::Find("camera_main")->GetComponent<zarn::engine::Camera>();
  // Gives the screen point at which the camera sees the hero's model. It needs CheckHeroData() to
  // have run, as the model is taken from the pool.
  const auto screen = [&](int cid) {
    const Vector3 p = camera->WorldToScreenPoint(city.PooledModel(cid)->GetTransform().Position());
    return Vector2(p.x, p.y);
  };
  struct Case {
    const char* what;
    Vector2 down, up;
    bool overUI;
    std::vector<int> opened;
  } cases[] = {
      {"tap on 11", screen(11), screen(11), false, {11}},
      {"down on 11, up on 12", screen(11), screen(12), false, {}},
      {"down on nothing", Vector2(5, 5), screen(12), false, {}},
      {"over the UI", screen(12), screen(12), true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake->heroInfo.clear();
    // Works only while overUI is false, since a lift over the UI would leave a remembered hero in
    // place.
    city.OnFingerUp(Vector2(5, 5));  // nothing remembered from the case before
    fake->overUI = c.overUI;
    city.OnFingerDown(c.down);
    city.OnFingerUp(c.up);
    EXPECT_EQ(fake->heroInfo, c.opened);
    // Reset here so that the clearing lift at the start of the next case is not ignored.
    fake->overUI = false;
  }
  // A lift over the UI is ignored, and the hero stays remembered.
  fake->heroInfo.clear();
  city.OnFingerDown(screen(12));
  fake->overUI = true;
  city.OnFingerUp(screen(12));
  EXPECT_TRUE(fake->heroInfo.empty());
  fake->overUI = false;
  // No new press comes before this lift, so hero 12 can only open because it was still remembered.
  city.OnFingerUp(screen(12));
  EXPECT_EQ(fake->heroInfo, std::vector<int>{12});
  // An inactive city takes no touches.
  city.OnFingerDown(screen(12));
  city.SetActive(false);
  fake->heroInfo.clear();
  city.OnFingerUp(screen(12));
  EXPECT_TRUE(fake->heroInfo.empty());
}

// ---------------------------------------------------------------- scripts

TEST_F(MainCity, TheScriptsDriveTheCityThroughItsBoundOperationsAndFields) {
  Heroes({11});
  MainSceneUI& city = Make();
  zarn::script::State state;
  // All the bindings must be in place before the script runs, because it looks up the enums, the
  // UIManager and the city's members by name.
  RegisterShellBindings(state.L());
  RegisterUiBindings(state.L());
  RegisterMainCityBindings(state.L());
  // A failed assert makes Run return false and ends the test here. Script lists count from 1, so
  // HeroList[1] is hero_0. The city is reached through UIManager.MainSceneUI, not handed in, and
  // is switched off last, after the calls that need it active.
  ASSERT_TRUE(state.Run(R"(
    local UI = ZarnGameUI
    local themes = {Normal_Day = 1, Normal_Night = 2, Auto = 3}
    for name, value in pairs(themes) do assert(UI.MainSceneThemeTypes[name] == value, name) end
    local controllers = {NormalDay = 1, NormalNight = 2, HeroInfo = 3, Drunby = 4, BossChallenge = 5, AllianceBoss = 6,
                         DrawCard = 7, WorldBoss = 8, Team5pBoss = 9}
    for name, value in pairs(controllers) do assert(UI.SceneRenderingControllerTypes[name] == value, name) end
    local city = UI.UIManager.MainSceneUI
    assert(city.IsAwake)
    assert(city:SetSceneRenderingController(UI.SceneRenderingControllerTypes.HeroInfo).name == "3")
    assert(city:SetSceneRenderingController(0).name == "3")
    city:SetMainSceneTheme(UI.MainSceneThemeTypes.Normal_Night)
    assert(city.MainSceneThemeType == 2 and city.SceneRenderType == UI.SceneRenderingControllerTypes.NormalNight)
    assert(city.Environment.name == "Night")
    assert(#city.HeroList == 3 and city.HeroList[1].name == "hero_0" and city.CutScene.name == "Pose")
    assert(#city.SceneThemes == 2 and #city.RenderingControllers == 9)
    city:CheckHeroData()
    assert(#city.Heros == 1 and city.Heros[1].name == "11")
    city.IsNeedRefreshTheme = true
    city:ShowHeroInfo(42, 1)
    city:SetActive(false)
  )", "city"));
  // Checked from the C++ side to show that the script's write reached the controller's own field.
  // Hero 42 is not in the formation, so ShowHeroInfo passes on the id it is given.
  EXPECT_TRUE(city.IsNeedRefreshTheme);
  EXPECT_THAT(fake->heroInfo, ElementsAre(42));
  EXPECT_FALSE(object->ActiveSelf());
}

}  // namespace
