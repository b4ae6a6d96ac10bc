// The coordinator's answer to the client actors' question whether the team
// soul slides the player team around the boss.
#include "FlowFixture.h"

#include "battle/actors/ActorBuffState.h"
#include "battle/actors/TeamSoulActor.h"
#include "battle/flow/ClientBattleManager.h"
#include "battle/flow/CoordinatorServices.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"

#include <gtest/gtest.h>

namespace flow_test {
namespace {

// Walks the seam through its answers in order: false without a soul, still false once a soul is
// awakened and takes finger drags, true only after the move speed notification has been posted.
TEST_F(FlowTest, TheCoordinatorTellsWhetherTheTeamSoulSlides) {
  // Kept as its own pointer because the test asks the seam directly while the actors reach the
  // same object through ActorServices.
  auto seam = std::make_shared<CoordinatorActorServices>();
  ActorServices services;
  services.Battle = seam;
  Actor::SetServices(services);
  manager->SetCurrentBattleType(BattleTypes::PVE);
  manager->CurrentBattleMode = BattleModes::BattleMode_B;
  Actor* hero = MakeActor("Player", BattleSide::Player);
  hero->SetBuffState(std::make_shared<BuffStateCounters>());
  manager->PlayerTeam = {hero};
  client->alive = 1;
  manager->TeamBuffAffectAttributes = {0, 0, 0, 3};  // the team drifts at 3
  auto* clientManager = zarn::engine::SceneObject::Find("daemon")->AddComponent<ClientBattleManager>();
  EXPECT_FALSE(seam->TeamSoulIsSliding()) << "no soul";

  zarn::engine::SceneObject& object = zarn::engine::SceneObject::Create("TeamSoulActor_9");
  auto* soul = object.AddComponent<TeamSoulActor>();
  // Setting this field is all it takes for the seam to find the soul; the seam itself is handed
  // nothing.
  clientManager->TeamSoulActor = soul;
  EXPECT_EQ(seam->TeamSoulActor(), soul);
  soul->AwakenSoul(seam->LocalPlayerUID());
  soul->AddFingerDragDelegate();
  EXPECT_FALSE(seam->TeamSoulIsSliding());
  // Without this post the answer stays false, although the team speed of 3 was set before the soul
  // existed.
  ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::REFRESH_TEAM_MOVE_SPEED, nullptr, nullptr);
  EXPECT_TRUE(seam->TeamSoulIsSliding());
}

}  // namespace
}  // namespace flow_test
