#pragma once
// A registry of named templates (heroes, enemies, bosses, effects) filled by
// the GameTemplates components of the scenes and shared by all of them: each
// registers its entries when created, a later entry of a name replacing an
// earlier one. The registry is never cleared.
//
// Description fields: "Heroes", "Enemies", "Bosses", "ParticleFXs", each a
// list of {"Name": ..., "Template": "<template path>"}.
#include "platform/engine/Component.h"
#include "platform/engine/Template.h"
#include "platform/io/JsonFwd.h"

#include <string>
#include <vector>

namespace ZarnAux {

class GameTemplates : public zarn::engine::Component {
public:
  struct NamedTemplate {
    std::string Name;
    zarn::engine::Template Template;
  };

  std::vector<NamedTemplate> Heroes = std::vector<NamedTemplate>(2);
  std::vector<NamedTemplate> Enemies = std::vector<NamedTemplate>(2);
  std::vector<NamedTemplate> Bosses = std::vector<NamedTemplate>(2);
  std::vector<NamedTemplate> ParticleFXs = std::vector<NamedTemplate>(2);

  // The registered template of the name; an unknown name is logged and gives
  // the empty template.
  [[nodiscard]] static zarn::engine::Template Get(const std::string& name);
  [[nodiscard]] static bool Contains(const std::string& name);

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;
};

}  // namespace ZarnAux
