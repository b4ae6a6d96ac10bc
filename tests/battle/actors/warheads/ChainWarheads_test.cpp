// The chain warheads: the lightning chain's schedule of jumps and fades, and
// the bind chain's break beyond its range and its release; every link and
// mark goes back.
#include "WarheadFixture.h"

#include "battle/actors/warheads/WarHeadBaseOnChain.h"
#include "platform/engine/LineDrawer.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace actors_test {
namespace {

class ChainTest : public WarheadTest {
protected:
  void SetUp() override {
    WarheadTest::SetUp();
    pool->builders["link"] = [](SceneObject& o) { SceneObject::Create("line", &o).AddComponent<zarn::engine::LineDrawer>(); };
  }
  template <class W>
  void ChainTemplate(const std::string& name, DamageJudgeTypes type, std::function<void(AttackBehaviour&)> configure) {
    Template<W>(name, type, [configure](AttackBehaviour& b) {
      b.Object().FindChild("event")->GetComponent<AttackEvent>()->ParticleFXTemplate = "link";
      configure(b);
    }, BallisticCurveType::None);
  }
  // Frames until `w` ends; the times (since the launch) of every link's return and of each hit.
  struct Trace {
    std::vector<float> hits, fades;
    float end = -1;
  };
  Trace Run(WarHead& w, int limit = 200) {
    Trace t;
    const double start = zarn::engine::Time::Now();
    std::size_t seenOffers = Offers(100).size(), seenReturns = pool->ReturnsOf("link").size();
    for (int i = 0; i < limit && !w.IsEnded(); ++i) {
      const auto now = static_cast<float>(zarn::engine::Time::Now() - start);
      for (; seenOffers < Offers(100).size(); ++seenOffers) t.hits.push_back(std::round(now * 10) / 10);
      for (; seenReturns < pool->ReturnsOf("link").size(); ++seenReturns) t.fades.push_back(std::round(now * 10) / 10);
      Frames(1);
    }
    t.end = static_cast<float>(std::round((zarn::engine::Time::Now() - start) * 10) / 10);
    for (; seenReturns < pool->ReturnsOf("link").size(); ++seenReturns) t.fades.push_back(t.end);
    return t;
  }
};

TEST_F(ChainTest, AChainJumpsToTheNearestNewActorOnItsScheduleAndEndsWhenItsLastLinkFades) {
  Actor* second = Caster(BattleSide::Player, 2, 10);
  Actor* third = Caster(BattleSide::Player, 4, 10);
  ChainTemplate<WarHeadBaseOnChain>("chain", DamageJudgeTypes::BaseOnChain, [](AttackBehaviour& b) {
    b.ChainCount = 3;
    b.ChainRange = 3;
    b.ChainDelayTime = 0.3f;
    b.DestroyWarHeadTimePoint = 0.5f;
  });
  auto& w = static_cast<WarHeadBaseOnChain&>(Launch("chain"));
  EXPECT_EQ(w.ChainCount, 3);
  ASSERT_EQ(w.LinkCount(), 1u);
  auto* line = w.Link(0)->FindChild("line")->GetComponent<zarn::engine::LineDrawer>();
  ASSERT_EQ(line->PositionCount(), 2);
  EXPECT_EQ(line->Positions()[1], target->GetTransform().Position());
  const Trace t = Run(w);
  EXPECT_EQ(Offers(100), (std::vector<int>{target->ActorId, second->ActorId, third->ActorId}));
  EXPECT_EQ(t.hits, (std::vector<float>{0.3f, 0.6f}));  // the first hit came with the launch
  EXPECT_EQ(t.fades, (std::vector<float>{0.5f, 0.8f, 1.1f}));
  EXPECT_FLOAT_EQ(t.end, 1.1f);
  EXPECT_EQ(Offers(101), std::vector<int>{attacker->ActorId});
  EXPECT_EQ(pool->Live(), 0u);
}

TEST_F(ChainTest, AChainThatFindsNobodyNewEndsAfterItsLinksFadeAndClearingReturnsThemAtOnce) {
  ChainTemplate<WarHeadBaseOnChain>("chain", DamageJudgeTypes::BaseOnChain, [](AttackBehaviour& b) {
    b.ChainCount = 3;
    b.ChainRange = 3;
    b.ChainDelayTime = 0.3f;
    b.DestroyWarHeadTimePoint = 0.5f;
  });
  WarHead& alone = Launch("chain");
  const Trace t = Run(alone);
  EXPECT_EQ(Offers(100), std::vector<int>{target->ActorId});  // never back to the caster or the target
  EXPECT_FLOAT_EQ(t.end, 0.5f);

  Caster(BattleSide::Player, 2, 10);
  WarHead& cleared = Launch("chain");
  Frames(20);
  ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::CLEAR_ALL_BATTLE_EFFECT, nullptr, nullptr);
  EXPECT_TRUE(cleared.IsEnded());
  EXPECT_EQ(pool->Live(), 0u);
}

