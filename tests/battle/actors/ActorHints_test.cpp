/*
 * Checks how an actor marks the targets it has locked when it casts, and how long the line to a
 * target lasts and where it ends. SetUp hooks the fake avatar source so that each copy made for an
 * ant line gets a controller and a drawer. Cast then hands a caster its skill and targets and
 * triggers the notice, and the URLs the avatar source was asked for show which markers appeared.
 * The line tests call ShowAntLine directly, advance the engine by frames and read the controller
 * found under the caster.
 */
#include "ActorFixture.h"

#include "battle/actors/LineRenderController.h"
#include "battle/skills/Skill.h"
#include "platform/engine/LineDrawer.h"
#include "platform/engine/Transform.h"
#include "records/StaticConfigManager.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace actors_test {
namespace {

using records_test::Json;
using namespace ZarnNotification;

// Actors with avatars (and so body-part locators), skills of each release
// type, and ant-line templates that carry their controller and a line.
class ActorHintsTest : public ActorTest {
protected:
  void SetUp() override {
    ActorTest::SetUp();
    avatars->decorate = [this](const std::string& url, SceneObject& copy) {
      if (url == look.TemplateURL) {
        // The foot must exist before the locator collects, as a collection can only find parts
        // that are already children.
        SceneObject::Create("foot_2", &copy);
        copy.GetComponent<ComponentLocator>()->CollectBodyPartsLocator(copy.GetTransform());
      }
      if (url.find("ant_line") == std::string::npos) return;
      copy.AddComponent<LineRenderController>();
      SceneObject::Create("line", &copy).AddComponent<zarn::engine::LineDrawer>();
    };
    records_test::LoadTables({{"hero_character", Json::array({Json{{"id", 10}, {"heroType", 2}}})},
                              {"skill_base", Json::array({Json{{"id", 1}, {"releaseType", 2}, {"targetSide", 1}, {"hitPoints", records_test::Floats({0.4})}},
                                                          Json{{"id", 2}, {"releaseType", 1}, {"targetSide", 1}},
                                                          Json{{"id", 3}, {"releaseType", 3}, {"targetSide", 2}, {"hitPoints", records_test::Floats({2.5})}},
                                                          Json{{"id", 4}, {"releaseType", 4}, {"actionDuration", 3}}})},
                              {"skill_effect", Json::array()},
                              {"buff_base", Json::array()}});
    Cache().InitConfigData();
  }
  Actor* WithAvatar(BattleSide side, float x, float z, const std::string& tag, int character = 10) {
    Actor* a = Make(side, x, z, character, tag);
    a->InstantiateAvatar(1, true, nullptr, false);
    return a;
  }
  void Cast(Actor& caster, int skillId, const ActorList& targets) {
    auto skill = InstanceDataObject::Create<Skill>(skillId);
    skill->Item = Cache().GetSkillItemByItemID(skillId);
    caster.CurrentSkill = skill;
    caster.SetLockedTargets(targets);
    // Cleared after everything else is ready, so the list holds the notice's requests and not
    // those of avatars or earlier cases.
    avatars->urls.clear();
    caster.NoticeLockedTargets();
  }
  std::vector<std::string> Hints() const {
    std::vector<std::string> hints;
    // Keeps what follows the last slash. Without a slash, rfind gives npos, and npos + 1 wraps to
    // 0, so the whole URL is kept.
    for (const std::string& url : avatars->urls) hints.push_back(url.substr(url.rfind('/') + 1));
    return hints;
  }
  static LineRenderController* LineOf(const Actor& caster) {
    // With several lines under the caster the first one wins, so a test that draws repeatedly has
    // to destroy each line before the next.
    auto lines = caster.Object().GetComponentsInChildren<LineRenderController>(true);
    return lines.empty() ? nullptr : lines.front();
  }
};

// The lists are compared in order: one cast hint, then a line and a circle for each marked target,
// so the hero's skill 1 on two targets gives 1 + 2 x 2 = 5 entries. Skill 1 has targetSide 1 and
// marks in red, skill 3 has 2 and marks in green.
TEST_F(ActorHintsTest, EachKindOfCasterMarksItsTargetsItsOwnWay) {
  Actor* hero = WithAvatar(BattleSide::Player, 0, 0, "Player");
  Actor* a = WithAvatar(BattleSide::Enemy, 0, 5, "Enemy");
  Actor* b = WithAvatar(BattleSide::Enemy, 2, 5, "Enemy");
  Actor* boss = WithAvatar(BattleSide::Enemy, 0, 9, "Boss");
  Actor* soul = WithAvatar(BattleSide::Player, 0, -3, "Player", 0);  // no character: the team soul
  battle->soul = soul;
  const struct {
    Actor* caster;
    int skill;
    ActorList targets;
    std::vector<std::string> hints;
  } cases[] = {
      {hero, 1, {a, b}, {"cast_skill_hint_red", "ant_line_red", "ant_circle_red", "ant_line_red", "ant_circle_red"}},
      {hero, 3, {hero, soul}, {"cast_skill_hint_green", "ant_line_green", "ant_circle_green"}},  // not to itself
      {hero, 2, {a}, {}},                                                                        // job skill
      {a, 1, {hero}, {}},                                                                        // neither boss nor player
      {boss, 4, {hero, soul, a}, {"lock_target_circle"}},  // not the team soul, not its own side
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.skill);
    Cast(*c.caster, c.skill, c.targets);
    EXPECT_EQ(Hints(), c.hints);
  }
}

