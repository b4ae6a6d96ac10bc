// The team around the boss in battle mode B. At the checkpoint battle's start
// every living hero gets a place on a ring about the boss: the heroes of one
// attack range fan out from the line boss to team centre by the boss station's
// gap angle (0, -g, +g, -2g, +2g, ... for an odd count; -g/2, +g/2, -2g, +2g,
// ... for an even one) at the boss's radius plus their range. The drag turns
// the whole team around the boss; the strategy buttons regroup it.
#include "battle/actors/Actor.h"
#include "battle/flow/BattleManager.h"
#include "battle/flow/ClientBattleManager.h"
#include "battle/flow/TeamCircling.h"
#include "battle/heroes/Hero.h"
#include "platform/engine/Log.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "records/heroes/HeroCharacterItem.h"
#include "shell/CtrlUtilities.h"

#include <cmath>
#include <map>
#include <vector>

namespace ZarnGamePlay {

using zarn::engine::Log;
using zarn::engine::Quaternion;
using zarn::engine::Vector3;

namespace {

constexpr int kTogether = 1, kSeparation = 2;
// The together strategy: side offset of a row's first two heroes.
constexpr float kTogetherSide = 0.9f;

bool Alive(const Actor* actor) { return actor && !actor->IsDead() && actor->GetHero(); }

// Moves the hero's place to (x, z) of `place` at the hero's own height.
void MovePlace(Actor& hero, const Vector3& place) {
  if (!hero.PositionLocator) {
    Log::Error("mode B: hero {} has no place locator; it keeps its place", hero.ActorId);
    return;
  }
  hero.PositionLocator->SetPosition(Vector3(place.x, hero.GetTransform().Position().y, place.z));
}

// The turn in degrees of place number k among n heroes of one range, g apart.
float RingTurn(int k, int n, float g) {
  if (n % 2 == 0 && k <= 2) g *= 0.5f;
  const float steps = std::ceil(static_cast<float>(k) / 2.0f);
  return steps * g * (k % 2 == 0 ? 1.0f : -1.0f);
}

using RangeCounts = std::map<float, int>;

// Empties the map, keeping its nodes in `spare` for later keys.
void ClearKeepingNodes(RangeCounts& counts, std::vector<RangeCounts::node_type>& spare) {
  while (!counts.empty()) spare.push_back(counts.extract(counts.begin()));
}

// The count of `key`, a new one at 0 made from a spare node when there is one.
int& CountOf(RangeCounts& counts, float key, std::vector<RangeCounts::node_type>& spare) {
  if (const auto found = counts.find(key); found != counts.end()) return found->second;
  if (spare.empty()) return counts[key];
  RangeCounts::node_type node = std::move(spare.back());
  spare.pop_back();
  node.key() = key;
  node.mapped() = 0;
  return counts.insert(std::move(node)).position->second;
}

}  // namespace

void ClientBattleManager::ReserveRangeRecords() {
  const BattleManager* manager = Coordinator();
  const std::size_t heroes = manager ? manager->PlayerTeam.size() : 0;
  // Each of the two maps holds at most one node per hero.
  _spareRangeNodes.reserve(_spareRangeNodes.size() + _attackRangeRecords.size() + _seprationRecords.size() + 2 * heroes);
  RangeCounts made;
  while (_spareRangeNodes.size() + _attackRangeRecords.size() + _seprationRecords.size() < 2 * heroes) {
    made[static_cast<float>(made.size())] = 0;
    _spareRangeNodes.push_back(made.extract(made.begin()));
  }
  ReadBossStations();
}

void ClientBattleManager::ConfigAttackRangeRecords() {
  ClearKeepingNodes(_attackRangeRecords, _spareRangeNodes);
  const BattleManager* manager = Coordinator();
  if (!manager) return;
  for (const Actor* hero : manager->PlayerTeam) {
    if (Alive(hero)) ++CountOf(_attackRangeRecords, hero->GetHero()->AttackRange(), _spareRangeNodes);
  }
}

void ClientBattleManager::ConfigPlayerPosInModeB() {
  const BattleManager* manager = Coordinator();
  const zarn::engine::SceneObject* boss = manager ? manager->CurrentBoss() : nullptr;
  if (!boss) {
    Log::Error("mode B: no boss to place the heroes around");
    return;
  }
  const Actor* bossActor = manager->CurrentBossActor();
  const float radius = bossActor && bossActor->GetHero() ? bossActor->GetHero()->CharacterItem->PositionRadius : 0.0f;
  PlaceHeroesOnRing(boss->GetTransform().Position(), radius, true);
}

void ClientBattleManager::CacculateSeparationFormation() {
  const BattleManager* manager = Coordinator();
  const Actor* boss = manager ? manager->CurrentBossActor() : nullptr;
  if (!boss) {
    Log::Error("mode B: no boss to separate the heroes around");
    return;
  }
  PlaceHeroesOnRing(boss->GetTransform().Position(), boss->ActorRadius(), false);
}

void ClientBattleManager::PlaceHeroesOnRing(const Vector3& boss, float radius, bool onGround) {
  const BattleManager* manager = Coordinator();
  const zarn::engine::SceneObject* centre = manager->TeamCenterLocator;
  if (!centre) {
    Log::Error("mode B: the scene has no team centre; the heroes keep their places");
    return;
  }
  const Vector3 centrePosition = centre->GetTransform().Position();
  const Quaternion facing = onGround ? ZarnAux::CtrlUtilities::LookRotationForXZ(centrePosition, boss)
                                     : Quaternion::LookRotation(centrePosition - boss);
  ClearKeepingNodes(_seprationRecords, _spareRangeNodes);
  for (Actor* hero : manager->PlayerTeam) {
    if (!Alive(hero)) continue;
    const float range = hero->GetHero()->AttackRange();
    const auto counted = _attackRangeRecords.find(range);
    const int n = counted == _attackRangeRecords.end() ? 1 : counted->second;
    const float gap = GetSeprationAngleInModeB(radius, n);
    const auto next = _seprationRecords.find(range);
    const int k = next != _seprationRecords.end() ? next->second : n % 2 == 0 ? 1 : 0;
    const Quaternion direction = facing * Quaternion::AngleAxis(RingTurn(k, n, gap), Vector3::Up());
    MovePlace(*hero, boss + (direction * Vector3::Forward()) * (radius + range));
    if (onGround) hero->RecordPosInfoToCenter(centrePosition);
    CountOf(_seprationRecords, range, _spareRangeNodes) = k + 1;
  }
}

void ClientBattleManager::CacculateTogetherFormation() {
  const BattleManager* manager = Coordinator();
  const zarn::engine::SceneObject* centre = manager ? manager->TeamCenterLocator : nullptr;
  if (!centre) {
    Log::Error("mode B: the scene has no team centre to gather the heroes on");
    return;
  }
  const Vector3 c = centre->GetTransform().Position();
  const Quaternion q = centre->GetTransform().Rotation();
  const Vector3 right = q * Vector3::Right(), left = q * Vector3::Left(), back = q * Vector3::Back();
  // Rows of three, dead heroes keeping their slot: two at the sides of row
  // `a`, the third on the centre line one step behind them.
  float a = -1;
  for (std::size_t i = 0; i < manager->PlayerTeam.size(); ++i) {
    Actor* hero = manager->PlayerTeam[i];
    Vector3 place;
    switch (i % 3) {
      case 0: place = c + right * kTogetherSide + back * a; break;
      case 1: place = c + left * kTogetherSide + back * a; break;
      default: place = c + back * (a + 1); a += 2; break;
    }
    if (hero) MovePlace(*hero, place);
  }
}

void ClientBattleManager::SetPlayerTeamStrategyMoving(int mode) {
  if (mode != kTogether && mode != kSeparation) {
    Log::Error("mode B: strategy {} is neither together (1) nor separated (2); the team keeps its formation", mode);
    return;
  }
  IsMovingTeam = false;
  if (mode == kSeparation) CacculateSeparationFormation();
  else CacculateTogetherFormation();
  if (const BattleManager* manager = Coordinator()) {
    for (Actor* hero : manager->PlayerTeam) {
      if (Alive(hero)) hero->StartStrategyMoving(mode);
    }
  }
}

bool ClientBattleManager::CanMoveTeam() const {
  const BattleManager* manager = Coordinator();
  if (!manager) return false;
  bool anyAlive = false;
  for (const Actor* hero : manager->PlayerTeam) {
    if (!hero || hero->IsDead()) continue;
    if (!hero->IsInBattlePostion) return false;
    anyAlive = true;
  }
  return anyAlive;
}

void ClientBattleManager::MoveTeamInBattleModeB(float angle) {
  if (!CanMoveTeam()) return;
  BattleManager* manager = Coordinator();
  manager->AroundAngle = angle;
  IsMovingTeam = true;
  for (Actor* hero : manager->PlayerTeam) {
    if (hero && !hero->IsDead()) hero->StartAroundTarget(angle);
  }
  for (Actor* summon : SummonTeam) {
    if (summon && summon->Object().CompareTag("Player")) summon->StartAroundTarget(angle);
  }
}

void ClientBattleManager::StopMoveTeamInModeB() {
  if (!CanMoveTeam()) return;
  IsMovingTeam = false;
  for (Actor* hero : Coordinator()->PlayerTeam) {
    if (hero && !hero->IsDead()) hero->StopAroundTarget();
  }
  for (Actor* summon : SummonTeam) {
    if (summon && summon->Object().CompareTag("Player")) summon->StopAroundTarget();
  }
}

void ClientBattleManager::OnPhysicsStep() {
  BattleManager* manager = Coordinator();
  if (IsMovingTeam && manager && manager->CurrentBattleType() != BattleTypes::None) manager->Circling().CalculateCenterLocatorPos();
}

}  // namespace ZarnGamePlay
