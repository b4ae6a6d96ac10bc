// The enemies of a client battle, section by section and wave by wave. Waves
// are numbered globally across the sections; the first wave of every section
// is made when the field is set up, later waves during the section's
// checkpoint battle, where they enter from behind their markers, land one by
// one and join the fight. Crusade, arena, duel and simulated PVP battles have
// a single enemy team, placed on formation slots of its own paths.
#include "battle/actors/Actor.h"
#include "battle/flow/ActorLanding.h"
#include "battle/flow/BattleManager.h"
#include "battle/flow/ClientBattleManager.h"
#include "battle/flow/TeamCircling.h"
#include "battle/heroes/Hero.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "shell/CtrlUtilities.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace ZarnGamePlay {

using ZarnAux::CtrlUtilities;
using zarn::engine::Handle;
using zarn::engine::Log;
using zarn::engine::Quaternion;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;

namespace {

// The full distance behind a marker. InstantiateEnemies takes off how far the heroes have already
// advanced.
constexpr float kWaveEntryDistance = 10;
// Seconds per place in the wave: index 0 lands at once, index 3 after 0.6.
constexpr float kLandingStagger = 0.2f;
constexpr double kJoinDelay = 0.5;
// Runs after kJoinDelay, so an enemy enters the battle camp 0.8 seconds after it has landed.
constexpr double kCampDelay = 0.3;

// The formation row of an enemy on marker `m` (1 and above).
const char* RowOfMarker(int m) {
  // Bands of seven: marker 7 is still in the front row, 8 opens the middle row, and 29 and above
  // are the back row. Marker 0 would also fall in the front row, so callers test for 1 or more
  // first.
  if (m <= 7) return "FrontRow";
  if (m <= 14) return "MiddleRow";
  if (m <= 21) return "MiddleRowA";
  if (m <= 28) return "MiddleRowB";
  return "BackRow";
}

}  // namespace

// Where one enemy is placed. The marker belongs to the scene and is not null in a returned point;
// number 0 means a scene object of the section was used instead of a numbered locator.
struct ClientBattleManager::SpawnPoint {
  const SceneObject* marker;
  std::string tag;
  int number;
};

// --- numbering

int ClientBattleManager::GetBattleSectionsCount() const {
  const auto& sections = MapLevel()->BattleSections;
  // A level without a section table, or with an empty one, counts as one section, so loops over
  // the sections run at least once.
  return sections && !sections->empty() ? static_cast<int>(sections->size()) : 1;
}

int ClientBattleManager::GetEnemyIndex(int sectionIndex) const {
  if (Module() == BattleModules::None) return 0;
  const auto& sections = MapLevel()->BattleSections;
  // Despite its name this is the current wave within a section. It is added whichever section is
  // asked for, so the result is a section's first wave just when it is 0. With 3 waves in section
  // 0, none listed for section 1 and wave 1 current, section 2 gives 1 + 3 + 1 = 5.
  int index = _curSectionIndex;
  for (int s = 0; s < sectionIndex; ++s) {
    // A section the table leaves out still has its first wave.
    const std::vector<SubSectionInfo>* waves = sections ? sections->Find(s) : nullptr;
    index += waves ? static_cast<int>(waves->size()) : 1;
  }
  return index;
}

int ClientBattleManager::GetCrusadeEnemyCount() const {
  int count = 0;
  for (const HeroList& wave : _enemyHeroes) count += static_cast<int>(wave.size());
  return count;
}

int ClientBattleManager::GetPVEEnemyCount() const {
  const auto& rows = MapLevel()->EnemyIds;
  if (!rows) return 0;
  int count = 0;
  for (int s = 0; s < GetBattleSectionsCount(); ++s) {
    // One wave is counted per section, the one GetEnemyIndex names now. With rows of 4, 2 and 5
    // enemies, two waves in section 0, one in section 1 and wave 0 current, rows 0 and 2 give 9.
    // An index outside the table adds nothing.
    const int g = GetEnemyIndex(s);
    if (g >= 0 && g < static_cast<int>(rows->size())) count += static_cast<int>((*rows)[static_cast<std::size_t>(g)].size());
  }
  return count;
}

