// The source chains: growth on the check schedule, the break that drops the
// tail, the scatter's fan measured from the caster, and the server's lists.
#include "WarheadFixture.h"

#include "battle/actors/warheads/WarHeadBaseOnSourceChain.h"
#include "platform/engine/LineDrawer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace actors_test {
namespace {

class SourceChainTest : public WarheadTest {
protected:
  void SetUp() override {
    WarheadTest::SetUp();
    // Skill 1 grows its chains by the nearest actor of the last one's own camp.
    Load(Json::array({Json{{"id", 1},
                           {"targetSide", 2},
                           {"targetTypes", records_test::IntRows({{3}})},
                           {"commonEffect", records_test::IntRows({{10}})},
                           {"warheadDisEffect", records_test::IntRows({{11}})}}}),
         Json::array({Effect(10, 1, 100), Effect(11, 2, 101)}), Json::array({Json{{"id", 100}}, Json{{"id", 101}}}));
    skill = GiveSkill(*attacker, 1);
    pool->builders["link"] = [](SceneObject& o) { SceneObject::Create("line", &o).AddComponent<zarn::engine::LineDrawer>(); };
  }
  template <class W>
  WarHeadChainLinks& LaunchChain(const std::string& name, DamageJudgeTypes type, int count) {
    Template<W>(name, type, [count](AttackBehaviour& b) {
      b.Object().FindChild("event")->GetComponent<AttackEvent>()->ParticleFXTemplate = "link";
      b.ChainCount = count;
      b.ChainRange = 3;
      b.ChainDelayTime = 0.5f;
      b.DestroyWarHeadTimePoint = 5;
    }, BallisticCurveType::None);
    return static_cast<WarHeadChainLinks&>(Launch(name));
  }
  // Frames until the chain holds `entries` entries; the seconds it took.
  float UntilEntries(WarHeadChainLinks& w, std::size_t entries, int limit = 200) {
    const double start = zarn::engine::Time::Now();
    for (int i = 0; i < limit && w.Entries().size() < entries; ++i) Frames(1);
    return static_cast<float>(zarn::engine::Time::Now() - start);
  }
};

TEST_F(SourceChainTest, ASourceChainGrowsOnItsCheckScheduleUpToItsCountAndABreakDropsTheTail) {
  // Every link within ChainRange 3, the first from the caster too.
  target->GetTransform().SetPosition({0, 0, 2});
  Actor* second = Caster(BattleSide::Player, 2, 2);
  Actor* third = Caster(BattleSide::Player, 4, 2);
  Caster(BattleSide::Player, 6, 2);
  auto& w = LaunchChain<WarHeadBaseOnSourceChain>("source", DamageJudgeTypes::BaseOnSourcesChain, 3);
  EXPECT_EQ(w.Entries(), (std::vector<Actor*>{attacker, target}));
  const float joined = UntilEntries(w, 3);
  EXPECT_NEAR(joined, 0.6f, 0.05f);
  EXPECT_EQ(w.Entries().back(), second);
  EXPECT_NEAR(UntilEntries(w, 4), 0.5f, 0.05f);
  EXPECT_EQ(w.Entries().back(), third);
  Frames(100);
  EXPECT_EQ(w.Entries().size(), 4u);  // never more than three linked actors
  EXPECT_EQ(Offers(100), (std::vector<int>{target->ActorId, second->ActorId, third->ActorId}));
  // The second walks away: it and the third drop at the next check.
  second->GetTransform().SetPosition({2, 0, 20});
  third->GetTransform().SetPosition({4, 0, 20});
  Frames(6);
  EXPECT_EQ(w.Entries(), (std::vector<Actor*>{attacker, target}));
  EXPECT_EQ(w.LinkCount(), 1u);
  w.ChangeBulletTarget({});
  EXPECT_TRUE(w.IsEnded());
  EXPECT_EQ(pool->Live(), 0u);
}

TEST_F(SourceChainTest, AtTheEndOfItsLifeAChainSendsItsDisappearEffectAndGoesBackToThePoolAtOnce) {
  auto& w = LaunchChain<WarHeadBaseOnSourceChain>("source", DamageJudgeTypes::BaseOnSourcesChain, 3);
  Frames(249);  // a life of 5 s
  ASSERT_FALSE(w.IsEnded());
  EXPECT_TRUE(Offers(101).empty());
  Frames(2);
  EXPECT_TRUE(w.IsEnded());
  EXPECT_EQ(Offers(101), std::vector<int>{attacker->ActorId});
  EXPECT_EQ(pool->DelaysOf("source"), std::vector<float>{0});
  EXPECT_EQ(pool->Live(), 0u);
}

TEST_F(SourceChainTest, OnTheSkillsExplosionACountLimitedChainPulsesItsEffectCountOfTimesOnEveryLinkedActor) {
  // A count-limited skill: its links send nothing as they grow; the skill's
  // effect goes to every linked actor at each pulse, as the chain is then.
  Load(Json::array({Json{{"id", 1},
                         {"targetSide", 2},
                         {"targetTypes", records_test::IntRows({{3}})},
                         {"specialArgs", records_test::FloatRows({{3}, {1}})},
                         {"commonEffect", records_test::IntRows({{10}})}}}),
       Json::array({Effect(10, 1, 100)}), Json::array({Json{{"id", 100}}}));
  skill = GiveSkill(*attacker, 1);
  ASSERT_TRUE(skill->Item->IsBulletCountLimit);
  skill->EffectCount = 3;
  skill->EffectInterval = 0.5f;
  target->GetTransform().SetPosition({0, 0, 2});
  Actor* second = Caster(BattleSide::Player, 2, 2);  // joins at the first check after 0.5 s
  Template<WarHeadBaseOnSourceChain>("pulsing", DamageJudgeTypes::BaseOnSourcesChain, [](AttackBehaviour& b) {
    b.Object().FindChild("event")->GetComponent<AttackEvent>()->ParticleFXTemplate = "link";
    b.ChainCount = 3;
    b.ChainRange = 3;
    b.ChainDelayTime = 0.5f;
    b.DestroyWarHeadTimePoint = 5;
    b.IsBaseOnSkillExplosion = true;
  }, BallisticCurveType::None);
  auto& w = static_cast<WarHeadChainLinks&>(Launch("pulsing"));
  Frames(150);  // 3 s: well past the third pulse, before the end of its life
  ASSERT_FALSE(w.IsEnded());
  ASSERT_EQ(w.Entries(), (std::vector<Actor*>{attacker, target, second}));
  const auto& offers = Effects(*attacker).offers;
  ASSERT_FALSE(offers.empty());
  std::vector<std::pair<int, float>> pulses;  // receiver, seconds after the first pulse
  for (const Offer& o : offers) pulses.emplace_back(o.receiver, o.time - offers.front().time);
  const std::vector<std::pair<int, float>> expected = {
      {target->ActorId, 0}, {target->ActorId, 0.5f}, {target->ActorId, 1}, {second->ActorId, 1}};
  ASSERT_EQ(pulses.size(), expected.size()) << "three pulses, no more, and no effect from the links";
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pulses[i].first, expected[i].first);
    EXPECT_NEAR(pulses[i].second, expected[i].second, 0.03f);
  }
  w.DestoryWarHead({}, false, 0);
  EXPECT_EQ(pool->Live(), 0u);
}

