#pragma once
// The path markers of a battle scene: way points in walking order, the
// heroes' paths to the sections ("path_list", and "crusade_path_list" for an
// enemy team on paths), the stratagem unit's path ("stratagem_path_list") and
// the thieves' paths ("thief_path_list"). The client battle finds them by the
// names of their objects when it sets up the field and only reads them.
//
// Scene fields: a way point is an object {"WPGo": path, "FormationType":
// number, "NeedFormation": bool, "ShowInInspector": bool, "FlashedToHere":
// bool}; "WayPointsList" an array of way points; "Paths" an array of paths to
// objects carrying the path marker; paths as MarkerFields.h reads them.
#include "battle/flow/BattleFormations.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/io/JsonFwd.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZarnAux {

struct WayPoint {
  // Whose position and rotation are the way point's.
  zarn::engine::Handle<zarn::engine::SceneObject> WPGo;
  ZarnGamePlay::BattleFormations FormationType = ZarnGamePlay::BattleFormations::Formation_Echelon;
  // False stacks every member on the way point.
  bool NeedFormation = false;
  bool ShowInInspector = false;
  bool FlashedToHere = false;
};

// A list of way points as a scene marker reads it (shared by the path kinds).
class WayPointList {
public:
  std::vector<WayPoint> WayPointsList;

protected:
  void ReadWayPoints(const zarn::io::Json& fields, const char* key);
  void ResolveWayPoints(zarn::engine::SceneObject& owner);

private:
  std::vector<std::string> wpPaths_;
};

class WayPointsBehaviour : public zarn::engine::Component, public WayPointList {
public:
  std::int32_t Index = 0;
  bool ShowInInspector = false;
  std::string PathName;
  bool EditFlag = false;

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override { ResolveWayPoints(Object()); }
};

// Path i leads to section i.
class BattlePathsBehaviour : public zarn::engine::Component {
public:
  std::vector<zarn::engine::Handle<WayPointsBehaviour>> Paths;
  WayPoint Hostage;
  std::int32_t Index = 0;

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;

private:
  std::vector<std::string> pathPaths_;
  std::string hostagePath_;
};

class StratagemWayPointsBehaviour : public zarn::engine::Component, public WayPointList {
public:
  void Deserialize(const zarn::io::Json& fields) override { ReadWayPoints(fields, "WayPointsList"); }

protected:
  void OnCreated() override { ResolveWayPoints(Object()); }
};

// One thief's path, entry first.
class ThiefWayPointsBehaviour : public zarn::engine::Component, public WayPointList {
public:
  void Deserialize(const zarn::io::Json& fields) override { ReadWayPoints(fields, "WayPointsList"); }

protected:
  void OnCreated() override { ResolveWayPoints(Object()); }
};

// Indexed by a thief row's path number.
class ThiefPathsBehaviour : public zarn::engine::Component {
public:
  std::vector<zarn::engine::Handle<ThiefWayPointsBehaviour>> Paths;

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;

private:
  std::vector<std::string> pathPaths_;
};

}  // namespace ZarnAux
