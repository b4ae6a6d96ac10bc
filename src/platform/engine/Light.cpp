/*
 * Reads a light's scene fields, keeping the current value of each one left out.
 */
#include "platform/engine/Light.h"

#include "platform/engine/ComponentRegistry.h"

#include <nlohmann/json.hpp>

namespace zarn::engine {

ZARN_COMPONENT(Light);

void Light::Deserialize(const zarn::io::Json& fields) {
  type = static_cast<LightType>(fields.value("type", static_cast<int>(type)));
  intensity = fields.value("intensity", intensity);
  range = fields.value("range", range);
  // Three numbers get alpha 1, so [1, 0.5, 0] is opaque; a shorter list leaves the colour alone.
  if (const auto c = fields.find("color"); c != fields.end() && c->is_array() && c->size() >= 3) {
    color = {c->at(0).get<float>(), c->at(1).get<float>(), c->at(2).get<float>(),
             c->size() > 3 ? c->at(3).get<float>() : 1.0f};
  }
}

}  // namespace zarn::engine
