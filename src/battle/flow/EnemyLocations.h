#pragma once
// The enemy spawn markers of a battle scene. "enemy_locations" carries
// EnemyLocations: its spawn groups (EnemyLocators), each of one section, with
// an ordered array of spawn points and a reference transform giving the
// section's direction, and one SectionInfo per section with the section's
// fighting mode. When created it sorts the groups into per-section lists;
// a group whose section lies outside 0 .. TotalSections - 1 is left out.
//
// Scene fields: EnemyLocations "TotalSections", "Locations" (paths to spawn
// groups), "Sections" ([{"Flag": n, "Mode": n}]); EnemyLocators "Section",
// "Locators" (paths), "Spacing" [x, y], "XSpacing", "YSpacing", "ShowAll",
// "ShowInInspector", "ReferenceTrans" (path). Paths as MarkerFields.h reads them.
#include "battle/flow/BattleEnums.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector2.h"
#include "platform/io/JsonFwd.h"

#include <cstdint>
#include <string>
#include <vector>

// One spawn group.
class EnemyLocators : public zarn::engine::Component {
public:
  std::int32_t Section = 0;
  // The spawn points, numbered from 1 by the map level's marker numbers.
  std::vector<zarn::engine::Handle<zarn::engine::SceneObject>> Locators;
  zarn::engine::Vector2 Spacing{2, 2};
  float XSpacing = 0;
  float YSpacing = 0;
  bool ShowAll = false;
  bool ShowInInspector = true;
  zarn::engine::Handle<zarn::engine::SceneObject> ReferenceTrans;

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;

private:
  std::vector<std::string> locatorPaths_;
  std::string referencePath_;
};

namespace ZarnAux {

struct SectionInfo {
  std::int32_t Flag = 0;
  ZarnGamePlay::BattleModes Mode = ZarnGamePlay::BattleModes::BattleMode_A;
  SectionInfo() = default;
  explicit SectionInfo(std::int32_t flag) : Flag(flag) {}
};

class EnemyLocations : public zarn::engine::Component {
public:
  std::int32_t TotalSections = 0;
  std::vector<zarn::engine::Handle<EnemyLocators>> Locations;
  std::vector<SectionInfo> Sections;

  // The spawn-group objects of the section, in the order of Locations; empty
  // for a section outside the lists.
  [[nodiscard]] std::vector<zarn::engine::SceneObject*> EnemiesInSection(std::int32_t sectionIndex) const;
  // The first of them, or null; builds no list.
  [[nodiscard]] zarn::engine::SceneObject* FirstEnemiesInSection(std::int32_t sectionIndex) const;
  [[nodiscard]] std::int32_t TotalEnemyNum() const noexcept { return _totalEnemyNum; }

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;

private:
  std::vector<std::vector<zarn::engine::Handle<zarn::engine::SceneObject>>> _locations;
  std::int32_t _totalEnemyNum = 0;
  std::vector<std::string> locationPaths_;
};

}  // namespace ZarnAux
