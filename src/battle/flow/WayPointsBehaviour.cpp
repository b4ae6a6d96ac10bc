/*
 * Loads the path markers in two steps. Deserialize copies plain values and keeps object references
 * as path text; OnCreated turns that text into handles, so it needs Deserialize to have run first.
 * Way points and their path texts sit in two lists matched by index, and the path collections
 * likewise keep one entry per path in the scene data.
 */
#include "battle/flow/WayPointsBehaviour.h"

#include "battle/flow/MarkerFields.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/io/Json.h"

namespace ZarnAux {

ZARN_COMPONENT(WayPointsBehaviour);
ZARN_COMPONENT(BattlePathsBehaviour);
ZARN_COMPONENT(StratagemWayPointsBehaviour);
ZARN_COMPONENT(ThiefWayPointsBehaviour);
ZARN_COMPONENT(ThiefPathsBehaviour);

namespace MarkerFields = ZarnGamePlay::MarkerFields;
using zarn::io::Json;

namespace {

// The values of a way point; its object path goes to `wpPath`.
WayPoint ReadWayPoint(const Json& json, std::string& wpPath) {
  WayPoint point;
  // An entry that is no object still gives a way point, with defaults and an empty path, so later
  // way points keep their index.
  if (!json.is_object()) return point;
  wpPath = MarkerFields::Path(json, "WPGo");
  point.FormationType = static_cast<ZarnGamePlay::BattleFormations>(json.value("FormationType", static_cast<int>(point.FormationType)));
  point.NeedFormation = json.value("NeedFormation", point.NeedFormation);
  point.ShowInInspector = json.value("ShowInInspector", point.ShowInInspector);
  point.FlashedToHere = json.value("FlashedToHere", point.FlashedToHere);
  return point;
}

}  // namespace

void WayPointList::ReadWayPoints(const Json& fields, const char* key) {
  // Both lists are cleared together, so a second read replaces the first and the indices still
  // match.
  WayPointsList.clear();
  wpPaths_.clear();
  const auto found = fields.find(key);
  if (found == fields.end() || !found->is_array()) return;
  for (const Json& entry : *found) {
    // emplace_back adds an empty path and hands out a reference to it, which is used only within
    // this call, before the list can grow again.
    WayPointsList.push_back(ReadWayPoint(entry, wpPaths_.emplace_back()));
  }
}

void WayPointList::ResolveWayPoints(zarn::engine::SceneObject& owner) {
  // WayPointsList is public and may have changed size since the read, so both lengths bound the
  // loop. A handle that is already set is kept.
  for (std::size_t i = 0; i < wpPaths_.size() && i < WayPointsList.size(); ++i) {
    if (!WayPointsList[i].WPGo) WayPointsList[i].WPGo = MarkerFields::Resolve(owner, wpPaths_[i], "WPGo");
  }
}

void WayPointsBehaviour::Deserialize(const Json& fields) {
  ReadWayPoints(fields, "WayPointsList");
  Index = fields.value("Index", Index);
  ShowInInspector = fields.value("ShowInInspector", ShowInInspector);
  PathName = fields.value("PathName", PathName);
  EditFlag = fields.value("EditFlag", EditFlag);
}

void BattlePathsBehaviour::Deserialize(const Json& fields) {
  pathPaths_ = MarkerFields::Paths(fields, "Paths");
  if (const auto hostage = fields.find("Hostage"); hostage != fields.end()) Hostage = ReadWayPoint(*hostage, hostagePath_);
  Index = fields.value("Index", Index);
}

void BattlePathsBehaviour::OnCreated() {
  for (const std::string& path : pathPaths_) {
    // A path that fails to resolve still adds an empty handle; dropping it would shift later paths
    // to the wrong section. Readers must test each handle.
    Paths.push_back(MarkerFields::ResolveComponent<WayPointsBehaviour>(Object(), path, "Paths"));
  }
  if (!Hostage.WPGo) Hostage.WPGo = MarkerFields::Resolve(Object(), hostagePath_, "Hostage");
}

void ThiefPathsBehaviour::Deserialize(const Json& fields) { pathPaths_ = MarkerFields::Paths(fields, "Paths"); }

void ThiefPathsBehaviour::OnCreated() {
  for (const std::string& path : pathPaths_) {
    // Empty handles stay in the list here too, because thief rows pick a path by its number.
    Paths.push_back(MarkerFields::ResolveComponent<ThiefWayPointsBehaviour>(Object(), path, "Paths"));
  }
}

}  // namespace ZarnAux
