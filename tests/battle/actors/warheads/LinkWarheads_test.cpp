// The link warheads: the stretched beam with its (expedited) life and the
// skill stop, and the link passage's lines and effects; both return their
// hit mark on every end.
#include "WarheadFixture.h"

#include "battle/actors/warheads/WarHeadBaseOnLink.h"
#include "platform/engine/LineDrawer.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

#include <gtest/gtest.h>

namespace actors_test {
namespace {

using ZarnNotification::ArgKeys;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;

// The tests here share one attacker and one target. They read the game clock before and after
// stepping frames, so durations come out as multiples of the 0.02 s frame.
class LinkTest : public WarheadTest {
protected:
  // Steps single frames until the warhead has ended and returns the game time that took. It also
  // returns when the limit runs out, 500 frames or 10 s by default, so a caller that depends on
  // the end has to check it separately.
  float UntilEnded(WarHead& w, int limit = 500) {
    const double start = zarn::engine::Time::Now();
    for (int i = 0; i < limit && !w.IsEnded(); ++i) Frames(1);
    return static_cast<float>(zarn::engine::Time::Now() - start);
  }
  // Names the attacker and skill 1 by its configuration id, the id passed to GiveSkill. The
  // arguments live on this stack frame; the handlers have run by the time the post returns, which
  // is why tests check the result without stepping a frame.
  void StopSkill() {
    ZarnNotification::ZarnEventArgs args;
    args.Data().Add(ArgKeys::actorId, attacker->ActorId);
    args.Data().Add(ArgKeys::skillId, 1);
    NotificationCenter::GetInstance().PostNotification(Events::STOP_SKILL_ATTACK, nullptr, &args);
  }
};

TEST_F(LinkTest, ALinkStretchesToItsTargetForItsExpeditedLifeAndReturnsItsHitMark) {
  // Skill 1 leads to effect 10, and that effect to buff 100, so Offers(100) lists the actors the
  // skill's effect was sent to.
  Load(Json::array({Json{{"id", 1}, {"targetSide", 1}, {"isCanExpedite", 1}, {"commonEffect", records_test::IntRows({{10}})}}}),
       Json::array({Effect(10, 1, 100)}), Json::array({Json{{"id", 100}}}));
  skill = GiveSkill(*attacker, 1);
  skill->ExpediteSpeed = 2;
  Template<WarHeadBaseOnLink>("beam", DamageJudgeTypes::BaseOnLink, [](AttackBehaviour& b) { b.DestroyWarHeadTimePoint = 4; });
  auto& w = static_cast<WarHeadBaseOnLink&>(Launch("beam"));
  EXPECT_EQ(Offers(100), std::vector<int>{target->ActorId});  // once, at the launch
  ASSERT_NE(w.HitMark(), nullptr);
  EXPECT_EQ(w.HitMark()->Parent(), &target->Object());  // it follows the target
  // A 3-4-5 triangle from the origin: the length is sqrt(36 + 64) = 10 and the direction (6, 8) /
  // 10 = (0.6, 0.8). The length shows up as the z scale, while x and y stay at 1.
  target->GetTransform().SetPosition({6, 0, 8});
  Frames(1);
  EXPECT_FLOAT_EQ(w.Length(), 10);
  EXPECT_EQ(w.GetTransform().LocalScale(), Vector3(1, 1, 10));
  EXPECT_TRUE(Vector3::Approximately(w.GetTransform().Forward(), Vector3(0.6f, 0, 0.8f)));
  // One frame has already run since the launch, so its 0.02 s is added back. The tolerance is one
  // frame and a little rounding.
  EXPECT_NEAR(UntilEnded(w) + 0.02f, 2.0f, 0.021f);  // 4 s at expedite speed 2
  EXPECT_EQ(pool->Live(), 0u);
  EXPECT_TRUE(pool->ReturnsOf("boom").size() == 1u);  // the hit mark, no explosion at the end
}

// The life of 4 s is far longer than the last expected pulse at 1 s, so a pulse too many, at 1.5 s
// for a count of 3, would still be recorded.
TEST_F(LinkTest, ALinkOfACountLimitedSkillPulsesItsEffectCountOfTimesAtItsInterval) {
  Load(Json::array({Json{{"id", 1}, {"targetSide", 1}, {"specialArgs", records_test::FloatRows({{3}, {1}})},
                         {"commonEffect", records_test::IntRows({{10}})}}}),
       Json::array({Effect(10, 1, 100)}), Json::array({Json{{"id", 100}}}));
  for (const int count : {1, 3}) {
    SCOPED_TRACE(count);
    // The attacker's recorded offers outlive a round. Left in place, the first round's pulses
    // would be counted again and would shift the zero point of the second round's times.
    Effects(*attacker).offers.clear();
    skill = GiveSkill(*attacker, 1);
    ASSERT_TRUE(skill->Item->IsBulletCountLimit);
    skill->EffectCount = count;
    skill->EffectInterval = 0.5f;
    Template<WarHeadBaseOnLink>("beam", DamageJudgeTypes::BaseOnLink, [](AttackBehaviour& b) { b.DestroyWarHeadTimePoint = 4; });
    auto& w = static_cast<WarHeadBaseOnLink&>(Launch("beam"));
    UntilEnded(w);
    std::vector<float> times;
    // Times count from the first pulse, not from the launch. A count of 3 at an interval of 0.5 s
    // gives 0, 0.5 and 1.
    for (const Offer& o : Effects(*attacker).offers)
      if (o.buff == 100) times.push_back(o.time - Effects(*attacker).offers.front().time);
    // This has to stop the test on a mismatch, because the next loop indexes the times by the
    // count.
    ASSERT_EQ(times.size(), static_cast<std::size_t>(count)) << "one pulse per effect count, no more";
    for (int i = 0; i < count; ++i) EXPECT_NEAR(times[static_cast<std::size_t>(i)], 0.5f * static_cast<float>(i), 0.03f);
  }
}

TEST_F(LinkTest, TheSkillsStopEndsALinkButNotALinkPassageAndEveryEndReturnsTheHitMark) {
  // Both lives are 10 s, so after two frames neither warhead can end by its own clock.
  Template<WarHeadBaseOnLink>("beam", DamageJudgeTypes::BaseOnLink, [](AttackBehaviour& b) { b.DestroyWarHeadTimePoint = 10; });
  Template<WarHeadBaseOnLinkPassage>("passage", DamageJudgeTypes::WarHeadBaseOnLinkPassage,
                                     [](AttackBehaviour& b) { b.DestroyWarHeadTimePoint = 10; });
  WarHead& beam = Launch("beam");
  WarHead& passage = Launch("passage");
  Frames(2);
  StopSkill();
  EXPECT_TRUE(beam.IsEnded());
  EXPECT_FALSE(passage.IsEnded());
  // Clearing the battle's effects ends the passage and takes its hit mark too.
  NotificationCenter::GetInstance().PostNotification(Events::CLEAR_ALL_BATTLE_EFFECT, nullptr, nullptr);
  EXPECT_TRUE(passage.IsEnded());
  EXPECT_EQ(pool->Live(), 0u);
  EXPECT_EQ(pool->ReturnsOf("boom").size(), 2u);
}

TEST_F(LinkTest, ALinkPassageDrawsItsLinesFromTheCasterAndSendsEveryTenthOfASecondUntilAnEndDies) {
  // The passage draws with the line drawer in its visual, so the pooled "fx" gets a child that
  // carries one.
  pool->builders["fx"] = [](SceneObject& o) { SceneObject::Create("line", &o).AddComponent<zarn::engine::LineDrawer>(); };
  Template<WarHeadBaseOnLinkPassage>("passage", DamageJudgeTypes::WarHeadBaseOnLinkPassage, [](AttackBehaviour& b) {
    b.DestroyWarHeadTimePoint = 10;
    b.CastTime = 1;
  });
  WarHead& w = Launch("passage");
  // The pointer is used again after the end, when the visual is back in the pool but the object
  // still exists.
  auto* line = w.Launcher()->WarHeadSceneObject()->FindChild("line")->GetComponent<zarn::engine::LineDrawer>();
  Frames(1);
  EXPECT_EQ(w.GetTransform().Position(), target->GetTransform().Position());
  ASSERT_EQ(line->PositionCount(), 2);
  EXPECT_EQ(line->Positions()[0], attacker->GetTransform().Position());
  EXPECT_EQ(line->Positions()[1], target->GetTransform().Position());
  EXPECT_EQ(w.GetComponent<WarHeadBaseOnLinkPassage>()->HitMark(), nullptr);  // the mark waits for the delay
  // With the frame above this makes 52 frames or 1.04 s, just past the cast delay of 1 s. Sends
  // that need up to six frames apiece fit eight times into that, so at least seven is a cautious
  // bound.
  Frames(51);
  EXPECT_NE(w.GetComponent<WarHeadBaseOnLinkPassage>()->HitMark(), nullptr);
  EXPECT_GE(Offers(100).size(), 7u);  // from the first frame, during the delay too
  target->SetActorToDead();
  Frames(1);
  EXPECT_TRUE(w.IsEnded());
  EXPECT_EQ(line->PositionCount(), 0);
  EXPECT_EQ(pool->Live(), 0u);
}

}  // namespace
}  // namespace actors_test
