/*
 * Loading takes two steps: Deserialize copies plain values and keeps marker paths as text, then
 * OnCreated turns the paths into handles and, for EnemyLocations, builds the per-section lists.
 * The section queries read only those lists, so they find nothing before creation. Each group's
 * Section has to be loaded before EnemyLocations is created, because the sorting reads it then.
 */
#include "battle/flow/EnemyLocations.h"

#include "battle/flow/MarkerFields.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/io/Json.h"

ZARN_COMPONENT(EnemyLocators);

namespace MarkerFields = ZarnGamePlay::MarkerFields;
using zarn::engine::Handle;
using zarn::engine::SceneObject;
using zarn::io::Json;

void EnemyLocators::Deserialize(const Json& fields) {
  Section = fields.value("Section", Section);
  locatorPaths_ = MarkerFields::Paths(fields, "Locators");
  // Any value other than a two-element array leaves Spacing as it was.
  if (const auto spacing = fields.find("Spacing"); spacing != fields.end() && spacing->is_array() && spacing->size() == 2) {
    Spacing = {(*spacing)[0].get<float>(), (*spacing)[1].get<float>()};
  }
  XSpacing = fields.value("XSpacing", XSpacing);
  YSpacing = fields.value("YSpacing", YSpacing);
  ShowAll = fields.value("ShowAll", ShowAll);
  ShowInInspector = fields.value("ShowInInspector", ShowInInspector);
  referencePath_ = MarkerFields::Path(fields, "ReferenceTrans");
}

void EnemyLocators::OnCreated() {
  // One entry is pushed per path, in path order, so positions in Locators match the scene field.
  for (const std::string& path : locatorPaths_) Locators.push_back(MarkerFields::Resolve(Object(), path, "Locators"));
  if (!ReferenceTrans) ReferenceTrans = MarkerFields::Resolve(Object(), referencePath_, "ReferenceTrans");
}

namespace ZarnAux {

ZARN_COMPONENT(EnemyLocations);

void EnemyLocations::Deserialize(const Json& fields) {
  TotalSections = fields.value("TotalSections", TotalSections);
  locationPaths_ = MarkerFields::Paths(fields, "Locations");
  if (const auto sections = fields.find("Sections"); sections != fields.end() && sections->is_array()) {
    Sections.clear();
    for (const Json& entry : *sections) {
      // An entry that is no object still takes a place, so later ones keep their index: an object
      // with Flag 5 followed by a bare 7 gives Flags 5 and 0.
      SectionInfo& info = Sections.emplace_back(entry.is_object() ? entry.value("Flag", 0) : 0);
      if (entry.is_object()) info.Mode = static_cast<ZarnGamePlay::BattleModes>(entry.value("Mode", static_cast<int>(info.Mode)));
    }
  }
}

void EnemyLocations::OnCreated() {
  for (const std::string& path : locationPaths_) {
    Locations.push_back(MarkerFields::ResolveComponent<EnemyLocators>(Object(), path, "Locations"));
  }
  // Counts entries of Locations, not spawn points, and includes groups the loop below leaves out.
  _totalEnemyNum = static_cast<std::int32_t>(Locations.size());
  // Clamped because a negative count would turn into a huge size when converted.
  _locations.assign(static_cast<std::size_t>(std::max(TotalSections, 0)), {});
  for (const Handle<EnemyLocators>& group : Locations) {
    const EnemyLocators* locators = group.Get();
    if (!locators) continue;
    // With TotalSections 3, sections 0 to 2 pass and 3 is dropped, which keeps the index below in
    // range.
    if (locators->Section < 0 || locators->Section >= TotalSections) {
      zarn::engine::Log::Warning("enemy_locations: spawn group '{}' of section {} is outside the {} sections; left out",
                                 locators->Object().Name(), locators->Section, TotalSections);
      continue;
    }
    _locations[static_cast<std::size_t>(locators->Section)].emplace_back(&locators->Object());
  }
}

std::vector<SceneObject*> EnemyLocations::EnemiesInSection(std::int32_t sectionIndex) const {
  std::vector<SceneObject*> objects;
  if (sectionIndex < 0 || sectionIndex >= static_cast<std::int32_t>(_locations.size())) return objects;
  for (const Handle<SceneObject>& object : _locations[static_cast<std::size_t>(sectionIndex)]) {
    // A handle that yields null is skipped, so the result can be shorter than the stored list.
    if (SceneObject* o = object.Get()) objects.push_back(o);
  }
  return objects;
}

SceneObject* EnemyLocations::FirstEnemiesInSection(std::int32_t sectionIndex) const {
  if (sectionIndex < 0 || sectionIndex >= static_cast<std::int32_t>(_locations.size())) return nullptr;
  for (const Handle<SceneObject>& object : _locations[static_cast<std::size_t>(sectionIndex)]) {
    if (SceneObject* o = object.Get()) return o;
  }
  return nullptr;
}

}  // namespace ZarnAux