float ClientBattleManager::GetSubEnemyBirthPosOffset(const Vector3& pos1, const Vector3& pos2) const {
  // Without a battle direction the world's forward axis is used.
  const Vector3 forward = BattleDirection ? BattleDirection->GetTransform().Forward() : Vector3::Forward();
  const float a = CtrlUtilities::AngleForXZ(forward, pos1 - pos2);
  const float d = CtrlUtilities::DistanceForXZ(pos1, pos2);
  // The part of the distance that lies along the battle direction; the sideways part drops out. At
  // distance 5 an angle of 60 degrees gives 2.5 and one of 120 gives -2.5, so a negative result
  // means pos1 lies behind pos2.
  const float along = std::abs(d * std::cos(a * std::numbers::pi_v<float> / 180));
  return a > 90 ? -along : along;
}

const std::vector<Actor*>& ClientBattleManager::GetCurrentSectionEnemies() const {
  if (_currentBattlePathIndex >= GetBattleSectionsCount()) return _emptyList;
  // Uses find, not the index operator, so that asking for a section without enemies does not add
  // an empty list to the map. The caller gets a reference to the live list.
  auto found = _enemies.find(_currentBattlePathIndex);
  return found == _enemies.end() ? _emptyList : found->second;
}

SceneObject* ClientBattleManager::GetDirection(int sectionIndex) const {
  if (sectionIndex < 0) return nullptr;
  const auto index = static_cast<std::size_t>(sectionIndex);
  const BattleModules module = Module();
  // These are the modes InstantiateEnemyHeroes sends to InstantiateCrusadeEnemy; the two lists
  // must match, since those battles do not fill _direction.
  if (module == BattleModules::PVE_Crusade_Hero || module == BattleModules::PVP_Simulator ||
      module == BattleModules::PVE_Arena || module == BattleModules::PVE_DUEL) {
    // An enemy team on its own paths: the battle faces the end of its path.
    const ZarnAux::WayPointsBehaviour* path = index < _crusadeBattlePaths.size() ? _crusadeBattlePaths[index].Get() : nullptr;
    return path && !path->WayPointsList.empty() ? path->WayPointsList.back().WPGo.Get() : nullptr;
  }
  // Filled section by section in InstantiateEnemies, so it gives null until that has run, or when
  // the section has no spawn group.
  return index < _direction.size() ? _direction[index].Get() : nullptr;
}

// --- normal battles

void ClientBattleManager::InstantiateEnemyHeroes() {
  switch (Module()) {
    case BattleModules::PVE_Crusade_Hero:
    case BattleModules::PVP_Simulator:
    case BattleModules::PVE_Arena:
    case BattleModules::PVE_DUEL: InstantiateCrusadeEnemy(); break;
    // PVE_Crusade_Monster also comes here and is spawned by sections, which is why
    // InstantiateEnemies records actor ids for that mode.
    default: InstantiateNormalPVEEnemy(); break;
  }
}

