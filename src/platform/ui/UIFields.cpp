/*
 * Turns members of a JSON description into typed values, and text paths and hex codes into objects
 * and colours. The Read overloads share one path: Find looks the key up, a missing key returns at
 * once, and the value's shape is checked before the target is written. Lists are gathered in a
 * local first, so a bad element cannot leave a half-written target behind the warning from Bad.
 */
#include "platform/ui/UIFields.h"

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/AnimationCurve.h"

#include <algorithm>

namespace zarn::ui {

using engine::Log;

// A key that holds a JSON null yields a pointer to that null, not nullptr: the text reader clears
// its target on it, the other readers warn.
const zarn::io::Json* Fields::Find(const char* key) const {
  if (!json_.is_object()) return nullptr;
  auto it = json_.find(key);
  return it == json_.end() ? nullptr : &*it;
}

void Fields::Bad(const char* key, std::string_view why) const {
  Log::Warning("{} field '{}' {}; default kept", component_, key, why);
}

void Fields::Read(const char* key, float& out) const {
  const auto* v = Find(key);
  if (!v) return;
  if (v->is_number()) out = v->get<float>();
  else Bad(key, "is not a number");
}

void Fields::Read(const char* key, int& out) const {
  const auto* v = Find(key);
  if (!v) return;
  // Going through double lets fractions in, cut towards zero: 2.9 gives 2 and -2.9 gives -2.
  if (v->is_number()) out = static_cast<int>(v->get<double>());
  else Bad(key, "is not a number");
}

void Fields::Read(const char* key, bool& out) const {
  const auto* v = Find(key);
  if (!v) return;
  if (v->is_boolean()) out = v->get<bool>();
  else if (v->is_number()) out = v->get<double>() != 0.0;
  else Bad(key, "is not a boolean");
}

void Fields::Read(const char* key, std::string& out) const {
  const auto* v = Find(key);
  if (!v) return;
  if (v->is_string()) out = v->get<std::string>();
  else if (v->is_null()) out.clear();
  else Bad(key, "is not a text");
}

namespace {

// The numbers of an array of `min` to `max` numbers, or nothing.
std::optional<std::vector<float>> Numbers(const zarn::io::Json& v, std::size_t min, std::size_t max) {
  if (!v.is_array() || v.size() < min || v.size() > max) return std::nullopt;
  std::vector<float> out;
  for (const auto& e : v) {
    if (!e.is_number()) return std::nullopt;
    out.push_back(e.get<float>());
  }
  return out;
}

}  // namespace

void Fields::Read(const char* key, engine::Vector2& out) const {
  const auto* v = Find(key);
  if (!v) return;
  if (auto n = Numbers(*v, 2, 2)) out = {(*n)[0], (*n)[1]};
  else Bad(key, "is not an array of 2 numbers");
}

void Fields::Read(const char* key, engine::Vector3& out) const {
  const auto* v = Find(key);
  if (!v) return;
  // Two numbers are enough: [3, 4] gives (3, 4, 0), so a z the target held before is replaced too.
  if (auto n = Numbers(*v, 2, 3)) out = {(*n)[0], (*n)[1], n->size() > 2 ? (*n)[2] : 0.0f};
  else Bad(key, "is not an array of 3 numbers");
}

void Fields::Read(const char* key, engine::Vector4& out) const {
  const auto* v = Find(key);
  if (!v) return;
  if (auto n = Numbers(*v, 4, 4)) out = {(*n)[0], (*n)[1], (*n)[2], (*n)[3]};
  else Bad(key, "is not an array of 4 numbers");
}

void Fields::Read(const char* key, engine::Color& out) const {
  const auto* v = Find(key);
  if (!v) return;
  if (v->is_string()) {
    if (auto c = ParseHexColor(v->get<std::string>())) out = *c;
    else Bad(key, "is not a colour code");
    return;
  }
  // Three numbers give alpha 1, not the target's old alpha.
  if (auto n = Numbers(*v, 3, 4)) out = {(*n)[0], (*n)[1], (*n)[2], n->size() > 3 ? (*n)[3] : 1.0f};
  else Bad(key, "is not a colour");
}

void Fields::Read(const char* key, std::vector<std::string>& out) const {
  const auto* v = Find(key);
  if (!v) return;
  if (!v->is_array()) return Bad(key, "is not an array of texts");
  std::vector<std::string> texts;
  for (const auto& e : *v) {
    if (!e.is_string()) return Bad(key, "is not an array of texts");
    texts.push_back(e.get<std::string>());
  }
  out = std::move(texts);
}

// ReadEnum casts the result, so `names` must stand in the order of the enumeration's values. With
// {"Down", "Up"}, both 1 and "Up" give 1; the values 2, "up" and 1.0 reach the warning.
std::optional<int> Fields::EnumIndex(const char* key, std::initializer_list<std::string_view> names) const {
  const auto* v = Find(key);
  if (!v) return std::nullopt;
  if (v->is_number_integer()) {
    const auto n = v->get<long long>();
    if (n >= 0 && n < static_cast<long long>(names.size())) return static_cast<int>(n);
  } else if (v->is_string()) {
    const auto text = v->get<std::string>();
    int i = 0;
    for (auto name : names) {
      if (name == text) return i;
      ++i;
    }
  }
  Bad(key, "names no known value");
  return std::nullopt;
}

engine::SceneObject* ResolvePath(engine::SceneObject& from, std::string_view path) {
  if (path.empty()) return nullptr;
  if (path == ".") return &from;
  engine::SceneObject* at = &from;
  if (path.front() == '/') {
    path.remove_prefix(1);
    const auto slash = path.find('/');
    // For "/camera_ui/Panel" the slash is at 9: "camera_ui" is looked up and "Panel" is left for
    // the loop. With no second slash, npos makes substr take the whole rest.
    at = engine::SceneObject::Find(path.substr(0, slash));
    if (!at || at->Parent()) return nullptr;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  // Empty parts and "." leave `at` where it is, so "a//b/" ends where "a/b" does. Stepping above a
  // root makes `at` null, which ends the loop and is the result.
  while (at && !path.empty()) {
    const auto slash = path.find('/');
    const auto part = path.substr(0, slash);
    if (part == "..") at = at->Parent();
    else if (!part.empty() && part != ".") at = at->FindChild(part);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return at;
}

// The result has no leading slash, so ResolvePath would take it as relative; put "/" in front to
// start at the root.
std::string PathOf(const engine::SceneObject& object) {
  if (!object.Parent()) return object.Name();
  return PathOf(*object.Parent()) + "/" + object.Name();
}

std::optional<engine::Color> ParseHexColor(std::string_view hex) {
  if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
  // Alpha stays 255 when only six digits are given: "ff8000" becomes 255, 128, 0, 255.
  int bytes[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int value = 0;
    for (std::size_t j = i; j < i + 2; ++j) {
      const char c = hex[j];
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else return std::nullopt;
      value = value * 16 + d;
    }
    bytes[i / 2] = value;
  }
  return engine::Color::FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
}


void Fields::Read(const char* key, AnimationCurve& out) const {
  const auto* keys = Find(key);
  if (!keys) return;
  std::vector<CurveKey> read;
  bool ok = keys->is_array();
  // A value that is no array is replaced by an empty one, so the loop is skipped and `ok` stays
  // false. An empty array keeps `ok` true and gives a curve without keys.
  for (const auto& k : ok ? *keys : zarn::io::Json::array()) {
    if (!k.is_array() || k.size() < 2 || k.size() > 4 ||
        !std::all_of(k.begin(), k.end(), [](const auto& n) { return n.is_number(); })) {
      ok = false;
      break;
    }
    read.push_back({k[0].get<float>(), k[1].get<float>(), k.size() > 2 ? k[2].get<float>() : 0.0f,
                    k.size() > 3 ? k[3].get<float>() : 0.0f});
  }
  if (ok) out = AnimationCurve(std::move(read));
  else Bad(key, "is not a list of [time, value, in, out] keys");
}

}  // namespace zarn::ui