TEST_F(ChainTest, ABindBreaksBeyondItsRangeReleasingTheTailAndItsLifeReleasesEveryone) {
  Actor* second = Caster(BattleSide::Player, 0, 12);
  ChainTemplate<WarHeadBaseOnChainBind>("bind", DamageJudgeTypes::WarHeadBaseOnChainBind, [](AttackBehaviour& b) {
    b.ChainCount = 1;
    b.BlockRange = 3;
    b.DestroyWarHeadTimePoint = 2;
  });
  auto& w = static_cast<WarHeadBaseOnChainBind&>(Launch("bind"));
  Frames(1);
  w.ChangeBulletTarget({target->ActorId, second->ActorId});
  EXPECT_EQ(w.LinkCount(), 1u);
  EXPECT_EQ(w.MarkCount(), 2u);
  const float radii = target->ActorRadius() + second->ActorRadius();
  second->GetTransform().SetPosition({0, 0, 10 + 3.1f + radii});  // stretched to the range + 0.1: holds
  Frames(2);
  EXPECT_EQ(w.Entries().size(), 2u);
  EXPECT_TRUE(Offers(101).empty());
  second->GetTransform().SetPosition({0, 0, 10 + 3.3f + radii});  // beyond: the tail goes, with its disappear effect
  Frames(1);
  EXPECT_EQ(w.Entries(), std::vector<Actor*>{target});
  EXPECT_EQ(w.LinkCount(), 0u);
  EXPECT_EQ(w.MarkCount(), 1u);  // the marks stay lined up with the entries
  EXPECT_EQ(Offers(101).size(), 1u);
  EXPECT_FALSE(w.IsEnded());  // one link only: it holds its target until its life ends
  Frames(100);
  EXPECT_TRUE(w.IsEnded());
  EXPECT_EQ(Offers(101).size(), 2u);  // the target released too
  EXPECT_EQ(pool->Live(), 0u);
}

TEST_F(ChainTest, ABindGrowsEveryDelayByTheNearestActorOfTheLastOnesCampUpToItsCountAndReleasesThemAll) {
  // Skill 1 binds, within 3 units of the last bound actor, the nearest of that actor's own camp.
  Load(Json::array({Json{{"id", 1},
                         {"targetSide", 1},
                         {"attackRange", 3},
                         {"targetTypes", records_test::IntRows({{3}})},
                         {"commonEffect", records_test::IntRows({{10}})},
                         {"warheadDisEffect", records_test::IntRows({{11}})}}}),
       Json::array({Effect(10, 1, 100), Effect(11, 1, 101)}), Json::array({Json{{"id", 100}}, Json{{"id", 101}}}));
  skill = GiveSkill(*attacker, 1);
  Actor* second = Caster(BattleSide::Player, 2, 10);
  Actor* third = Caster(BattleSide::Player, 4, 10);
  Caster(BattleSide::Player, 6, 10);  // one more than the count allows
  Caster(BattleSide::Enemy, 1, 11);   // nearer, but of the caster's camp
  ChainTemplate<WarHeadBaseOnChainBind>("bind", DamageJudgeTypes::WarHeadBaseOnChainBind, [](AttackBehaviour& b) {
    b.ChainCount = 3;
    b.ChainDelayTime = 0.3f;
    b.BlockRange = 5;
    b.DestroyWarHeadTimePoint = 2;
  });
  auto& w = static_cast<WarHeadBaseOnChainBind&>(Launch("bind"));
  EXPECT_EQ(w.Entries(), std::vector<Actor*>{target});
  EXPECT_EQ(Offers(100), std::vector<int>{target->ActorId});
  struct Growth {
    int frames;  // more steps of 0.02 s
    std::vector<Actor*> entries;
  };
  // One more each 0.3 s (counted from the step that took the last one), none beyond three.
  const Growth growth[] = {{15, {target}},         {3, {target, second}},         {12, {target, second}},
                           {4, {target, second, third}}, {26, {target, second, third}}};
  for (const Growth& g : growth) {
    Frames(g.frames);
    ASSERT_EQ(w.Entries(), g.entries);
    EXPECT_EQ(w.LinkCount(), g.entries.size() - 1);
    EXPECT_EQ(w.MarkCount(), g.entries.size());
  }
  EXPECT_EQ(Offers(100), (std::vector<int>{target->ActorId, second->ActorId, third->ActorId}));
  // Each link sits on the actor it starts from and reaches the next.
  for (std::size_t i = 0; i < 2; ++i) {
    SceneObject* link = w.Link(i);
    EXPECT_EQ(link->GetTransform().Position(), w.Entries()[i]->GetTransform().Position());
    const auto* line = link->FindChild("line")->GetComponent<zarn::engine::LineDrawer>();
    EXPECT_TRUE(Vector3::Approximately(link->GetTransform().TransformPoint(line->Positions()[1]), w.Entries()[i + 1]->GetTransform().Position()));
  }
  for (int i = 0; i < 100 && !w.IsEnded(); ++i) Frames(1);
  ASSERT_TRUE(w.IsEnded());
  // Its life over, everyone is released from the tail with the disappear effect.
  EXPECT_EQ(Offers(101), (std::vector<int>{third->ActorId, second->ActorId, target->ActorId}));
  EXPECT_EQ(pool->Live(), 0u);
}

}  // namespace
}  // namespace actors_test
