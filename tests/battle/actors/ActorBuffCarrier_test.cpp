// A buff on real actors: each actor carries a buff manager from its creation,
// listens while it is active, and its target search reads the manager's
// counters; a real skill gives the buff.
#include "ActorFixture.h"

#include "battle/actors/ActorBuffBattleServices.h"
#include "battle/actors/ActorBuffCarrier.h"
#include "battle/heroes/buffs/BuffBattleServices.h"
#include "battle/heroes/buffs/BuffManager.h"
#include "battle/heroes/buffs/SingleBuff.h"
#include "battle/skills/BuffGivingSkill.h"
#include "battle/skills/Skill.h"
#include "records/StaticConfigManager.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/SceneBehaviourSimulator.h"
#include "shell/ZarnEventArgs.h"

#include <map>

namespace actors_test {
namespace {

using records_test::Json;

// A buff record of 2 s with one application and these rows.
Json Row(int id, std::vector<std::vector<double>> effects) {
  return Json{{"id", id}, {"effects", records_test::FloatRows(std::move(effects))}, {"effectTimer", 1},
              {"buffDuration", 2}, {"effectCount", 1}, {"chance", records_test::Floats({1, 0, 0, 0})}};
}

// Puts real actors, each with its own buff manager, into a small battle. Tests make actors with
// MakeCarrier, give buffs with Offer, let buff time pass with BuffFrames, and then read the
// manager or the actor.
class ActorBuffTest : public ActorTest {
protected:
  void SetUp() override {
    ActorTest::SetUp();
    const Json stun{{"id", 30}, {"effects", records_test::FloatRows({{301}})}, {"bod", 2}, {"effectTimer", 1},
                    {"buffDuration", 2}, {"effectCount", 1}, {"chance", records_test::Floats({1, 0, 0, 0})}};
    records_test::LoadTables({{"hero_character", Json::array({Json{{"id", 10}, {"heroType", 2}}})},
                              {"skill_base", Json::array({Json{{"id", 900}, {"operateTypes", records_test::Ints({1})}}})},
                              {"skill_effect", Json::array()},
                              {"buff_base", Json::array({stun, Row(31, {{716, 0}, {540, 0, 0, 5}}),
                                                         Json{{"id", 32}, {"effects", records_test::FloatRows({{141, 900}, {121}})},
                                                                    {"chance", records_test::Floats({1, 0, 0, 0})}}})},
                              {"buff_base_skin", Json::array()}});
    // The rows have to be loaded before this call, because the skill created below and the buffs
    // that Offer fetches by id rely on the initialised configuration.
    Cache().InitConfigData();
    services = std::make_shared<BattleOfActors>();
    BuffManager::SetBattleServices(services);
    skill = InstanceDataObject::Create<Skill>(900);
    skill->SetLevel(2);
  }
  void TearDown() override {
    // The services sit behind a static setter, so they would stay in place for the next test if
    // they were not cleared here, before the base fixture takes its own parts down.
    BuffManager::SetBattleServices(nullptr);
    ActorTest::TearDown();
  }
  // An actor set up as the battle sets it up: its buff state is its own.
  Actor* MakeCarrier(BattleSide side, float x) {
    SceneObject& object = SceneObject::Create("actor" + std::to_string(nextId));
    object.SetTag("Enemy");
    object.GetTransform().SetPosition(Vector3(x, 0, 0));
    auto* actor = object.AddComponent<Actor>();
    object.AddComponent<FindAttackTargetsAI>()->SetAttacker(actor);
    auto hero = InstanceDataObject::Create<Hero>(nextId);
    hero->CharacterItem = HeroCharacterItem(10);
    actor->SetHero(hero);
    actor->Side = side;
    // The id moves on only here, so the object's name, the hero and the actor all carry the same
    // number, and the next carrier gets a new one.
    actor->ActorId = nextId++;
    actor->Type = ActorType::Actor;
    (side == BattleSide::Player ? battle->players : battle->enemies).push_back(actor);
    // The services find a carrier by its actor id through this map. It holds plain pointers, so a
    // test that destroys an actor must erase its entry first.
    services->actors[actor->ActorId] = ActorBuffCarrier::Of(actor);
    return actor;
  }
  // Hands a buff to the carrier's manager as if the fixture's skill had given it; without an id it
  // is the 2 s stun. Nothing is returned, so a test has to ask the manager whether the buff took
  // hold.
  void Offer(Actor& carrier, Actor& giver, int buffId = 30) {
    ActorBuffCarrier::Of(&carrier)->Manager()->HandleBuffEffect(
        SkillEffectTypes::Spell, StaticConfigManager::GetInstance().GetBuffItemByItemID(buffId), ActorBuffCarrier::Of(&giver),
        BuffGivingSkill::Of(skill), 1, {}, 0);
  }
  // The counter map may have no entry for stuns yet; a missing entry counts as 0, the same as a
  // counter that has gone back down.
  static int Stuns(const BuffManager& m) {
    const int* count = m.AbnormalBuffs.Find(BuffEffectType::Stun);
    return count ? *count : 0;
  }
  // One round of handlers is one buff frame, 0.5 s after the one before. The first round falls at
  // 0 s, so a 2 s buff needs five rounds to end, not four.
  static void BuffFrames(int n) {
    for (int i = 0; i < n; ++i) ZarnDaemon::SceneBehaviourSimulator::InvokeHandlers();
  }
  // Posts the death event and leaves the actor's hit points and state alone, so whatever changes
  // afterwards comes from a listener of the event.
  static void PostDeath(const Actor& dead) {
    ZarnNotification::ZarnEventArgs e;
    e.Data().Add(ZarnNotification::ArgKeys::actorId, dead.ActorId);
    ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::ACTOR_IS_DEAD, nullptr,
                                                                         &e);
  }

