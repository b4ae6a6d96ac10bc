#pragma once
// A light of the scene. It lights nothing here: the render pipeline reads its
// colour, intensity and the direction its object faces and gives them to the
// shaders. Scene fields: "type" (the LightType number), "color" ([r, g, b, a]),
// "intensity", "range".
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/io/JsonFwd.h"

#include <cstdint>

namespace zarn::engine {

enum class LightType : std::uint8_t { Spot = 0, Directional = 1, Point = 2 };

class Light final : public Component {
public:
  LightType type = LightType::Directional;
  Color color = Color::White();
  float intensity = 1.0f;
  // Reach of a point or spot light.
  float range = 10.0f;
  // The layers it lights.
  int cullingMask = -1;

  void Deserialize(const zarn::io::Json& fields) override;
};

}  // namespace zarn::engine
