/*
 * Stops the circling team at a wall by comparing its turning direction with the one recorded at an
 * earlier stop, and hides checkpoint triggers on creation. A contact is filtered down to a
 * player-tagged actor first; a block then records the direction and halts the client battle's
 * team.
 */
#include "battle/flow/AirWall.h"

#include "battle/actors/Actor.h"
#include "battle/flow/BattleManager.h"
#include "battle/flow/ClientBattleManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/Json.h"

namespace ZarnGamePlay {

ZARN_COMPONENT(AirWall);
ZARN_COMPONENT(CheckPointTrigger);

AroundDirection AirWall::GetCurrentAroundDirection(float aroundAngle) noexcept {
  if (aroundAngle > 0) return AroundDirection::Clockwise;
  if (aroundAngle < 0) return AroundDirection::Anticlockwise;
  return AroundDirection::None;
}

bool AirWall::CanNotThroughTheWall(AroundDirection recorded, AroundDirection turning) noexcept {
  // After a clockwise stop, an AroundAngle of 5 is blocked again and -5 passes.
  return recorded == AroundDirection::None || recorded == turning;
}

void AirWall::OnZoneEntered(zarn::engine::ContactVolume& collider) {
  // The actor is looked for only on the direct parent of the object holding the contact volume.
  zarn::engine::SceneObject* parent = collider.Object().Parent();
  const Actor* actor = parent ? parent->GetComponent<Actor>() : nullptr;
  if (!actor || !actor->Object().CompareTag("Player")) return;
  const BattleManager* manager = BattleManager::Instance.Get();
  if (!manager) return;
  if (CanNotThroughTheWall(manager->AirWallBlockFlag, GetCurrentAroundDirection(manager->AroundAngle))) StopActorsMove();
}

// Expects a live battle manager, which OnZoneEntered has checked before calling.
void AirWall::StopActorsMove() {
  BattleManager* manager = BattleManager::Instance.Get();
  // Not turning at all counts as turning anticlockwise.
  manager->AirWallBlockFlag = manager->AroundAngle > 0 ? AroundDirection::Clockwise : AroundDirection::Anticlockwise;
  if (ClientBattleManager* client = ClientBattleManager::Instance.Get()) client->IsMovingTeam = false;
}

void CheckPointTrigger::Deserialize(const zarn::io::Json& fields) {
  CheckPointNumber = fields.value("CheckPointNumber", CheckPointNumber);
}

void CheckPointTrigger::OnCreated() { Object().SetActive(false); }

}  // namespace ZarnGamePlay
