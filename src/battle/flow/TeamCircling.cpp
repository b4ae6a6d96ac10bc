/*
 * Moves the player's team around the boss and works out its centre and speeds. Drag commands are
 * passed to the server or client battle by battle type. The marker is first placed by
 * CaculateTeamCenterLocatorPos, which also sets AroundRadius; CalculateCenterLocatorPos then
 * relies on that radius for each turning step. Angles, the wall flag and the buff sums live in the
 * coordinator, so other code can change them between calls.
 */
#include "battle/flow/TeamCircling.h"

#include "battle/actors/Actor.h"
#include "battle/actors/ActorBuffState.h"
#include "battle/flow/BattleManager.h"
#include "battle/heroes/Hero.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "shell/CtrlUtilities.h"

namespace ZarnGamePlay {

using ZarnAux::CtrlUtilities;
using zarn::engine::Quaternion;
using zarn::engine::Vector3;

namespace {

Vector3 PositionOf(const Actor& actor) { return actor.GetTransform().Position(); }

// The mean position of the living actors of the lists; none lives: nothing.
template <class... Lists> std::optional<Vector3> MeanOfLiving(const Lists&... lists) {
  Vector3 sum;
  int count = 0;
  auto add = [&](const std::vector<Actor*>& list) {
    for (const Actor* actor : list) {
      if (!actor || actor->IsDead()) continue;
      sum += PositionOf(*actor);
      ++count;
    }
  };
  (add(lists), ...);
  // The lists are pooled, so each living actor weighs the same: three at x = 0 in one list and one
  // at x = 4 in another give 1, not 2.
  if (count == 0) return std::nullopt;
  return sum / static_cast<float>(count);
}

}  // namespace

void TeamCircling::MoveTeamInBattleModeB(float angle) {
  const BattleTypes type = manager_.CurrentBattleType();
  // Other battle types ignore the command, and so does a team in which no living member can move.
  if ((type != BattleTypes::MPVE && type != BattleTypes::PVE) || !CanMoveTeamInBattle()) return;
  if (type == BattleTypes::MPVE) manager_.Services().Server->MoveTeamInBattleModeB(angle);
  else manager_.Services().Client->MoveTeamInBattleModeB(angle);
}

// Unlike the move command, stopping doesn't ask whether the team can move, so a team held fast
// during a drag can still be stopped.
void TeamCircling::StopMoveTeamInModeB() {
  const BattleTypes type = manager_.CurrentBattleType();
  if (type == BattleTypes::MPVE) manager_.Services().Server->StopMoveTeamInModeB();
  else if (type == BattleTypes::PVE) manager_.Services().Client->StopMoveTeamInModeB();
}

bool TeamCircling::CanMoveTeamInBattle() const {
  for (const Actor* actor : manager_.PlayerTeam) {
    if (!actor || actor->IsDead()) continue;
    const ActorBuffState* buffs = actor->BuffState();
    // One free member is enough, and an actor without a buff state counts as free. An empty or
    // wholly dead team falls through to false.
    if (!buffs || !buffs->IsCanNotMove()) return true;
  }
  return false;
}

// Positive angles are clockwise. An angle of 0 is not blocked by either flag.
bool TeamCircling::IsBlockedByAirWall(float angle) const {
  const AroundDirection flag = manager_.AirWallBlockFlag;
  return (flag == AroundDirection::Clockwise && angle > 0) || (flag == AroundDirection::Anticlockwise && angle < 0);
}

void TeamCircling::CalculateCenterLocatorPos() {
  zarn::engine::SceneObject* centre = manager_.TeamCenterLocator;
  zarn::engine::SceneObject* boss = manager_.CurrentBoss();
  // A blocked step returns before the flag is cleared, so the wall holds while the team pushes
  // against it. With the flag Clockwise, an AroundAngle of 2 changes nothing, while -2 clears the
  // flag and moves the marker.
  if (!centre || !boss || IsBlockedByAirWall(manager_.AroundAngle)) return;
  manager_.AirWallBlockFlag = AroundDirection::None;
  zarn::engine::Transform& transform = centre->GetTransform();
  const Vector3 bossPosition = boss->GetTransform().Position();
  const Vector3 current = transform.Position();
  // The bearing from the boss to the marker, plus this step's turn: 30 degrees and an AroundAngle
  // of 2 give 32. The position is rebuilt from the radius, so the distance doesn't drift over many
  // steps.
  const Quaternion turn = CtrlUtilities::LookRotationForXZ(current, bossPosition) *
                          Quaternion::AngleAxis(manager_.AroundAngle, Vector3::Up());
  Vector3 position = bossPosition + (turn * Vector3::Forward()) * manager_.AroundRadius;
  // Keeps the marker at its own height, since the circle was computed at the boss's.
  position.y = current.y;
  transform.SetPositionAndRotation(position, CtrlUtilities::LookRotationForXZ(bossPosition, position));
}

void TeamCircling::CaculateTeamCenterLocatorPos() {
  zarn::engine::SceneObject* boss = manager_.CurrentBoss();
  if (!boss) return;
  const Actor* bossActor = manager_.CurrentBossActor();
  const float radius = bossActor && bossActor->GetHero() ? bossActor->GetHero()->CharacterItem->PositionRadius : 0.0f;
  // Set before the checks on the marker and the battle type, so the radius is renewed even when
  // the marker stays put. A PositionRadius of 3 gives 8.5; without a hero it is 5.5.
  manager_.AroundRadius = radius + kRadiusMargin;
  zarn::engine::SceneObject* centre = manager_.TeamCenterLocator;
  if (!centre) return;
  zarn::engine::Transform& transform = centre->GetTransform();
  const zarn::engine::Transform& bossTransform = boss->GetTransform();
  const Vector3 bossPosition = bossTransform.Position();
  switch (manager_.CurrentBattleType()) {
    case BattleTypes::MPVE: {
      const std::optional<Vector3> position = manager_.Services().Server->LocalAllianceMovingPosition();
      // With no position from the server the marker keeps its old place.
      if (!position) return;
      transform.SetPositionAndRotation(*position, CtrlUtilities::LookRotationForXZ(bossPosition, *position));
      break;
    }
    case BattleTypes::PVE: {
      // The boss's x and z with the marker's own height, so the marker ends up in front of the
      // boss without taking over its height.
      const Vector3 base(bossPosition.x, transform.Position().y, bossPosition.z);
      transform.SetPosition(base + bossTransform.Forward() * manager_.AroundRadius);
      const Quaternion rotation = bossTransform.Rotation();
      transform.SetEulerAngles(Vector3(rotation.x, bossTransform.EulerAngles().y - 180.0f, rotation.z));
      break;
    }
    default:
      break;
  }
}

Vector3 TeamCircling::GetBattleTeamCenterPosition() const {
  // A checkpoint battle takes the middle of both sides' living actors; in other states the first
  // living player actor stands for the team. With nobody alive both give (0, 0, 0).
  if (manager_.Services().Client->CurrentState() == BattleStates::CheckPointBattle) {
    return MeanOfLiving(manager_.PlayerTeam, manager_.EnemyTeam()).value_or(Vector3());
  }
  for (const Actor* actor : manager_.PlayerTeam) {
    if (actor && !actor->IsDead()) return PositionOf(*actor);
  }
  return {};
}

Vector3 TeamCircling::GetplayerTeamCenterPos() const { return MeanOfLiving(manager_.PlayerTeam).value_or(Vector3()); }

float TeamCircling::PerLivingPlayer(int attribute) const {
  const int alive = manager_.Services().Client->PlayerAliveCount();
  const std::vector<float>& values = manager_.TeamBuffAffectAttributes;
  // Avoids dividing by zero and reading past a short buff array. The share grows as heroes fall: a
  // sum of 0.6 is 0.2 each for three living heroes and 0.3 for two.
  if (alive <= 0 || attribute >= static_cast<int>(values.size())) return 0;
  return values[attribute] / static_cast<float>(alive);
}

float TeamCircling::TeamMoveSpeedPercent() const {
  return PerLivingPlayer(static_cast<int>(TeamBuffAttribute::MoveSpeedPercent));
}

int TeamCircling::TeamDisturbDirection() const {
  const std::vector<float>& values = manager_.TeamBuffAffectAttributes;
  const auto index = static_cast<std::size_t>(TeamBuffAttribute::DisturbDirection);
  // Only the sign of the undivided sum matters: above 0 it swaps the two directions, otherwise
  // they stay as they are.
  return index < values.size() && values[index] > 0 ? -1 : 1;
}

float TeamCircling::GetClockwiseTeamMoveSpeed() const {
  // The percent is a fraction: 0.2 gives 1.2 * 0.5 = 0.6, or -0.6 while disturbed. The
  // anticlockwise speed has the same size and the opposite sign.
  return (1 + TeamMoveSpeedPercent()) * 0.5f * static_cast<float>(TeamDisturbDirection());
}

float TeamCircling::GetAnticlockwiseTeamMoveSpeed() const {
  return (1 + TeamMoveSpeedPercent()) * -0.5f * static_cast<float>(TeamDisturbDirection());
}

float TeamCircling::InitialMovepeed() const { return PerLivingPlayer(static_cast<int>(TeamBuffAttribute::InitialMovepeed)); }

}  // namespace ZarnGamePlay
