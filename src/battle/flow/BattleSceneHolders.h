#pragma once
// Scene holders that battle scenes carry with no behaviour and no reader in
// the battle: they must load, and keep what the scene authored. Object
// references are paths as MarkerFields.h reads them.
//
// Scene fields: BattleBountyBehaviour "AllBattleFields" [{"Locator", "Camera"}];
// BattleFieldLocations "Locations" [{"Section", "Location", "Radius",
// "Position"}]; BattlePaths "Paths" [{"WayPointSet": [paths]}];
// BattleTriggerManager "Triggers" [paths]; BossLocations "Locations"
// [{"Index", "Location"}]; EnemyLocator "Section", "Location", "ShowInInspector".
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector3.h"
#include "platform/io/JsonFwd.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZarnAux {

using SceneHandle = zarn::engine::Handle<zarn::engine::SceneObject>;

struct BountyField {
  SceneHandle Locator;
  SceneHandle Camera;
};

class BattleBountyBehaviour : public zarn::engine::Component {
public:
  std::vector<BountyField> AllBattleFields;
  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;

private:
  std::vector<std::pair<std::string, std::string>> paths_;
};

struct BattleFieldLocator {
  std::int32_t Section = 0;
  SceneHandle Location;
  float Radius = 2;
  zarn::engine::Vector3 Position;
};

class BattleFieldLocations : public zarn::engine::Component {
public:
  std::vector<BattleFieldLocator> Locations;
  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;

private:
  std::vector<std::string> paths_;
};

struct WayPoints {
  std::vector<SceneHandle> WayPointSet;
};

class BattlePaths : public zarn::engine::Component {
public:
  std::vector<WayPoints> Paths;
  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;

private:
  std::vector<std::vector<std::string>> paths_;
};

class BattleTriggerManager : public zarn::engine::Component {
public:
  std::vector<SceneHandle> Triggers;
  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;

private:
  std::vector<std::string> paths_;
};

class BossLocations : public zarn::engine::Component {
public:
  struct NamedLocation {
    std::int32_t Index = 0;
    SceneHandle Location;
  };
  // Made with one entry.
  std::vector<NamedLocation> Locations{1};
  // The entries' locations, collected when created.
  [[nodiscard]] const std::vector<SceneHandle>& Bosses() const noexcept { return bosses_; }
  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;

private:
  std::vector<std::string> paths_;
  std::vector<SceneHandle> bosses_;
};

class EnemyLocator : public zarn::engine::Component {
public:
  std::int32_t Section = 0;
  SceneHandle Location;
  zarn::engine::Vector3 Position;
  bool ShowInInspector = true;
  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;

private:
  std::string path_;
};

}  // namespace ZarnAux
