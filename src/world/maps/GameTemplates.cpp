/*
 * Collects the templates listed in scene descriptions into one map that the static lookups read.
 * Deserialize loads the lists of a component and OnCreated copies them into the map, so entries
 * read after creation do not reach it.
 */
#include "world/maps/GameTemplates.h"

#include "world/maps/MapServices.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/io/Json.h"

#include <unordered_map>

namespace ZarnAux {

using zarn::engine::Log;
using zarn::engine::Template;

namespace {

std::unordered_map<std::string, Template>& Registry() {
  // Built on the first call, so it exists whichever caller comes first.
  static std::unordered_map<std::string, Template> templates;
  return templates;
}

void ReadList(const zarn::io::Json& fields, const char* key, std::vector<GameTemplates::NamedTemplate>& out) {
  const auto it = fields.find(key);
  // A missing key keeps the default two empty entries, whereas an empty list in the description
  // leaves none.
  if (it == fields.end()) return;
  if (!it->is_array()) {
    Log::Warning("GameTemplates: {} is not a list", key);
    return;
  }
  out.clear();
  for (const auto& entry : *it) {
    GameTemplates::NamedTemplate named;
    if (entry.is_object()) {
      if (const auto name = entry.find("Name"); name != entry.end() && name->is_string()) named.Name = name->get<std::string>();
      if (const auto path = entry.find("Template"); path != entry.end() && path->is_string()) {
        named.Template = MapServices::Current().LoadTemplate(path->get<std::string>());
      }
    } else {
      Log::Warning("GameTemplates: an entry of {} is not an object", key);
    }
    // A malformed entry is still added, as an empty one, so positions match the description.
    // OnCreated skips it.
    out.push_back(std::move(named));
  }
}

}  // namespace

Template GameTemplates::Get(const std::string& name) {
  const auto it = Registry().find(name);
  if (it == Registry().end()) {
    Log::Error("GameTemplates: no template named \"{}\"", name);
    return {};
  }
  return it->second;
}

bool GameTemplates::Contains(const std::string& name) { return Registry().contains(name); }

void GameTemplates::OnCreated() {
  for (const auto* list : {&Heroes, &Enemies, &Bosses, &ParticleFXs}) {
    for (const NamedTemplate& entry : *list) {
      // The lists run in the order above, so a name in both Heroes and Bosses ends up with the
      // Bosses template.
      if (entry.Template && !entry.Name.empty()) Registry().insert_or_assign(entry.Name, entry.Template);
    }
  }
}

void GameTemplates::Deserialize(const zarn::io::Json& fields) {
  ReadList(fields, "Heroes", Heroes);
  ReadList(fields, "Enemies", Enemies);
  ReadList(fields, "Bosses", Bosses);
  ReadList(fields, "ParticleFXs", ParticleFXs);
}

ZARN_COMPONENT(GameTemplates);

}  // namespace ZarnAux