void ClientBattleManager::InstantiateNormalPVEEnemy() {
  SceneObject* object = SceneObject::Find("enemy_locations");
  if (!object) {
    Log::Warning("client battle: the scene has no \"enemy_locations\"; the battle has no enemies");
    return;
  }
  auto* locations = object->GetComponent<ZarnAux::EnemyLocations>();
  if (!locations) {
    Log::Error("client battle: \"enemy_locations\" carries no spawn markers; the battle has no enemies");
    return;
  }
  // Kept because InstantiateEnemies reads the markers through this handle, both in the loop below
  // and for waves made later.
  _enemyLocations = Handle<ZarnAux::EnemyLocations>(locations);
  const int sections = GetBattleSectionsCount();
  // Gives each section an empty slot, so no direction from an earlier set-up remains.
  _direction.assign(static_cast<std::size_t>(sections), {});
  _sectionBattleModes.clear();
  for (int i = 0; i < sections; ++i) {
    const bool authored = i < static_cast<int>(locations->Sections.size());
    if (!authored) Log::Error("client battle: section {} has no section info in the scene; it is fought in mode A", i);
    // One mode is added per section, even for one the scene lacks, so the list index stays equal
    // to the section number.
    _sectionBattleModes.push_back(authored ? locations->Sections[static_cast<std::size_t>(i)].Mode : BattleModes::BattleMode_A);
    // None marks the first wave: these enemies stand at their markers, are counted as set-up
    // births and do not land.
    InstantiateEnemies(i, SubSectionType::None);
  }
  // Comes after the loop, when the first waves have been placed from the markers.
  object->SetActive(false);
  // The later waves' units are built now, before the battle's clock starts,
  // and only taken and activated when their wave enters.
  const auto& waves = MapLevel()->BattleSections;
  int laterWaveEnemies = 0;
  for (int s = 0; waves && s < sections; ++s) {
    const std::vector<SubSectionInfo>* sectionWaves = waves->Find(s);
    const int count = sectionWaves ? static_cast<int>(sectionWaves->size()) : 1;
    // Starts at 1, because wave 0 was made above. With 2 waves in section 0 and 3 in section 1,
    // and wave 0 current, this visits the global waves 1, 3 and 4.
    for (int w = 1; w < count; ++w) {
      // Wave w of the section is made when it is the current wave: GetEnemyIndex then counts it.
      const int g = Module() == BattleModules::None ? 0 : GetEnemyIndex(s) + w;
      if (g < static_cast<int>(_enemyHeroes.size())) laterWaveEnemies += static_cast<int>(_enemyHeroes[static_cast<std::size_t>(g)].size());
    }
  }
  if (laterWaveEnemies > 0) unitFactory_->ReserveUnits(_clientActorBaseAsset, laterWaveEnemies);
}

std::optional<ClientBattleManager::SpawnPoint> ClientBattleManager::EnemySpawnPoint(int section, const EnemyLocators& group,
                                                                                    const std::vector<int>& markers,
                                                                                    std::size_t k) const {
  // Each failure in this method drops one enemy and logs it; the rest of the wave is still made.
  if (k >= markers.size()) {
    Log::Error("client battle: enemy {} of section {} has no spawn marker; it is left out", k, section);
    return std::nullopt;
  }
  const int m = markers[k];
  const SceneObject* marker = nullptr;
  std::string tag;
  // Marker numbers count from 1, so marker 1 is Locators[0], and the tag comes from the group. A
  // marker of 0 takes the section's k-th scene object and that object's own tag. A negative number
  // finds nothing and ends in the error below.
  if (m >= 1) {
    if (static_cast<std::size_t>(m) <= group.Locators.size()) marker = group.Locators[static_cast<std::size_t>(m - 1)].Get();
    tag = group.Object().Tag();
  } else if (m == 0) {
    const std::vector<SceneObject*> groups = _enemyLocations ? _enemyLocations->EnemiesInSection(section) : std::vector<SceneObject*>{};
    if (k < groups.size()) marker = groups[k];
    if (marker) tag = marker->Tag();
  }
  if (!marker) {
    Log::Error("client battle: spawn marker {} of enemy {} is not among the locators of section {}; it is left out", m,
               k, section);
    return std::nullopt;
  }
  return SpawnPoint{marker, std::move(tag), m};
}

