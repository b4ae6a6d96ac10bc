#pragma once
// The secret-area mission map: typed points with neighbours and ids, and the
// marker that moves along a list of them. The scripts drive the points; the
// holders below are lists filled in the scene.
#include "world/maps/MapGraph.h"

#include <map>
#include <string>
#include <vector>

namespace ZarnAux {

enum class SecretMissionMapPointType : int { kBigPoint = 1, kWayPoint = 2, kMonster = 3, kItem = 4, kBron = 5, kBoss = 6 };

class SecretMissionMapPointBehaviour : public zarn::engine::Component {
public:
  SecretMissionMapPointType Type = SecretMissionMapPointType::kBigPoint;
  std::vector<zarn::engine::Handle<SecretMissionMapPointBehaviour>> Neighbours;
  int Id = 0;

  void SetType(int type) { Type = static_cast<SecretMissionMapPointType>(type); }
  // "BigPoint", "WayPoint", "MonsterPoint", "ItemPoint", "BronPoint",
  // "BossPoint"; "" for any other value.
  [[nodiscard]] std::string GetTypeString() const;

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;

private:
  std::vector<std::string> neighbourPaths_;
};

}  // namespace ZarnAux

using SecretMissionMapPointRef = zarn::engine::Handle<ZarnAux::SecretMissionMapPointBehaviour>;

class SecretMapPointManager : public zarn::engine::Component {
public:
  std::map<int, ZarnAux::ObjectRef> LineDic;
  ZarnAux::ObjectRef Hero;
  std::vector<SecretMissionMapPointRef> PointList;

  // Takes the point at the index out (an index outside the list is logged
  // and ignored), then RefreshId.
  void RemoveAtIndex(int index);
  // Ids 1, 2, 3, ... in list order.
  void RefreshId();

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;

private:
  std::vector<std::string> paths_;
  std::string heroPath_;
};

// Moves its object along the points of wayIndex (indexes into the manager's
// PointList) at Speed local units a second, one point after the other. Set
// StartMove to begin; a move starts on the next frame while none runs.
class SecretPointMove : public zarn::engine::Component {
public:
  zarn::engine::Handle<SecretMapPointManager> PointManager;
  bool StartMove = false;
  bool isMove = false;
  float Speed = 1000.0f;
  int StartPointId = 0;
  int EndPointId = 0;
  std::vector<int> wayIndex;

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;
  void OnFrame() override;

private:
  zarn::engine::Routine Move(std::vector<int> way);
  std::string managerPath_;
};

// Lists filled in the scene (description fields of the same names, as
// reference paths).
class SecretMissionMapManager : public zarn::engine::Component {
public:
  ZarnAux::ObjectRefs MapList;
  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;

private:
  std::vector<std::string> paths_;
};
class SecretWayManager : public zarn::engine::Component {
public:
  ZarnAux::ObjectRefs WayList;
  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;

private:
  std::vector<std::string> paths_;
};
class SecretWayPointManager : public zarn::engine::Component {
public:
  int wayId = 0;
  std::vector<SecretMissionMapPointRef> WayPointList;
  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;

private:
  std::vector<std::string> paths_;
};
class SecretBigPointManager : public zarn::engine::Component {
public:
  std::vector<SecretMissionMapPointRef> BigPointList;
  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;

private:
  std::vector<std::string> paths_;
};
