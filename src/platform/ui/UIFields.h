#pragma once
// Reading the toolkit components' fields from scene and template descriptions.
// Every reader leaves the target alone when the field is absent; a field of
// the wrong shape is reported as a warning naming the component and the field,
// and also leaves the target alone, so one bad field never costs the others.
//
// Shapes: numbers and booleans as JSON numbers and booleans; vectors as arrays
// ([x, y] or [x, y, z]); colours as [r, g, b] or [r, g, b, a] (0 to 1) or as a
// hex text "rrggbb" / "rrggbbaa"; enumerations by name or by number; object
// references as paths (see ResolvePath).
#include "platform/engine/Color.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/Vector4.h"
#include "platform/io/JsonFwd.h"

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarn::engine {
class SceneObject;
}

namespace zarn::ui {

class AnimationCurve;

class Fields {
public:
  Fields(const zarn::io::Json& json, std::string_view component) : json_(json), component_(component) {}

  void Read(const char* key, float& out) const;
  void Read(const char* key, int& out) const;
  void Read(const char* key, bool& out) const;
  void Read(const char* key, std::string& out) const;
  void Read(const char* key, engine::Vector2& out) const;
  void Read(const char* key, engine::Vector3& out) const;
  void Read(const char* key, engine::Vector4& out) const;
  void Read(const char* key, engine::Color& out) const;
  void Read(const char* key, std::vector<std::string>& out) const;
  // A curve as a list of [time, value, in tangent, out tangent] keys (the
  // tangents may be left out).
  void Read(const char* key, AnimationCurve& out) const;

  // An enumeration given by one of `names` (its value is the name's position)
  // or by number.
  template <class E>
  void ReadEnum(const char* key, E& out, std::initializer_list<std::string_view> names) const {
    if (auto v = EnumIndex(key, names)) out = static_cast<E>(*v);
  }

  [[nodiscard]] const zarn::io::Json* Find(const char* key) const;
  // Logs that the field could not be read.
  void Bad(const char* key, std::string_view why) const;

private:
  [[nodiscard]] std::optional<int> EnumIndex(const char* key, std::initializer_list<std::string_view> names) const;
  const zarn::io::Json& json_;
  std::string_view component_;
};

// The object a reference path names, seen from `from`: "" is none, "." is
// `from` itself, a leading "/" starts at a root ("/camera_ui/Panel"), ".."
// steps to the parent, other parts name children (inactive ones included).
// Null when nothing is there.
[[nodiscard]] engine::SceneObject* ResolvePath(engine::SceneObject& from, std::string_view path);

// The slash path of an object from its root ("camera_ui/Panel/Label").
[[nodiscard]] std::string PathOf(const engine::SceneObject& object);

// Colour parsed from "rrggbb" or "rrggbbaa" hex digits.
[[nodiscard]] std::optional<engine::Color> ParseHexColor(std::string_view hex);

}  // namespace zarn::ui