void ClientBattleManager::InstantiateEnemies(int sectionIndex, SubSectionType subType) {
  BattleManager* manager = Coordinator();
  const ZarnAux::EnemyLocations* locations = _enemyLocations.Get();
  if (!manager || !locations) return;
  const SceneObject* first = locations->FirstEnemiesInSection(sectionIndex);
  const EnemyLocators* group = first ? first->GetComponent<EnemyLocators>() : nullptr;
  if (!group) {
    Log::Error("client battle: section {} has no spawn group; its wave has no enemies", sectionIndex);
    return;
  }
  if (sectionIndex >= static_cast<int>(_direction.size())) _direction.resize(static_cast<std::size_t>(sectionIndex) + 1);
  // Set before the wave is looked up, so the section has its direction even when the level has no
  // enemies for it.
  _direction[static_cast<std::size_t>(sectionIndex)] = group->ReferenceTrans;

  const int g = GetEnemyIndex(sectionIndex);
  if (g < 0 || g >= static_cast<int>(_enemyHeroes.size())) {
    Log::Error("client battle: the level has no enemies for wave {} (section {})", g, sectionIndex);
    return;
  }
  const HeroList& heroes = _enemyHeroes[static_cast<std::size_t>(g)];
  const auto& rows = MapLevel()->Locations;
  // Stands in when the level has no marker row for the wave. It is static so the reference stays
  // valid; each enemy then fails the marker check and is left out.
  static const std::vector<int> kNoMarkers;
  const std::vector<int>& markers =
      rows && g < static_cast<int>(rows->size()) ? (*rows)[static_cast<std::size_t>(g)] : kNoMarkers;

  _crusadeEnemyActorIDs.clear();
  std::vector<Actor*>& enemies = _enemies[sectionIndex];
  // The dead leave the list but still count among the battle's kills.
  _droppedDeadEnemies += static_cast<int>(std::count_if(enemies.begin(), enemies.end(), [](const Actor* a) { return a && a->IsDead(); }));
  // Must follow the count above, or the dead would vanish from the kills. Enemies still alive stay
  // in the list and fight on beside the new wave.
  std::erase_if(enemies, [](const Actor* actor) { return !actor || actor->IsDead(); });

  const bool laterWave = subType != SubSectionType::None;
  const SceneObject* reference = group->ReferenceTrans.Get();
  // How far the team's centre is past the section's reference point. It stays 0 for a first wave,
  // which is not moved off its markers.
  const float advanced =
      laterWave && reference
          ? GetSubEnemyBirthPosOffset(manager->Circling().GetBattleTeamCenterPosition(), reference->GetTransform().Position())
          : 0.0f;
  // Later waves of other types appear at their markers, as do all enemies of a section without a
  // reference point.
  const bool enterFromBehind = reference && (subType == SubSectionType::Time || subType == SubSectionType::LeftCount);
  const Handle<ClientBattleManager> self(this);
  int made = 0;
  for (std::size_t k = 0; k < heroes.size(); ++k) {
    const std::optional<SpawnPoint> spawn = EnemySpawnPoint(sectionIndex, *group, markers, k);
    // An enemy left out keeps its index, so the ones after it still match their own markers and
    // landing times.
    if (!spawn) continue;
    const int id = GenerateActorId();
    if (Module() == BattleModules::PVE_Crusade_Monster) _crusadeEnemyActorIDs.push_back(id);
    Vector3 position = spawn->marker->GetTransform().Position();
    // With the heroes 4 ahead of the reference the enemy starts 6 behind its marker, with them 2
    // short of it 12 behind. Past 10 the shift changes sign and moves it forward. Enemies placed
    // by marker 0 are not shifted.
    if (spawn->number >= 1 && enterFromBehind) {
      // They enter from behind their markers, the further the less the heroes have advanced.
      position += reference->GetTransform().Rotation() * Vector3::Back() * (kWaveEntryDistance - advanced);
    }
    Actor* actor = MakeUnit(_clientActorBaseAsset, "Enemy" + std::to_string(sectionIndex) + "_" + std::to_string(id),
                            spawn->tag.c_str(), position, spawn->marker->GetTransform().Rotation());
    if (Module() == BattleModules::PVE_Teach && laterWave && spawn->tag == "Boss") {
      actor->GetTransform().LookAt(manager->Circling().GetBattleTeamCenterPosition());
    }
    manager->AddActor(id, actor);
    // Set before the birth, because the birth callback can call InstantiateProfessionBattleHeros,
    // which asks the coordinator for the current boss.
    if (spawn->tag == "Boss") manager->SetCurrentBossActor(actor);
    // Later waves are left out of this count; they are tracked by the two sub-section counters at
    // the end.
    if (!laterWave) ++countedBirths_;
    unitFactory_->Birth(BattleUnitKind::Client, *actor, BattleSide::Enemy, id, heroes[k], laterWave,
                        [self, laterWave, k](Actor* born) {
                          ClientBattleManager* owner = self.Get();
                          if (!owner) return;
                          if (BattleManager* coordinator = owner->Coordinator()) coordinator->RefreshAvatarLoadedState();
                          owner->EnemyInstantiatedCallBack(born, laterWave, static_cast<int>(k));
                        });
    // A marker of 0 names no row, so the actor's sequence is left as it is.
    if (spawn->number >= 1) actor->FormationSequence = RowOfMarker(spawn->number);
    enemies.push_back(actor);
    ++made;
  }
  if (laterWave) {
    // Takes the number really made, not the size of the wave: an enemy left out never joins, and
    // the loaded count would then never reach the total. The joins raise that count after their
    // waits, by which time both values are set.
    _currentSubSectionEnemyTotalCount = made;
    _currentSubSectionEnemyLoadedCount = 0;
  }
}

