// The client actor's skill releases: a skill released with all its charges
// performs as many as it holds, and the performances end in the interval.
#include "SkillFixture.h"

#include "battle/actors/ActorBehaviourAI.h"
#include "battle/actors/ActorBuffCarrier.h"
#include "battle/actors/ClientActor.h"
#include "platform/engine/CharacterController.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

#include <gtest/gtest.h>

namespace actors_test {
namespace {

using Bit = Actor::InCheckPointBattleState;
using records_test::Ints;

// Sets up a client actor with a real skill manager and one skill of three charges, so that
// releases and performance ends run through the same calls as in a fight.
class ClientSkillTest : public SkillRunTest {
protected:
  void SetUp() override {
    SkillRunTest::SetUp();
    // A small skill with an action that may be released with all its charges.
    Load(Json::array({Json{{"id", 1}, {"releaseType", 2}, {"actionDuration", 1.0}, {"releaseCount", 3}, {"operateTypes", Ints({4})},
                           {"cdTime", 5.0}, {"targetTypes", records_test::IntRows({{1}})}, {"targetCount", 1}}}),
         Json::array());
    SceneObject& object = SceneObject::Create("client");
    object.SetTag("Player");
    object.AddComponent<zarn::engine::CharacterController>();
    object.AddComponent<ActorBehaviourAI>();
    actor = object.AddComponent<ClientActor>();
    object.AddComponent<FindAttackTargetsAI>()->SetAttacker(actor);
    object.AddComponent<RecordingEffects>();
    object.AddComponent<ActorSkillManager>();
    actor->SetHero(InstanceDataObject::Create<Hero>(1));
    actor->GetHero()->CharacterItem = HeroCharacterItem(10);
    actor->SetBuffState(std::make_shared<ActorBuffCarrier>(*actor));
    actor->Side = BattleSide::Player;
    actor->ActorId = 1;
    actor->Type = ActorType::Actor;
    battle->players.push_back(actor);
    // The skill is given to the hero before InitActorSkills, so that it is already there when the
    // manager sets up the actor's skills.
    skill = GiveSkill(*actor, 1);
    Skills(*actor).InitActorSkills(nullptr);
    actor->State = Actor::States::InCheckPointBattle;
  }
  // Releases the skill by notification and not by a direct call, so the actor has to recognise
  // itself: both ids are 1, matching ActorId and the skill record in SetUp. The arguments live on
  // this stack frame, so they may be used only while the post runs.
  void Release() {
    ZarnNotification::ZarnEventArgs args;
    args.Data().Add(ZarnNotification::ArgKeys::actorId, 1);
    args.Data().Add(ZarnNotification::ArgKeys::skillId, 1);
    ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::SKILL_RELEASED, nullptr, &args);
  }
  ClientActor* actor = nullptr;
  std::shared_ptr<Skill> skill;
};

TEST_F(ClientSkillTest, AReleaseOfAllChargesPerformsTheChargesHeldAndNoneWithoutOne) {
  const struct {
    int held;
    int castCount;
    bool searches;
  } cases[] = {{3, 3, true}, {1, 1, true}, {0, 0, false}};
  for (const auto& c : cases) {
    // All rows share one actor, so the bits and the count of performances are cleared first;
    // otherwise the Idle left by one row's search would pass for a result of the next.
    actor->TurnOffAllBattleState(Bit::None);
    Skills(*actor).SkillCastCount = 0;
    skill->ReleaseCount = c.held;
    Release();
    EXPECT_EQ(actor->CurrentSkill, skill);
    // CastCount takes the number of charges held at the moment of release: 3 gives 3 and 1 gives
    // 1. With none held the skill still becomes the current one, but no performance is counted and
    // no search runs.
    EXPECT_EQ(skill->CastCount, c.castCount) << c.held << " charges held";
    EXPECT_EQ(Skills(*actor).SkillCastCount, c.searches ? 1 : 0);
    // Nobody to hit: a search that ran leaves the actor idle.
    EXPECT_EQ(actor->IsTurnedOn(Bit::Idle), c.searches);
  }
}

TEST_F(ClientSkillTest, EachPerformanceEndCountsAndThePerformanceAfterTheLastChargeIsTheInterval) {
  actor->CurrentSkill = skill;
  skill->CastCount = 2;
  // Stands for a release of two charges whose first performance is under way. The first end moves
  // on to performance 2, which is still within CastCount, so the attack starts again; the second
  // end goes past it and leads to the interval.
  Skills(*actor).SkillCastCount = 1;
  actor->OnSkillAttackEnd();
  EXPECT_TRUE(actor->IsTurnedOn(Bit::SkillAttacking)) << "the second charge, on the same targets";
  actor->OnSkillAttackEnd();
  EXPECT_TRUE(actor->IsTurnedOn(Bit::InAttackinterval));
  EXPECT_FALSE(actor->IsTurnedOn(Bit::SkillAttacking));
}

TEST_F(ClientSkillTest, ATeleportLandsBehindItsTargetOrInFrontOfItAndFacesIt) {
  Actor* target = Caster(BattleSide::Enemy, 0, 10);  // facing +z: its back is toward -z
  // The distance between the two centres is one unit plus both radii. If each radius were 0.5, the
  // gap would be 2, and the actor would land at z = 8 behind the target or at z = 12 in front of
  // it.
  const float gap = 1 + actor->ActorRadius() + target->ActorRadius();
  for (const auto& [value, z] : {std::pair{1.0f, 10 - gap}, std::pair{0.0f, 10 + gap}}) {
    SCOPED_TRACE(value);
    // Position, formation flag and walk bit are set again in each row because the teleport changes
    // all three. Starting at x = 5 makes sure that landing at x = 0 is a real move.
    actor->GetTransform().SetPosition({5, 0, 0});
    actor->InTeamFormation = true;
    actor->TurnOffAllBattleState(Bit::None);
    actor->TurnOnBattleState(Bit::MovingTowardTarget);
    actor->SetActorToTeleSport(value, target);
    EXPECT_TRUE(Vector3::Approximately(actor->GetTransform().Position(), {0, 0, z}, 1e-4f));
    // Behind the target the actor looks along +z, in front of it along -z; both directions point
    // at the target.
    const float facing = value != 0 ? 1.0f : -1.0f;
    EXPECT_TRUE(Vector3::Approximately(actor->GetTransform().Forward(), {0, 0, facing}, 1e-4f)) << "it faces the target";
    EXPECT_EQ(actor->GetLockedTargets(), ActorList{target});
    EXPECT_EQ(actor->GetDefaultAttackTarget(), target);
    EXPECT_FALSE(actor->InTeamFormation);
    EXPECT_FALSE(actor->IsTurnedOn(Bit::MovingTowardTarget));
    EXPECT_TRUE(actor->IsTurnedOn(Bit::InAttackinterval));
  }
}

}  // namespace
}  // namespace actors_test
