// Held-back actors inserted into a running battle by the story.
#include "FlowFixture.h"

#include "battle/flow/InsertedAllies.h"
#include "platform/engine/Transform.h"
#include "shell/CtrlUtilities.h"

#include <gtest/gtest.h>

namespace flow_test {
namespace {

using zarn::engine::Vector2;
using zarn::engine::Vector3;

// Checks how a held-back actor joins a running battle. Each test passes avatar ids to
// InsertAvatarToBattle; env->avatarIds turns them into actor ids, and manager->NPCActors holds the
// actors that can be brought in. The battle mode then decides the outcome: mode B makes the actor
// an ally standing around the boss, mode A a member of the player's team placed by an offset.
// SetUp leaves the actor inactive, so only the insertion can switch it on.
class InsertedAlliesTest : public FlowTest {
protected:
  void SetUp() override {
    FlowTest::SetUp();
    manager->InitBattleData();
    manager->SetCurrentBattleType(BattleTypes::PVE);
    env->panel = std::make_shared<RecordingBattleMainUI>();
    Actor* hero = MakeActor("Player", BattleSide::Player);
    // The hero stands at height 2 and the boss at 0, so the height check can tell whose height the
    // ally took.
    hero->GetTransform().SetPosition({0, 2, 0});
    manager->PlayerTeam = {hero};
    boss = MakeActor("Boss", BattleSide::Enemy);
    boss->GetTransform().SetPosition({10, 0, 10});
    manager->SetCurrentBossActor(boss);
    npc = MakeActor("Npc", BattleSide::Player);
    records_test::LoadTables({{"hero_character", Json::array({Json{{"id", 10}, {"attackRange", 3}}})}});
    npc->GetHero()->CharacterItem = HeroCharacterItem(10);
    npc->Object().SetActive(false);
    manager->NPCActors[70] = npc;
    env->avatarIds = {{700, 70}, {701, 71}};  // 71 is not held back
  }
  Actor* boss = nullptr;
  Actor* npc = nullptr;
};

TEST_F(InsertedAlliesTest, ModeBStandsTheAllyAroundTheBossAtItsRange) {
  manager->CurrentBattleMode = BattleModes::BattleMode_B;
  // Only 700 leads to a held-back actor: 701 maps to 71, which NPCActors lacks, and 999 has no
  // mapping. Both must be skipped without stopping the rest.
  manager->Allies().InsertAvatarToBattle({701, 700, 999}, std::nullopt);
  EXPECT_TRUE(npc->Object().ActiveSelf());
  EXPECT_EQ(npc->Object().Tag(), "Alliance");
  EXPECT_EQ(manager->AllianceTeam, (std::vector<Actor*>{npc}));
  EXPECT_EQ(manager->GetBattleCampTargetsBySide(BattleSide::Player, BattleSide::Player).back(), npc);
  const Vector3 at = npc->GetTransform().Position();
  const float range = npc->GetHero()->AttackRange() + boss->ActorRadius();
  ASSERT_GT(range, 0);
  EXPECT_NEAR(std::hypot(at.x - 10, at.z - 10), range, 1e-3);
  EXPECT_FLOAT_EQ(at.y, 2);  // the team's height
  const Vector3 facing = npc->GetTransform().Forward();
  EXPECT_NEAR(facing.x, (10 - at.x) / range, 1e-3);
  EXPECT_EQ(env->panel->Calls, (Calls{"InsertMemberButtons 1", "InsertMemberButtons 1", "ShowMembersContainer 5"}));

  // A bearing of 90 degrees puts it on the boss's world right.
  manager->Allies().InitNPCInModeB(*npc, 90, 0);
  // The boss is not turned, so its right is +x: from x 10 the ally lands at 10 + range, with z
  // still 10.
  EXPECT_NEAR(npc->GetTransform().Position().x, 10 + range, 1e-3);
  EXPECT_NEAR(npc->GetTransform().Position().z, 10, 1e-3);
}

TEST_F(InsertedAlliesTest, ModeAJoinsThePlayersTeamBesideItsCentre) {
  manager->CurrentBattleMode = BattleModes::BattleMode_A;
  manager->Allies().InsertAvatarToBattle({700}, std::vector<Vector2>{{2, 1}});
  EXPECT_EQ(npc->Object().Tag(), "Player");
  EXPECT_TRUE(npc->IsMyActor);
  ASSERT_EQ(manager->PlayerTeam.size(), 2u);
  EXPECT_EQ(manager->PlayerTeam.back(), npc);
  EXPECT_EQ(CallsOf("client.DamageStatistics"), (Calls{"client.DamageStatistics " + std::to_string(npc->ActorId)}));
  // Turned against the battle direction: right is -x, forward -z.
  const Vector3 at = npc->GetTransform().Position();
  // The lone hero puts the centre at {0, 2, 0}. The offset {2, 1} means 2 to the right and 1
  // forward, which gives x -2 and z -1.
  EXPECT_NEAR(at.x, -2, 1e-4);
  EXPECT_NEAR(at.y, 2, 1e-4);
  EXPECT_NEAR(at.z, -1, 1e-4);
  EXPECT_EQ(env->panel->Calls, (Calls{"InsertSkillButtons 1"}));
}

}  // namespace
}  // namespace flow_test