void ClientBattleManager::EnemyInstantiatedCallBack(Actor* actor, bool isSubSectionEnemy, int index) {
  BattleManager* manager = Coordinator();
  if (!actor || !manager) return;
  // Comes before the wave test, so a boss of a first wave brings the allies in too.
  if (actor->Object().CompareTag("Boss")) InstantiateProfessionBattleHeros();
  if (!isSubSectionEnemy) return;
  const Handle<ClientBattleManager> self(this);
  // The landing's end starts the join, and the index spreads the wave out in time. The actor is
  // passed on as a handle because it may be gone by then.
  manager->Landing().SingleActorStartLanding(*actor, [self, landed = Handle<Actor>(actor)](Actor*) {
    if (ClientBattleManager* owner = self.Get()) owner->StartRoutine(owner->JoinCheckPointBattle(landed));
  }, false, static_cast<float>(index) * kLandingStagger, true);
}

zarn::engine::Routine ClientBattleManager::JoinCheckPointBattle(Handle<Actor> actor) {
  co_await zarn::engine::WaitSeconds(kJoinDelay);
  // The handle is resolved again after each wait, since the actor can disappear in between. A
  // pointer kept across the wait could dangle.
  if (Actor* joining = actor.Get()) unitFactory_->StartCheckPointBattle(*joining);
  co_await zarn::engine::WaitSeconds(kCampDelay);
  BattleManager* manager = Coordinator();
  if (Actor* joining = actor.Get(); joining && manager) manager->InsertTargetToBattleCamp(*joining);
  // Once the whole wave is in, every actor picks its default target again.
  if (++_currentSubSectionEnemyLoadedCount == _currentSubSectionEnemyTotalCount) {
    // Reached when the counter equals the total, so once per wave. An actor that vanished while
    // joining is counted as well, or the others would never be told to retarget.
    ZarnNotification::NotificationCenter::GetInstance().PostNotification(
        ZarnNotification::Events::RETARGET_ACTOR_DEFAULT_TARGET);
  }
}

void ClientBattleManager::WarmJoinRoutines(std::size_t count) {
  // The routines get empty handles, are held side by side and are dropped together on return. Made
  // and dropped one at a time, they could all use the same memory. None of them is handed to
  // StartRoutine.
  std::vector<zarn::engine::Routine> frames;
  frames.reserve(count);
  while (frames.size() < count) frames.push_back(JoinCheckPointBattle(Handle<Actor>()));
}

