// The formations on the paths: at every way point of a path a group of slot
// objects, member i of a side standing on slot i. Groups are built lazily,
// path by path, under the formation containers; the layout of a group depends
// on the side's short-range members (BattleFormations.h has the geometry).
// The player's later paths are made before the battle's clock starts, out of
// sight, and laid out for the team when it moves on to them, so that moving
// on makes no objects unless the team then needs more slots.
#include "battle/actors/Actor.h"
#include "battle/flow/BattleManager.h"
#include "battle/flow/ClientBattleManager.h"
#include "battle/heroes/Hero.h"
#include "config/GlobalConstants.h"
#include "config/GlobalSetting.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "records/StaticConfigManager.h"
#include "records/maps/MapEnemyRecords.h"

#include <algorithm>
#include <exception>
#include <string>

namespace ZarnGamePlay {

using zarn::engine::Handle;
using zarn::engine::Log;
using zarn::engine::SceneObject;

namespace {

// A setting of the PVP rows layout; 0 (error logged) when the table has none.
float PvpSpacing(const std::string& name) {
  try {
    return ZarnAux::GlobalSetting::GetValueByName(name);
  } catch (const std::exception& e) {
    Log::Error("formation: the setting \"{}\" cannot be read ({}); 0 is used", name, e.what());
    return 0;
  }
}

}  // namespace

// A path that is already built costs nothing. With path 0 built and 3 asked for, the loop builds
// 1, 2 and 3. A missing path stops it there, and later paths stay unbuilt too, since skipping one
// would put the next path's groups at the wrong index.
void ClientBattleManager::SetupFormationLocators(int pathIndex) {
  SceneObject* container = _formationContainer.Get();
  // Paths not reached yet are built in order, so path p's groups sit at p.
  while (static_cast<int>(_playerPositions.size()) <= pathIndex) {
    const std::size_t p = _playerPositions.size();
    const ZarnAux::WayPointsBehaviour* path = p < _battlePaths.size() ? _battlePaths[p].Get() : nullptr;
    if (!container || !path) {
      Log::Error("formation: the scene has no path {} to build the heroes' formation on", p);
      return;
    }
    // Appends exactly one entry, which is what moves the loop on. An early return added to
    // BuildFormationPath without the append would make the loop endless.
    BuildFormationPath(*container, static_cast<int>(p), *path, BattleSide::Player, _playerPositions);
  }
}

void ClientBattleManager::SetupCrusadeFormationLocators() {
  SceneObject* container = _crusadeFormationContainer.Get();
  // A negative index turns into a very large unsigned number, fails the size test on the next line
  // and ends in the error branch.
  const auto index = static_cast<std::size_t>(_currentBattlePathIndex);
  const ZarnAux::WayPointsBehaviour* path = index < _crusadeBattlePaths.size() ? _crusadeBattlePaths[index].Get() : nullptr;
  if (!container || !path) {
    Log::Error("formation: the scene has no enemy path {} to build the enemy team's formation on", index);
    return;
  }
  BuildFormationPath(*container, _currentBattlePathIndex, *path, BattleSide::Enemy, _crusadePlayerPositions);
}

// Takes the groups made in advance if they are still usable, and makes new ones otherwise; either
// way they are then moved and laid out for the team as it is now. The result is appended to the
// list, so the caller has to call in path order if the position is to match the index.
void ClientBattleManager::BuildFormationPath(SceneObject& container, int index, const ZarnAux::WayPointsBehaviour& path,
                                             BattleSide side, std::vector<std::vector<Handle<SceneObject>>>& into) {
  const auto at = static_cast<std::size_t>(index);
  std::vector<Handle<SceneObject>> groups;
  // Moving the groups out leaves the spare entry empty, so the same objects cannot be handed out
  // twice. Only the player's side has spares.
  if (side == BattleSide::Player && at < _spareFormationPaths.size()) groups = std::move(_spareFormationPaths[at]);
  // The spare groups are used only if there is one for each way point and all their objects still
  // exist. The loop below follows these handles without testing them.
  const bool spare = groups.size() == path.WayPointsList.size() && !groups.empty() &&
                     std::all_of(groups.begin(), groups.end(), [](const Handle<SceneObject>& g) { return g.Get(); });
  if (spare) {
    // The parent is the path object that ReserveFormationPaths switched off; switching it on
    // brings back all groups of the path at once.
    groups.front().Get()->Parent()->SetActive(true);
  } else {
    groups = MakeFormationPath(container, index, path);
  }
  for (std::size_t k = 0; k < path.WayPointsList.size(); ++k) {
    SceneObject& group = *groups[k].Get();
    // The group stands on its way point, so the group itself guides to it.
    if (const SceneObject* point = path.WayPointsList[k].WPGo.Get()) {
      // The group is moved before its slots are placed, since children are carried along when
      // their parent moves.
      group.GetTransform().SetPositionAndRotation(point->GetTransform().Position(), point->GetTransform().Rotation());
    }
    CreateFormationLocators(group, path.WayPointsList[k], side);
  }
  into.push_back(std::move(groups));
}

// Makes one path object, such as "path_2", with a child "wayPoint0", "wayPoint1" and so on for its
// way points. Group k belongs to way point k, and it has no slots yet; the two callers add them.
std::vector<Handle<SceneObject>> ClientBattleManager::MakeFormationPath(SceneObject& container, int index,
                                                                        const ZarnAux::WayPointsBehaviour& path) {
  SceneObject& pathObject = SceneObject::Create("path_" + std::to_string(index), &container);
  std::vector<Handle<SceneObject>> groups;
  groups.reserve(path.WayPointsList.size());
  for (std::size_t k = 0; k < path.WayPointsList.size(); ++k) {
    groups.emplace_back(&SceneObject::Create("wayPoint" + std::to_string(k), &pathObject));
  }
  return groups;
}

// Makes the objects for the paths still ahead while there is time for it. Their slots are only
// counted here, from the team as it stands; positions and tags are set by CreateFormationLocators
// when the path is really built.
void ClientBattleManager::ReserveFormationPaths() {
  SceneObject* container = _formationContainer.Get();
  if (!container || Module() == BattleModules::PVP_Simulator) return;
  // With four paths and three sections, three paths are prepared. The max with 0 matters because a
  // negative section count would become a huge unsigned number and the limit would be lost.
  const std::size_t count = std::min(_battlePaths.size(), static_cast<std::size_t>(std::max(0, GetBattleSectionsCount())));
  _playerPositions.reserve(count);
  _spareFormationPaths.resize(std::max(_spareFormationPaths.size(), count));
  // Paths in _playerPositions are built already and need no spare, so with path 0 built and a
  // count of 3 only 1 and 2 are made. Entries that already hold groups are skipped, which makes a
  // second call harmless.
  for (std::size_t p = _playerPositions.size(); p < count; ++p) {
    const ZarnAux::WayPointsBehaviour* path = _battlePaths[p].Get();
    if (!path || !_spareFormationPaths[p].empty()) continue;
    std::vector<Handle<SceneObject>> groups = MakeFormationPath(*container, static_cast<int>(p), *path);
    if (!groups.empty()) groups.front().Get()->Parent()->SetActive(false);
    for (std::size_t k = 0; k < groups.size(); ++k) {
      SceneObject& group = *groups[k].Get();
      // The slot list is a member that is moved in and handed back, so its memory is reused from
      // group to group. The null argument keeps the layout warnings quiet, as this layout is
      // provisional and the real one will give them. Slots are named by number because
      // GetPlayerPositionGuide finds them by that name.
      _formationSlots = FormationSlotsAt(path->WayPointsList[k], BattleSide::Player, nullptr, std::move(_formationSlots));
      for (std::size_t i = 0; i < _formationSlots.size(); ++i) SceneObject::Create(std::to_string(i), &group);
    }
    _spareFormationPaths[p] = std::move(groups);
  }
}

const std::vector<Actor*>& ClientBattleManager::FormationSide(BattleSide side) const {
  const BattleManager* manager = Coordinator();
  // The method returns a reference, so without a coordinator it needs a list that outlives the
  // call; _emptyList is that list.
  if (!manager) return _emptyList;
  return side == BattleSide::Player ? manager->PlayerTeam : manager->EnemyTeam();
}

void ClientBattleManager::CreateFormationLocators(SceneObject& container, const ZarnAux::WayPoint& waypoint, BattleSide side) {
  if (!waypoint.WPGo.Get() || !Coordinator()) {
    Log::Error("formation: way point {} of '{}' has no scene object; it gets no slots", container.Name(),
               container.Parent() ? container.Parent()->Name() : std::string());
    return;
  }
  _formationSlots = FormationSlotsAt(waypoint, side, &container, std::move(_formationSlots));
  const zarn::engine::Quaternion r = waypoint.WPGo.Get()->GetTransform().Rotation();
  // A group made before the battle's clock holds the slots it was made with:
  // they are laid out again, any the layout lacks are made, the rest go.
  const std::size_t made = container.Children().size();
  // The number of old slots is read before the loop, because the loop adds children. With 5 old
  // slots and a layout of 7, slots 0 to 4 are moved and 5 and 6 are made; with 7 old and 5 needed,
  // the last two are removed.
  for (std::size_t i = 0; i < _formationSlots.size(); ++i) {
    SceneObject& slot = i < made ? *container.Children()[i] : SceneObject::Create(std::to_string(i), &container);
    slot.GetTransform().SetPositionAndRotation(_formationSlots[i].Position, r);
    if (!_formationSlots[i].Tag.empty()) {
      slot.SetTag(_formationSlots[i].Tag);
    } else if (i < made) {
      // A reused slot may carry the tag of its former layout, so it has to be cleared where the
      // new layout has none. A slot made just now has no old tag to lose.
      slot.SetTag(std::string(SceneObject::kUntagged));
    }
  }
  for (std::size_t i = _formationSlots.size(); i < made; ++i) SceneObject::Destroy(container.Children()[i]);
}

// Picks the layout in this order: stacked if the way point wants no formation, the rows of the PVP
// simulator, a single slot for one member, and otherwise by the number of short-range members. The
// last test makes sure the result has a slot for every member, except where there is no scene
// object or coordinator and the list comes back empty.
std::vector<FormationSlot> ClientBattleManager::FormationSlotsAt(const ZarnAux::WayPoint& waypoint, BattleSide side,
                                                                 const SceneObject* logged,
                                                                 std::vector<FormationSlot> slots) const {
  const SceneObject* point = waypoint.WPGo.Get();
  const BattleManager* manager = Coordinator();
  slots.clear();
  if (!point || !manager) return slots;
  const zarn::engine::Vector3 p = point->GetTransform().Position();
  const zarn::engine::Quaternion r = point->GetTransform().Rotation();
  const int players = static_cast<int>(manager->PlayerTeam.size());
  const int hostages = static_cast<int>(HostageTeam.size());
  // The layouts size themselves on the player side.
  const int sized = std::max(players, ZarnAux::GlobalConstants::PlayerTeamMemberNum) + hostages;
  // Hostages belong to the player's side only. The size above is taken from the players even when
  // the enemy is laid out, so a larger enemy team can need more slots than it gives.
  const int members = side == BattleSide::Player ? players + hostages : static_cast<int>(FormationSide(side).size());

  if (!waypoint.NeedFormation) {
    slots = FormationLayouts::Stacked(p, std::max(sized, members), std::move(slots));
  } else if (Module() == BattleModules::PVP_Simulator) {
    const auto& rows = side == BattleSide::Player ? PVPSimulatorPlayerPositionCIds : PVPSimulatorEnemyPositionCIds;
    std::vector<int> sizes;
    for (const auto& row : rows) sizes.push_back(static_cast<int>(row.size()));
    // The row lengths come from the position lists of the side. The vertical spacing is asked for
    // by number, so 2 reads the setting "pvpFormationVerticalSpacing2".
    slots = FormationLayouts::PvpRows(p, r, sizes, PvpSpacing("pvpFormationHorizontalSpacing"),
                                      [](int n) { return PvpSpacing("pvpFormationVerticalSpacing" + std::to_string(n)); });
  } else if (members == 1) {
    slots = FormationLayouts::Single(p, std::move(slots));
  } else {
    switch (const int shortRange = GetTeamShortActorNumber(side)) {
      // This layout is given only the members beyond five, not the whole size as the others are:
      // seven players and one hostage give max(0, 2) + 1 = 3.
      case 1: slots = FormationLayouts::Echelon(p, r, std::max(0, players - 5) + hostages, std::move(slots)); break;
      case 3: slots = FormationLayouts::ThreeTwo(p, r, sized, std::move(slots)); break;
      case 0:
      case 2:
      case 4:
      case 5: slots = FormationLayouts::TwoTwoOne(p, r, sized, std::move(slots)); break;
      default:
        if (logged) {
          Log::Warning("formation: {} short-range members have no layout of their own; they take the 2-2-1 layout", shortRange);
        }
        slots = FormationLayouts::TwoTwoOne(p, r, std::max(sized, members), std::move(slots));
        break;
    }
  }
  // Eight enemies against a layout of six slots, for example, get a 2-2-1 layout for eight.
  // Without this, members 6 and 7 would find no slot and stay where they are.
  if (static_cast<int>(slots.size()) < members) {
    // Every member needs a slot: a side larger than the layout takes the
    // 2-2-1 layout sized for it.
    if (logged) {
      Log::Warning("formation: {} members and {} slots at way point {}; the 2-2-1 layout sized for them is used", members,
                   slots.size(), logged->Name());
    }
    slots = FormationLayouts::TwoTwoOne(p, r, members, std::move(slots));
  }
  return slots;
}


zarn::engine::Transform* ClientBattleManager::GetPlayerPositionGuide(int pathIndex, int startIndex, int posIndex,
                                                                     BattleSide side) const {
  const std::vector<std::vector<Handle<SceneObject>>>* positions =
      side == BattleSide::Enemy ? &_crusadePlayerPositions : side == BattleSide::Player ? &_playerPositions : nullptr;
  // A side that is neither player nor enemy gets null without a log entry; the other failures
  // below are logged together with the indexes asked for.
  if (!positions) return nullptr;
  SceneObject* group = nullptr;
  if (pathIndex >= 0 && pathIndex < static_cast<int>(positions->size())) {
    const auto& groups = (*positions)[static_cast<std::size_t>(pathIndex)];
    if (startIndex >= 0 && startIndex < static_cast<int>(groups.size())) group = groups[static_cast<std::size_t>(startIndex)].Get();
  }
  // Position -1 asks for the group itself, which stands on the way point, and not for one of its
  // slots.
  SceneObject* found = group && posIndex != -1 ? group->FindChild(std::to_string(posIndex)) : group;
  if (!found) {
    Log::Error("formation: no slot {} at way point {} of path {}", posIndex, startIndex, pathIndex);
    return nullptr;
  }
  return &found->GetTransform();
}

const ZarnAux::WayPoint* ClientBattleManager::GetWayPointByIndex(int index) const {
  // While IsLastSection holds, the index that was passed in is ignored and the first way point of
  // path 0 is returned. The result points into the path's own list and must not be kept beyond it.
  const bool past = IsLastSection();
  const int pathIndex = past ? 0 : _currentBattlePathIndex;
  if (past) index = 0;
  const ZarnAux::WayPointsBehaviour* path = BattlePathAt(pathIndex);
  if (!path) return nullptr;
  const auto& points = path->WayPointsList;
  return index >= 0 && index < static_cast<int>(points.size()) ? &points[static_cast<std::size_t>(index)] : nullptr;
}

int ClientBattleManager::GetTeamShortActorNumber(BattleSide side) const {
  const std::vector<Actor*>& actors = side == BattleSide::Player || side == BattleSide::Enemy ? FormationSide(side) : _emptyList;
  return static_cast<int>(std::count_if(actors.begin(), actors.end(), [](const Actor* actor) {
    // Dead members and actors without a hero are not counted, so a layout made after a loss can
    // differ from the one before it.
    const Hero* hero = actor && !actor->IsDead() ? actor->GetHero().get() : nullptr;
    return hero && hero->CharacterItem->AttackRangeType == AttackRangeType::ShortRange;
  }));
}

int ClientBattleManager::SortPlayersByAttackRange(const Actor& a, const Actor& b) {
  // The order goes by FormationNumber through ComparisonHeros. An actor without a hero counts as
  // equal to the other one.
  if (!a.GetHero() || !b.GetHero()) return 0;
  return ComparisonHeros(*a.GetHero(), *b.GetHero());
}

// The items are thrown away; the reading itself is the point, done before GetSeprationAngleInModeB
// asks for stations. A failure on one station must not keep the rest from being read.
void ClientBattleManager::ReadBossStations() {
  StaticConfigManager& records = StaticConfigManager::GetInstance();
  for (int station = 1; station <= kBossStations; ++station) {
    // A station that cannot be read is reported where it is used.
    try {
      (void)records.GetBossStationItemByItemID(station);
    } catch (const std::exception&) {
    }
  }
}

float ClientBattleManager::GetSeprationAngleInModeB(float bossRadius, int countFlag) {
  // Only 2 to 5 have a gap of their own, and this test also keeps the array index below in range.
  // A radius of 7.5 gives station 3, and a count of 4 then reads gaps[2], which is Gap4.
  if (countFlag < 2 || countFlag > 5) return 0;
  const int station = bossRadius >= 10 ? 4 : bossRadius >= 7 ? 3 : bossRadius >= 4 ? 2 : 1;
  try {
    const BossStationItem item = StaticConfigManager::GetInstance().GetBossStationItemByItemID(station);
    const float gaps[] = {item->Gap2, item->Gap3, item->Gap4, item->Gap5};
    return gaps[countFlag - 2];
  } catch (const std::exception& e) {
    Log::Error("formation: boss station {} cannot be read ({}); the heroes share their spot", station, e.what());
    return 0;
  }
}

}  // namespace ZarnGamePlay
