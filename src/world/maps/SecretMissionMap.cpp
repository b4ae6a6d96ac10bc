/*
 * Holds the points of the secret-area map and walks a marker along them. Components first read
 * reference paths from their description, then resolve them to objects or components once created.
 * The marker polls StartMove each frame and starts a routine that looks points up in
 * SecretMapPointManager by list index, tweening to one after another. Removing a point shifts
 * those indexes and renumbers the ids, so a stored way has to be brought in line with the list.
 */
#include "world/maps/SecretMissionMap.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/Json.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UITweener.h"

#include <cmath>
#include <utility>

using zarn::engine::Log;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;

namespace ZarnAux {

std::string SecretMissionMapPointBehaviour::GetTypeString() const {
  switch (Type) {
    case SecretMissionMapPointType::kBigPoint: return "BigPoint";
    case SecretMissionMapPointType::kWayPoint: return "WayPoint";
    case SecretMissionMapPointType::kMonster: return "MonsterPoint";
    case SecretMissionMapPointType::kItem: return "ItemPoint";
    case SecretMissionMapPointType::kBron: return "BronPoint";
    case SecretMissionMapPointType::kBoss: return "BossPoint";
  }
  // Reached when SetType has cast a number that matches no enumerator.
  return {};
}

void SecretMissionMapPointBehaviour::Deserialize(const zarn::io::Json& fields) {
  const zarn::ui::Fields f(fields, "SecretMissionMapPointBehaviour");
  // Each name stands at the position of its enum value; the enum begins at 1, so the first slot is
  // a filler.
  f.ReadEnum("Type", Type, {"", "kBigPoint", "kWayPoint", "kMonster", "kItem", "kBron", "kBoss"});
  f.Read("Id", Id);
  ReadPaths(fields, "Neighbours", "SecretMissionMapPointBehaviour", neighbourPaths_);
}

void SecretMissionMapPointBehaviour::OnCreated() { ResolveComponents(Object(), neighbourPaths_, Neighbours); }

ZARN_COMPONENT(SecretMissionMapPointBehaviour);

}  // namespace ZarnAux

// ---------------------------------------------------------------- points

void SecretMapPointManager::RemoveAtIndex(int index) {
  if (index < 0 || index >= static_cast<int>(PointList.size())) {
    Log::Error("SecretMapPointManager: no point at index {} of {}", index, PointList.size());
    return;
  }
  PointList.erase(PointList.begin() + index);
  // Closes the gap in the ids: taking index 1 out of ids 1, 2, 3, 4 leaves three points, and those
  // that had 3 and 4 become 2 and 3.
  RefreshId();
}

void SecretMapPointManager::RefreshId() {
  int id = 1;
  for (const auto& point : PointList) {
    if (point.Get()) point->Id = id;
    // Counts for dead entries as well, which keeps a point's Id equal to its list index plus one.
    ++id;
  }
}

void SecretMapPointManager::Deserialize(const zarn::io::Json& fields) {
  ZarnAux::ReadPaths(fields, "PointList", "SecretMapPointManager", paths_);
  zarn::ui::Fields(fields, "SecretMapPointManager").Read("Hero", heroPath_);
}

void SecretMapPointManager::OnCreated() {
  ZarnAux::ResolveComponents(Object(), paths_, PointList);
  Hero = ZarnAux::ResolveRef(Object(), heroPath_);
}

// ---------------------------------------------------------------- marker

void SecretPointMove::OnFrame() {
  // A StartMove set during a move is not cleared here, so it stays pending and begins a new move
  // once the current one has ended.
  if (!StartMove || isMove) return;
  StartMove = false;
  // Raised before the routine starts, so that a Move that gives up at once can lower it again.
  isMove = true;
  StartRoutine(Move(wayIndex));
}