void ClientBattleManager::InstantiateProfessionBattleHeros() {
  BattleManager* manager = Coordinator();
  // Called for each boss that is born, so modes other than the profession challenge and levels
  // without allies leave here.
  if (!manager || Module() != BattleModules::PVE_ProfessionChallenge || _professionNPCHeroes.empty()) return;
  const SceneObject* boss = manager->CurrentBoss();
  if (!boss) {
    Log::Error("client battle: the profession challenge has no boss to place its allies around");
    return;
  }
  const Vector3 b = boss->GetTransform().Position();
  const float bossRadius = manager->CurrentBossActor() ? manager->CurrentBossActor()->ActorRadius() : 0.0f;
  // Row i of the level's ally rows (the empty ones made no ally) places ally i.
  std::vector<std::vector<int>> rows = MapLevel()->ProfessionNPC.value_or(std::vector<std::vector<int>>{});
  // Works on a copy of the level's rows, so removing the empty ones does not touch the level data.
  std::erase_if(rows, [](const std::vector<int>& row) { return row.empty(); });
  for (std::size_t i = 0; i < _professionNPCHeroes.size(); ++i) {
    const HeroPtr& hero = _professionNPCHeroes[i];
    const int id = GenerateActorId();
    // Made at the origin and moved further down, once the hero's range and the angle are known.
    Actor* actor = MakeUnit(_clientActorBaseAsset, "Alliance" + std::to_string(id), "Alliance", {}, Quaternion::Identity());
    manager->AllActors[id] = actor;
    unitFactory_->Birth(BattleUnitKind::Client, *actor, BattleSide::Player, id, hero, false, nullptr);
    manager->AllianceTeam.push_back(actor);
    // The angle is the second number of the row, so a shorter row cannot give one.
    const bool hasAngle = i < rows.size() && rows[i].size() >= 2;
    if (!hasAngle) Log::Error("client battle: ally {} of the profession challenge has no angle; it stands at 0 degrees", id);
    const float angle = hasAngle ? static_cast<float>(rows[i][1]) : 0.0f;
    const float range = hero ? hero->AttackRange() : 0.0f;
    // The ally stands at its attack range measured from the boss's edge. With range 4, boss radius
    // 1 and angle 90 it is 5 from the centre, in the world's forward direction turned 90 degrees
    // about the up axis. Without a hero the range is 0.
    const Vector3 place = b + Quaternion::AngleAxis(angle, Vector3::Up()) * Vector3::Forward() * (range + bossRadius);
    actor->GetTransform().SetPositionAndRotation(place, CtrlUtilities::LookRotationForXZ(b, place));
    // The locator is moved along with the actor so that the two do not start apart.
    if (actor->PositionLocator) actor->PositionLocator->SetPosition(place);
    actor->RecordPosInfoToCenter(b);
  }
}

// --- the single enemy team

void ClientBattleManager::InstantiateCrusadeEnemy() {
  BattleManager* manager = Coordinator();
  if (!manager) return;
  _crusadeEnemyActorIDs.clear();
  std::vector<Actor*>& enemies = _enemies[0];
  // Emptied without adding the dead to the dropped count, unlike a new wave in InstantiateEnemies.
  enemies.clear();
  if (_enemyHeroes.empty()) return;
  const Handle<ClientBattleManager> self(this);
  // Just the first hero list is used; further lists would not be spawned here.
  for (const HeroPtr& hero : _enemyHeroes.front()) {
    const int id = GenerateActorId();
    _crusadeEnemyActorIDs.push_back(id);
    // The actors are made at the origin, and SetCrusadeEnemiesPosition moves them to their slots.
    Actor* actor = MakeUnit(_clientActorBaseAsset, "Enemy" + std::to_string(id), "Enemy", {}, Quaternion::Identity());
    manager->AllActors[id] = actor;
    enemies.push_back(actor);
    InsertBattleDamageStatistics(id);
    // Counted like the first waves of a normal battle, as the whole team is there from the start.
    ++countedBirths_;
    unitFactory_->Birth(BattleUnitKind::Client, *actor, BattleSide::Enemy, id, hero, false, [self](Actor*) {
      ClientBattleManager* owner = self.Get();
      if (BattleManager* coordinator = owner ? owner->Coordinator() : nullptr) coordinator->RefreshAvatarLoadedState();
    });
  }
}

void ClientBattleManager::SetCrusadeEnemiesPosition() {
  // The formation locators are set up before the slots are asked for below.
  SetupCrusadeFormationLocators();
  const auto found = _enemies.find(0);
  if (found == _enemies.end()) return;
  for (std::size_t i = 0; i < found->second.size(); ++i) {
    Actor* actor = found->second[i];
    // The place in the enemy list is the slot number, so the order of the heroes decides the
    // formation. An actor for which no slot is found stays where it is.
    const zarn::engine::Transform* slot = GetPlayerPositionGuide(0, 0, static_cast<int>(i), BattleSide::Enemy);
    if (actor && slot) actor->GetTransform().SetPositionAndRotation(slot->Position(), slot->Rotation());
  }
}

}  // namespace ZarnGamePlay
