/*
 * Brings held-back actors into a running battle. Each monster id is mapped to an avatar id and its
 * actor is activated, then placed and listed for the current fighting mode, then entered in the
 * battle camps; the panel gets its buttons once, for the whole batch, at the end. Placement
 * depends on the coordinator's team centre in mode A and on its current boss in mode B. The class
 * holds nothing but a reference to the manager, so the lists it changes are the coordinator's.
 */
#include "battle/flow/InsertedAllies.h"

#include "battle/actors/Actor.h"
#include "battle/flow/ActorLanding.h"
#include "battle/flow/BattleMainUI.h"
#include "battle/flow/BattleManager.h"
#include "battle/flow/TeamCircling.h"
#include "battle/heroes/Hero.h"
#include "platform/engine/Log.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "shell/CtrlUtilities.h"

namespace ZarnGamePlay {

using zarn::engine::Quaternion;
using zarn::engine::Vector2;
using zarn::engine::Vector3;

void InsertedAllies::InsertAvatarToBattle(const std::vector<int>& monsterIds, const std::optional<std::vector<Vector2>>& offsets) {
  std::vector<Actor*> inserted;
  for (std::size_t i = 0; i < monsterIds.size(); ++i) {
    const std::optional<int> avatarId = manager_.Services().Environment->MapEnemyAvatarId(monsterIds[i]);
    // An unmapped id yields end() without a search, so the one test below covers an unmapped id,
    // an absent actor and a null pointer.
    auto held = avatarId ? manager_.NPCActors.find(*avatarId) : manager_.NPCActors.end();
    if (held == manager_.NPCActors.end() || !held->second) continue;
    Actor& actor = *held->second;
    inserted.push_back(&actor);
    actor.Object().SetActive(true);
    // The index is that of the id list, not of the inserted actors, so a skipped id still uses up
    // its offset: with two ids and the first skipped, the second takes offsets[1].
    const Vector2 offset = offsets && i < offsets->size() ? (*offsets)[i] : Vector2();
    ConfigNPCAvatarState(actor, offset.x, offset.y);
    manager_.InsertTargetToBattleCamp(actor);
  }
  std::shared_ptr<BattleMainUI> panel = manager_.BattleUI();
  // Without a panel only the buttons are left out; the actors are already in the battle.
  if (!panel) return;
  if (manager_.CurrentBattleMode == BattleModes::BattleMode_B) {
    // Inserted actors went to AllianceTeam in this mode, so the two calls name different actors.
    // In mode A they are already in PlayerTeam, and only the new ones get skill buttons.
    panel->InsertMemberButtons(manager_.PlayerTeam);
    panel->InsertMemberButtons(inserted);
    panel->ShowMembersContainer(0.5f);
  } else if (manager_.CurrentBattleMode == BattleModes::BattleMode_A) {
    panel->InsertSkillButtons(inserted);
  }
}

void InsertedAllies::ConfigNPCAvatarState(Actor& actor, float offset_x, float offset_y) {
  if (manager_.CurrentBattleMode == BattleModes::BattleMode_B) {
    InitNPCInModeB(actor, offset_x, offset_y);
    manager_.AllianceTeam.push_back(&actor);
  } else if (manager_.CurrentBattleMode == BattleModes::BattleMode_A) {
    // Placement must come before the push: it averages the living members of PlayerTeam, and the
    // actor's own old position would pull that centre. Later actors of the same batch do count the
    // earlier ones.
    InitNPCInModeA(actor, offset_x, offset_y);
    manager_.PlayerTeam.push_back(&actor);
    actor.IsMyActor = true;
    manager_.Services().Client->InsertBattleDamageStatistics(actor.ActorId);
  }
}

void InsertedAllies::InitNPCInModeA(Actor& actor, float offset_x, float offset_y) {
  Tag(actor, "Player");
  zarn::engine::Transform& transform = actor.GetTransform();
  // The rotation is set first because Right() and Forward() below are read from it. After the half
  // turn a positive offset_y leads against the battle direction.
  transform.SetRotation(manager_.Services().Client->BattleDirectionRotation() * Quaternion::AngleAxis(180, Vector3::Up()));
  transform.SetPosition(manager_.Circling().GetplayerTeamCenterPos() + transform.Right() * offset_x +
                        transform.Forward() * offset_y);
  manager_.Landing().SingleActorStartLanding(actor, nullptr, true, 0, true);
}

void InsertedAllies::InitNPCInModeB(Actor& actor, float offset_x, float offset_y) {
  Tag(actor, "Alliance");
  const zarn::engine::SceneObject* boss = manager_.CurrentBoss();
  if (!boss) {
    zarn::engine::Log::Error("inserting actor {} in fighting mode B: there is no boss to stand around", actor.ActorId);
    return;
  }
  const Actor* bossActor = manager_.CurrentBossActor();
  // An actor without a hero, or a missing boss actor, adds 0; an attack range of 3 and a boss
  // radius of 1.5 give 4.5.
  const float radius = (actor.GetHero() ? actor.GetHero()->AttackRange() : 0.0f) + (bossActor ? bossActor->ActorRadius() : 0.0f);
  // offset_y counts only in this test: (0, 0) draws a random bearing, (90, 0) gives 90 degrees and
  // (0, 1) gives 0.
  const float angle = offset_x == 0 && offset_y == 0 ? manager_.SimulationRandom().Range(0.0f, 360.0f) : offset_x;
  const Vector3 bossPosition = boss->GetTransform().Position();
  Vector3 position = bossPosition + (Quaternion::AngleAxis(angle, Vector3::Up()) * Vector3::Forward()) * radius;
  position.y = manager_.Circling().GetplayerTeamCenterPos().y;
  const zarn::engine::Quaternion facing = ZarnAux::CtrlUtilities::LookRotationForXZ(bossPosition, position);
  actor.GetTransform().SetPositionAndRotation(position, facing);
  if (actor.PositionLocator) actor.PositionLocator->SetPosition(position);
  actor.RecordPosInfoToCenter(bossPosition);
  manager_.Landing().SingleActorStartLanding(actor, nullptr, true, 0, true);
}

void InsertedAllies::Tag(Actor& actor, const char* tag) {
  actor.Object().SetTag(tag);
  if (zarn::engine::SceneObject* avatar = actor.Avatar()) avatar->SetTag(tag);
}

}  // namespace ZarnGamePlay
