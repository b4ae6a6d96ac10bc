/*
 * Loads scene-authored marker data in two steps. Deserialize reads the plain values and keeps
 * object references as path strings; OnCreated later resolves those paths from the component's own
 * object into handles. The private path list and the public list are filled together, so index i
 * in one belongs to index i in the other. Deserialize therefore has to run before OnCreated, or
 * there are no paths to resolve.
 */
#include "battle/flow/BattleSceneHolders.h"

#include "battle/flow/MarkerFields.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/io/Json.h"

namespace ZarnAux {

ZARN_COMPONENT(BattleBountyBehaviour);
ZARN_COMPONENT(BattleFieldLocations);
ZARN_COMPONENT(BattlePaths);
ZARN_COMPONENT(BattleTriggerManager);
ZARN_COMPONENT(BossLocations);
ZARN_COMPONENT(EnemyLocator);

namespace MarkerFields = ZarnGamePlay::MarkerFields;
using zarn::io::Json;

namespace {

// The objects of an array field, each entry read by `read`.
template <class Read>
void EachEntry(const Json& fields, const char* key, Read read) {
  // A missing key or a value that is not an array gives no entries. An entry that is not an object
  // is read as an empty one, so it still takes its place with default values and later entries
  // keep their index.
  const auto found = fields.find(key);
  if (found == fields.end() || !found->is_array()) return;
  for (const Json& entry : *found) read(entry.is_object() ? entry : Json::object());
}

// Anything but an array of exactly three elements gives the default vector, so a two-element
// position is dropped whole rather than filled up.
zarn::engine::Vector3 ReadVector(const Json& entry, const char* key) {
  const auto found = entry.find(key);
  if (found == entry.end() || !found->is_array() || found->size() != 3) return {};
  return {(*found)[0].get<float>(), (*found)[1].get<float>(), (*found)[2].get<float>()};
}

}  // namespace

void BattleBountyBehaviour::Deserialize(const Json& fields) {
  EachEntry(fields, "AllBattleFields", [this](const Json& entry) {
    AllBattleFields.emplace_back();
    paths_.emplace_back(MarkerFields::Path(entry, "Locator"), MarkerFields::Path(entry, "Camera"));
  });
}

void BattleBountyBehaviour::OnCreated() {
  // Bounded by both lists because AllBattleFields is public and may have changed size since it was
  // read.
  for (std::size_t i = 0; i < paths_.size() && i < AllBattleFields.size(); ++i) {
    AllBattleFields[i].Locator = MarkerFields::Resolve(Object(), paths_[i].first, "Locator");
    AllBattleFields[i].Camera = MarkerFields::Resolve(Object(), paths_[i].second, "Camera");
  }
}

void BattleFieldLocations::Deserialize(const Json& fields) {
  EachEntry(fields, "Locations", [this](const Json& entry) {
    BattleFieldLocator& locator = Locations.emplace_back();
    // The locator's own value is the fallback, so an entry without "Radius" keeps the default of
    // 2.
    locator.Section = entry.value("Section", locator.Section);
    locator.Radius = entry.value("Radius", locator.Radius);
    locator.Position = ReadVector(entry, "Position");
    paths_.push_back(MarkerFields::Path(entry, "Location"));
  });
}

void BattleFieldLocations::OnCreated() {
  for (std::size_t i = 0; i < paths_.size() && i < Locations.size(); ++i) {
    Locations[i].Location = MarkerFields::Resolve(Object(), paths_[i], "Location");
  }
}

void BattlePaths::Deserialize(const Json& fields) {
  EachEntry(fields, "Paths", [this](const Json& entry) {
    Paths.emplace_back();
    // One list of paths per entry, so paths_[i] holds all way points of Paths[i], in authored
    // order.
    paths_.push_back(MarkerFields::Paths(entry, "WayPointSet"));
  });
}

void BattlePaths::OnCreated() {
  for (std::size_t i = 0; i < paths_.size() && i < Paths.size(); ++i) {
    for (const std::string& path : paths_[i]) Paths[i].WayPointSet.push_back(MarkerFields::Resolve(Object(), path, "WayPointSet"));
  }
}

void BattleTriggerManager::Deserialize(const Json& fields) { paths_ = MarkerFields::Paths(fields, "Triggers"); }

void BattleTriggerManager::OnCreated() {
  for (const std::string& path : paths_) Triggers.push_back(MarkerFields::Resolve(Object(), path, "Triggers"));
}

void BossLocations::Deserialize(const Json& fields) {
  // Locations starts with one default entry, which authored data must replace, not extend: two
  // authored entries give two, not three. Without the key the default entry stays, with no path to
  // resolve.
  if (fields.contains("Locations")) Locations.clear();
  EachEntry(fields, "Locations", [this](const Json& entry) {
    Locations.push_back({entry.value("Index", 0), {}});
    paths_.push_back(MarkerFields::Path(entry, "Location"));
  });
}

void BossLocations::OnCreated() {
  for (std::size_t i = 0; i < paths_.size() && i < Locations.size(); ++i) {
    Locations[i].Location = MarkerFields::Resolve(Object(), paths_[i], "Location");
  }
  // Runs after the loop above because it copies the handles: copied earlier they would still be
  // empty, and later changes to Locations do not reach bosses_. An entry without a path adds its
  // handle too, so Bosses() matches Locations by index.
  for (const NamedLocation& entry : Locations) bosses_.push_back(entry.Location);
}

void EnemyLocator::Deserialize(const Json& fields) {
  // As with the other plain fields here, an absent key keeps the value the member already has.
  Section = fields.value("Section", Section);
  path_ = MarkerFields::Path(fields, "Location");
  Position = ReadVector(fields, "Position");
  ShowInInspector = fields.value("ShowInInspector", ShowInInspector);
}

void EnemyLocator::OnCreated() { Location = MarkerFields::Resolve(Object(), path_, "Location"); }

}  // namespace ZarnAux