// The way is taken by value because the routine outlives this call: it keeps its own copy across
// the waits, and edits to wayIndex affect the next move only. Each exit lowers isMove, otherwise
// OnFrame would refuse all later moves.
zarn::engine::Routine SecretPointMove::Move(std::vector<int> way) {
  // An authored way that cannot be walked ends the move before the marker
  // goes anywhere.
  if (way.empty() || Speed <= 0.0f || !PointManager.Get()) {
    Log::Error("SecretPointMove {}: no way to move along (points {}, speed {}, {})", Object().Name(), way.size(), Speed,
               PointManager.Get() ? "with a point manager" : "no point manager");
    isMove = false;
    co_return;
  }
  // Negative entries are rejected for the whole way before the first step. The upper bound is
  // checked step by step instead, as the list can shrink while the marker travels.
  for (int entry : way) {
    if (entry < 0) {
      Log::Error("SecretPointMove {}: way entry {} is negative", Object().Name(), entry);
      isMove = false;
      co_return;
    }
  }
  for (int entry : way) {
    // Fetched anew for each step, since the manager or a point may be destroyed during the wait.
    // Entries count from 0, so entry 0 is the point that RefreshId numbers 1.
    SecretMapPointManager* manager = PointManager.Get();
    const auto* point = manager && entry < static_cast<int>(manager->PointList.size())
                            ? manager->PointList[static_cast<std::size_t>(entry)].Get()
                            : nullptr;
    if (!manager || entry >= static_cast<int>(manager->PointList.size())) {
      Log::Error("地图上不包含此节点Id{}", entry);
      isMove = false;
      co_return;
    }
    if (!point) {
      Log::Error("SecretPointMove {}: the point at {} is gone", Object().Name(), entry);
      isMove = false;
      co_return;
    }
    const Vector3 target = point->GetTransform().LocalPosition();
    // Read at the start of each leg, so its duration is based on where the marker really is.
    const Vector3 from = GetTransform().LocalPosition();
    // From (0,0) to (300,400) is 500 units, which at speed 1000 takes 0.5 s. Depth is left out of
    // the distance, though the tween still goes to the target's full position. Speed was checked
    // above to be positive, so the division holds.
    const float duration = std::hypot(target.x - from.x, target.y - from.y) / Speed;
    zarn::ui::TweenPosition::Begin(Object(), duration, target);
    co_await zarn::engine::WaitUnscaledSeconds(duration);  // the tween runs on unscaled time
  }
  isMove = false;
}

void SecretPointMove::Deserialize(const zarn::io::Json& fields) {
  const zarn::ui::Fields f(fields, "SecretPointMove");
  f.Read("PointManager", managerPath_);
  f.Read("Speed", Speed);
  f.Read("StartPointId", StartPointId);
  f.Read("EndPointId", EndPointId);
  if (const auto* way = f.Find("wayIndex")) {
    // Only whole numbers make a way; anything else is logged and left out.
    if (way->is_array()) {
      for (const auto& entry : *way) {
        // A list such as [0, 2.5, 3] gives the way 0, 3: the bad entry is dropped and the rest
        // keep their order.
        if (entry.is_number_integer()) {
          wayIndex.push_back(entry.get<int>());
        } else {
          f.Bad("wayIndex", "an entry is not a whole number");
        }
      }
    } else {
      f.Bad("wayIndex", "not a list");
    }
  }
}

void SecretPointMove::OnCreated() {
  // Without a path, a PointManager assigned from elsewhere is kept.
  if (managerPath_.empty()) return;
  if (SceneObject* o = zarn::ui::ResolvePath(Object(), managerPath_)) PointManager = o->GetComponent<SecretMapPointManager>();
}

void SecretMissionMapManager::Deserialize(const zarn::io::Json& fields) { ZarnAux::ReadPaths(fields, "MapList", "SecretMissionMapManager", paths_); }
void SecretMissionMapManager::OnCreated() { ZarnAux::ResolvePaths(Object(), paths_, MapList); }
void SecretWayManager::Deserialize(const zarn::io::Json& fields) { ZarnAux::ReadPaths(fields, "WayList", "SecretWayManager", paths_); }
void SecretWayManager::OnCreated() { ZarnAux::ResolvePaths(Object(), paths_, WayList); }
void SecretWayPointManager::Deserialize(const zarn::io::Json& fields) {
  zarn::ui::Fields(fields, "SecretWayPointManager").Read("wayId", wayId);
  ZarnAux::ReadPaths(fields, "WayPointList", "SecretWayPointManager", paths_);
}
// Resolves to point components, while the map and way lists above hold plain objects.
void SecretWayPointManager::OnCreated() { ZarnAux::ResolveComponents(Object(), paths_, WayPointList); }
void SecretBigPointManager::Deserialize(const zarn::io::Json& fields) { ZarnAux::ReadPaths(fields, "BigPointList", "SecretBigPointManager", paths_); }
void SecretBigPointManager::OnCreated() { ZarnAux::ResolveComponents(Object(), paths_, BigPointList); }

ZARN_COMPONENT(SecretMapPointManager);
ZARN_COMPONENT(SecretPointMove);
ZARN_COMPONENT(SecretMissionMapManager);
ZARN_COMPONENT(SecretWayManager);
ZARN_COMPONENT(SecretWayPointManager);
ZARN_COMPONENT(SecretBigPointManager);
