// The running client's main city with the sample player's formation, booted
// offline from "Startup": the three heroes stand on their slots and take
// their relax turns, a tap on one opens its information with the turning
// model playing the hero's show, and a hero gained meanwhile has its recruit
// show when the city shows again, staged by the sample scripts' panels.
#include "SceneFlowFixture.h"

#include "battle/actors/SkillBehaviour.h"
#include "net/data/InstanceDataManager.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Transform.h"
#include "platform/io/JsonNode.h"
#include "ui/city/MainSceneUI.h"
#include "ui/showcase/HeroDrunbySceneUI.h"
#include "ui/showcase/SpinHero.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace zarn::test {
namespace {

using engine::SceneObject;

class MainCityShowcaseTest : public SceneFlowFixture {
protected:
  // The game time of the first trace line that holds `text`, if any.
  std::optional<double> TimeOf(std::string_view text) const {
    for (const std::string& line : trace) {
      if (line.find(text) != std::string::npos) return std::stod(line.substr(0, 7));
    }
    return std::nullopt;
  }
  long Count(std::string_view text) const {
    return std::count_if(trace.begin(), trace.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
  }
  static bool Showing(const char* panel) {
    SceneObject* object = ZarnGameUI::UIManager::Registered(panel);
    return object && object->ActiveSelf();
  }
  bool RunFor(double seconds) {
    const double end = engine::Time::TimeSinceStartup() + seconds;
    return RunUntil([end] { return engine::Time::TimeSinceStartup() >= end; }, static_cast<int>(seconds * 60) + 10);
  }
};

TEST_F(MainCityShowcaseTest, TheFormationRelaxesATapShowsTheHeroAndANewHeroHasItsRecruitShow) {
  StartClient();
  ASSERT_TRUE(ReachMainScene());
  ZarnGameUI::MainSceneUI* city = ZarnGameUI::MainSceneUI::Current();
  ASSERT_NE(city, nullptr);
  EXPECT_EQ(city->FormationHeroes(), (std::vector<int>{104, 105, 106}));
  for (int cid : {104, 105, 106}) {
    SceneObject* model = city->PooledModel(cid);
    ASSERT_NE(model, nullptr) << cid;
    EXPECT_TRUE(model->ActiveInHierarchy()) << cid;
    EXPECT_EQ(model->Name(), std::to_string(cid));
    EXPECT_TRUE(model->CompareTag("Player"));
  }
  EXPECT_EQ(city->PooledModel(104)->Parent()->Name(), "hero_0");
  EXPECT_EQ(city->PooledModel(106)->Parent()->Name(), "hero_2");

  // "relaxPlayInterval" 10 with three heroes: a turn every 12 s, each hero once in 36 s.
  const std::optional<double> in = TimeOf("main city: 3 relax skills in");
  ASSERT_TRUE(in);
  ASSERT_TRUE(RunFor(*in + 36.5 - engine::Time::TimeSinceStartup()));
  ASSERT_EQ(Count("main city: relax "), 3);
  std::vector<double> turns;
  for (const char* name : {"Warden_Relax", "Ranger_Relax", "Sage_Relax"}) {
    const auto at = TimeOf(std::string("main city: relax ") + name);
    ASSERT_TRUE(at) << name;
    turns.push_back(*at - *in);
  }
  std::sort(turns.begin(), turns.end());
  for (std::size_t i = 0; i < turns.size(); ++i) EXPECT_NEAR(turns[i], 12.0 * static_cast<double>(i + 1), 0.02) << i;

  // A tap on the warden, as the touch recogniser hands it on: its information
  // opens and the turning model plays the warden's show action.
  const auto* camera = ZarnDaemon::Daemon::MainCameraComponent.Get();
  ASSERT_NE(camera, nullptr);
  const engine::Vector3 chest = city->PooledModel(104)->GetTransform().Position() + engine::Vector3(0, 1, 0);
  const engine::Vector3 screen = camera->WorldToScreenPoint(chest);
  city->OnFingerDown({screen.x, screen.y});
  city->OnFingerUp({screen.x, screen.y});
  ASSERT_TRUE(RunUntil([] { return Showing("HeroInfoPanelNew"); }, 120));
  auto* spin = ZarnGameUI::UIManager::Registered("HeroInfoPanelNew")->FindChild("HeroModel")->GetComponent<ZarnGameUI::SpinHero>();
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->CurrHeroId, 104);
  ASSERT_TRUE(RunUntil([spin] { return spin->ShowAction() != nullptr; }, 120));
  EXPECT_EQ(spin->ShowActionPath(), "ZarnTemplates/Heroes/Actions/Warden_Show");
  EXPECT_TRUE(spin->Object().ActiveSelf());

  // A hero gained meanwhile (as a reply's "heros" tells it): back in the city
  // its recruit show plays on its panel and closes it at the end.
  ZarnGamePlay::InstanceDataManager::GetInstance().AddTempNewHero(io::JsonNode::FromJson(io::Json{{"cid", 107}}));
  ZarnGameUI::UIManager::BackUIPanel();
  ASSERT_TRUE(RunUntil([] { return Showing("HeroDrunbyPanel"); }, 120));
  auto* show = ZarnGameUI::UIManager::Registered("HeroDrunbyPanel")->FindChild("Show")->GetComponent<ZarnGameUI::HeroDrunbySceneUI>();
  ASSERT_NE(show, nullptr);
  ASSERT_TRUE(RunUntil([] { return !Showing("HeroDrunbyPanel"); }, 60 * 10));
  EXPECT_TRUE(ZarnGamePlay::InstanceDataManager::GetInstance().TempNewHeros.empty());

  // A new hero enters after WaitBirthTime + WaitEffectTime (1 s + 0.5 s) and
  // performs its recruit skill; the clip "Warden_Recruit" of 1.5 s and 0.2 s
  // later it leaves the stage.
  const auto staged = TimeOf("recruit show: hero 107 on the stage");
  const auto recruit = TimeOf("recruit show: hero 107 performs its recruit skill");
  const auto leaves = TimeOf("recruit show: hero 107 leaves the stage");
  ASSERT_TRUE(staged && recruit && leaves);
  EXPECT_NEAR(*recruit - *staged, 1.5, 0.02);
  EXPECT_NEAR(*leaves - *recruit, 1.7, 0.02);
  EXPECT_EQ(Count("recruit show: hero 107 on the stage"), 1) << "one show for the one new hero";
}

}  // namespace
}  // namespace zarn::test