TEST_F(SourceChainTest, TheServersListLinksTheSourceToEachActorAfterTheFirstId) {
  battle->clientBattle = false;
  Actor* a = Caster(BattleSide::Player, 2, 10);
  Actor* b = Caster(BattleSide::Player, 4, 10);
  for (const auto type : {DamageJudgeTypes::BaseOnSourcesChain, DamageJudgeTypes::BaseOnSourceScatterChain}) {
    SCOPED_TRACE(static_cast<int>(type));
    auto& w = type == DamageJudgeTypes::BaseOnSourcesChain ? LaunchChain<WarHeadBaseOnSourceChain>("source", type, 3)
                                                           : LaunchChain<WarHeadBaseOnSourceScatterChain>("scatter", type, 0);
    w.ChangeBulletTarget({99, a->ActorId, b->ActorId});
    ASSERT_EQ(w.LinkCount(), 2u);
    auto* second = w.Link(1)->FindChild("line")->GetComponent<zarn::engine::LineDrawer>();
    const Vector3 start = type == DamageJudgeTypes::BaseOnSourcesChain ? a->GetTransform().Position() : attacker->GetTransform().Position();
    EXPECT_EQ(second->Positions()[0], start);
    EXPECT_EQ(second->Positions()[1], b->GetTransform().Position());
    // A shorter list retires the links past its end; the one kept links to its new actor.
    const std::size_t linksBack = pool->ReturnsOf("link").size();
    w.ChangeBulletTarget({99, b->ActorId});
    EXPECT_EQ(w.Entries(), (std::vector<Actor*>{attacker, b}));
    ASSERT_EQ(w.LinkCount(), 1u);
    EXPECT_EQ(pool->ReturnsOf("link").size(), linksBack + 1);
    EXPECT_EQ(w.Link(0)->FindChild("line")->GetComponent<zarn::engine::LineDrawer>()->Positions()[1], b->GetTransform().Position());
    w.DestoryWarHead({}, false, 0);
    EXPECT_EQ(pool->Live(), 0u);
  }
}

TEST_F(SourceChainTest, AScatterMeasuresEveryTargetFromTheCasterNotFromThePreviousTarget) {
  target->GetTransform().SetPosition({0, 0, 2});
  // Near the first target but beyond the range from the caster.
  Actor* far = Caster(BattleSide::Player, 0, 4.8f + target->ActorRadius() + attacker->ActorRadius());
  auto& w = LaunchChain<WarHeadBaseOnSourceScatterChain>("scatter", DamageJudgeTypes::BaseOnSourceScatterChain, 0);
  w.ChangeBulletTarget({0, target->ActorId, far->ActorId});
  ASSERT_EQ(w.Entries().size(), 3u);
  Frames(6);
  EXPECT_EQ(w.Entries(), (std::vector<Actor*>{attacker, target}));
  EXPECT_EQ(w.LinkCount(), 1u);
}

}  // namespace
}  // namespace actors_test