  std::shared_ptr<BattleOfActors> services;
  std::shared_ptr<Skill> skill;
};

TEST_F(ActorBuffTest, AStunRaisesTheActorsCounterUntilItEnds) {
  Actor* giver = MakeCarrier(BattleSide::Player, 0);
  Actor* carrier = MakeCarrier(BattleSide::Enemy, 2);
  ActorBuffCarrier* buffs = ActorBuffCarrier::Of(carrier);
  ASSERT_NE(buffs, nullptr) << "every actor gets its buff manager when it is created";
  BuffManager& manager = *buffs->Manager();

  Offer(*carrier, *giver);
  EXPECT_EQ(Stuns(manager), 1);
  // A buff is found by the pair of its giver's actor id and its buff id, so the giver is part of
  // the key.
  const SingleBuff* stun = manager.FindBuff({giver->ActorId, 30});
  ASSERT_NE(stun, nullptr);
  EXPECT_EQ(stun->SkillLevel(), 2) << "the giving skill's level";
  EXPECT_EQ(stun->Skill()->ItemID(), 900);
  EXPECT_TRUE(stun->Skill()->CanChooseTarget());
  EXPECT_TRUE(carrier->CanNotCastSkill) << "the actor's silence flag follows the cast counter";

  BuffFrames(4);  // 0, 0.5, 1, 1.5 s
  EXPECT_EQ(Stuns(manager), 1);
  BuffFrames(1);  // 2 s: the end
  EXPECT_EQ(Stuns(manager), 0);
  EXPECT_EQ(manager.BuffCount(), 0u);
  EXPECT_FALSE(carrier->CanNotCastSkill);
}

TEST_F(ActorBuffTest, TheBuffServicesOfActorsReadTheCampsAndTheModeOfTheActorsBattle) {
  Actor* giver = MakeCarrier(BattleSide::Player, 0);
  Actor* carrier = MakeCarrier(BattleSide::Enemy, 2);
  Actor* ally = MakeCarrier(BattleSide::Enemy, 3);
  // This is a separate instance of the services for real actors; the fixture's own services, which
  // the managers use, take no part in the checks below.
  const ActorBuffBattleServices actorServices;
  const auto camp = [&](bool enemies) {
    return actorServices.GetBattleCampTargetsBySide(*ActorBuffCarrier::Of(carrier), enemies);
  };
  // The camps are seen from the carrier: true asks for the side against it, false for its own
  // side. Its own side includes the carrier itself, and the comparison also fixes the order, here
  // the order of creation.
  EXPECT_EQ(camp(true), (std::vector<BuffCarrier*>{ActorBuffCarrier::Of(giver)}));
  EXPECT_EQ(camp(false), (std::vector<BuffCarrier*>{ActorBuffCarrier::Of(carrier), ActorBuffCarrier::Of(ally)}));
  EXPECT_FALSE(actorServices.IsBattleModeB());
  // The same instance answers differently once the flag changes, so the mode is read from the
  // battle at the call and not kept from the construction.
  battle->modeB = true;
  EXPECT_TRUE(actorServices.IsBattleModeB());
}

TEST_F(ActorBuffTest, AnInterruptionLowersTheCurrentSkillsCountAndATauntTurnsTheActorToTheGiver) {
  Actor* giver = MakeCarrier(BattleSide::Player, 0);
  Actor* carrier = MakeCarrier(BattleSide::Enemy, 2);
  carrier->CurrentSkill = skill;
  // Buff 32 has two effect rows, and one offer has to carry out both. Starting from 2 tells a
  // count lowered by one from a count that is simply reset to 0.
  skill->InterruptCount = 2;
  Offer(*carrier, *giver, 32);
  EXPECT_EQ(skill->InterruptCount, 1);
  EXPECT_EQ(carrier->GetDefaultAttackTarget(), giver);
}

TEST_F(ActorBuffTest, MoveAndLookRowsReachTheActor) {
  Actor* giver = MakeCarrier(BattleSide::Player, 0);
  Actor* carrier = MakeCarrier(BattleSide::Enemy, 2);
  const auto moving = Actor::InCheckPointBattleState::MovingToTargetPosition;
  services->clientBattle = false;
  Offer(*carrier, *giver, 31);
  EXPECT_FALSE(carrier->IsDisplayDeadFx);
  EXPECT_TRUE(carrier->IsTurnedOn(moving)) << "outside a client battle every carrier is moved";
  BuffFrames(5);
  EXPECT_FALSE(carrier->IsTurnedOn(moving)) << "the end takes the move back";
}

TEST_F(ActorBuffTest, TheManagerListensWhileTheActorIsActive) {
  Actor* giver = MakeCarrier(BattleSide::Player, 0);
  Actor* carrier = MakeCarrier(BattleSide::Enemy, 2);
  BuffManager& manager = *ActorBuffCarrier::Of(carrier)->Manager();
  Offer(*carrier, *giver);
  // The same death event is posted twice, and the difference between the two posts is the object's
  // active flag. The first must leave the buff in place, the second must remove it and take the
  // stun counter down with it.
  carrier->Object().SetActive(false);
  PostDeath(*carrier);
  EXPECT_EQ(manager.BuffCount(), 1u) << "an inactive actor's manager does not listen";

  carrier->Object().SetActive(true);
  PostDeath(*carrier);
  EXPECT_EQ(manager.BuffCount(), 0u) << "its own death ends its buffs";
  EXPECT_EQ(Stuns(manager), 0);
}

TEST_F(ActorBuffTest, TheTargetSearchReadsTheManagersCountersAndSeesTheEnemies) {
  Actor* giver = MakeCarrier(BattleSide::Player, 0);
  Actor* carrier = MakeCarrier(BattleSide::Enemy, 2);
  FindAttackTargetsAI& search = *giver->GetFindAttackTargetsAI();
  EXPECT_TRUE(search.CanSelectActor(carrier, false));
  // The counter is written directly, without a buff, so the changed answer can come from nothing
  // but the search reading the manager. It goes back to 0 before the checks of the enemy list.
  ActorBuffCarrier::Of(carrier)->Manager()->CanNot_BeSelected_Counter = 1;
  EXPECT_FALSE(search.CanSelectActor(carrier, false));
  ActorBuffCarrier::Of(carrier)->Manager()->CanNot_BeSelected_Counter = 0;

  EXPECT_EQ(ActorBuffCarrier::Of(giver)->LivingEnemies(), std::vector<BuffCarrier*>{ActorBuffCarrier::Of(carrier)});
  EXPECT_FALSE(ActorBuffCarrier::Of(giver)->IsSameSide(*ActorBuffCarrier::Of(carrier)));
  EXPECT_TRUE(ActorBuffCarrier::Of(carrier)->IsActive());
}

TEST_F(ActorBuffTest, DestroyingAnActorEndsItsBuffsWithoutTouchingIt) {
  Actor* giver = MakeCarrier(BattleSide::Player, 0);
  Actor* carrier = MakeCarrier(BattleSide::Enemy, 2);
  Offer(*carrier, *giver);
  // The entry goes before the object does, since the map's pointer would otherwise dangle while
  // the buff frames run.
  services->actors.erase(carrier->ActorId);
  SceneObject::Destroy(&carrier->Object());
  Steps(1);
  BuffFrames(5);  // the ended buff no longer ticks
  // The giver is the one actor left, so it gives the stun to itself. A count of 1 shows that the
  // earlier end left nothing behind that disturbs a new buff of the same id.
  Offer(*giver, *giver);
  EXPECT_EQ(ActorBuffCarrier::Of(giver)->Manager()->BuffCount(), 1u) << "the pooled instance starts again";
}

}  // namespace
}  // namespace actors_test

namespace actors_test {
namespace {

TEST_F(ActorBuffTest, TheActorsMotionsReadTheManagersMoveStates) {
  Actor* carrier = MakeCarrier(BattleSide::Enemy, 2);
  ActorBuffCarrier& buffs = *ActorBuffCarrier::Of(carrier);
  EXPECT_FALSE(buffs.IsCanNotMove());
  // No buff and no frame lie between these writes and the checks: the carrier answers straight
  // from its manager's fields.
  buffs.Manager()->CanNotMove_Counter = 1;
  buffs.Manager()->BulletRotationSpeed = 3;
  EXPECT_TRUE(buffs.IsCanNotMove());
  EXPECT_FLOAT_EQ(buffs.BulletRotationSpeed(), 3);
}

}  // namespace
}  // namespace actors_test