TEST_F(ActorHintsTest, AnAntLineStaysAtLeastOneSecondAndGoesWithItsCircleWhenTheSkillStops) {
  Actor* hero = WithAvatar(BattleSide::Player, 0, 0, "Player");
  Actor* target = WithAvatar(BattleSide::Enemy, 0, 5, "Enemy");
  const struct {
    float duration, expected;
    bool stopped;
  } cases[] = {{0.4f, 1.0f, false}, {2.5f, 2.5f, false}, {2.5f, 2.5f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.duration);
    avatars->stored.clear();
    hero->ShowAntLine(*target, c.duration);
    LineRenderController* line = LineOf(*hero);
    ASSERT_NE(line, nullptr);
    EXPECT_FLOAT_EQ(line->Duration(), c.expected);
    SceneObject* circle = line->AntCircle();
    ASSERT_NE(circle, nullptr);
    if (c.stopped) {
      ZarnEventArgs other, own;
      other.Data().Add(ArgKeys::actorId, target->ActorId);
      own.Data().Add(ArgKeys::actorId, hero->ActorId);
      // The event carries another actor's id, so the line has to ignore it.
      NotificationCenter::GetInstance().PostNotification(Events::STOP_SKILL_ATTACK, nullptr, &other);
      EXPECT_TRUE(line->IsLaunching());
      NotificationCenter::GetInstance().PostNotification(Events::STOP_SKILL_ATTACK, nullptr, &own);
      // A second stop finds the line already ended and must not hand the copies back again.
      NotificationCenter::GetInstance().PostNotification(Events::STOP_SKILL_ATTACK, nullptr, &own);
    } else {
      // For 1 s this runs 48 frames, 0.96 s, with the line still up; the five frames after it
      // reach 1.06 s, past the end.
      for (float t = 0; t < c.expected - 0.05f; t += 0.02f) engine->Frame(0.02);
      EXPECT_TRUE(line->IsLaunching());
      for (int i = 0; i < 5; ++i) engine->Frame(0.02);
    }
    EXPECT_FALSE(line->IsLaunching());
    EXPECT_EQ(avatars->stored, (std::vector<SceneObject*>{circle, &line->Object()})) << "each once";
    // The stored copies stay under the fixture's parent; take them away for the next case.
    SceneObject::Destroy(&line->Object());
    // The frame lets the destruction take effect, so LineOf cannot find the old line.
    engine->Frame(0.02);
  }
}

TEST_F(ActorHintsTest, TheLineStopsOneUnitShortOfTheTargetEvenBehindTheCaster) {
  Actor* hero = WithAvatar(BattleSide::Player, 0, 0, "Player");
  // The end is the target's z less 1, not clamped at the caster: 5 gives 4, and 0.5 gives -0.5,
  // behind a caster at 0.
  for (const auto& [z, end] : {std::pair{5.0f, 4.0f}, std::pair{0.5f, -0.5f}}) {
    Actor* target = Make(BattleSide::Enemy, 0, z);
    hero->ShowAntLine(*target, 3);
    LineRenderController* line = LineOf(*hero);
    ASSERT_NE(line, nullptr);
    engine->Frame(0.02);
    const auto& points = line->Object().GetComponentsInChildren<zarn::engine::LineDrawer>(true).front()->Positions();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(points[1].z, end, 1e-4f);
    EXPECT_NEAR(points[1].x, 0, 1e-4f);
    SceneObject::Destroy(&line->Object());
    engine->Frame(0.02);
  }
}

}  // namespace
}  // namespace actors_test
