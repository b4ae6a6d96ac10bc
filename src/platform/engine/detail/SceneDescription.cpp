/*
 * Turns JSON text into scene and object descriptions, checking each member's type and refusing
 * unknown ones. ParseScene and ParseObject run their readers inside Guarded; ReadObject calls
 * itself for children and ReadComponent for components. Each reader is given the path of its node,
 * and Fail throws with that path, so the first error ends the whole read. Guarded turns the
 * exception into the error text and a null result, and no half-read description gets out.
 */
#include "platform/engine/detail/SceneDescription.h"

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace zarn::engine::detail {
namespace {

using Json = zarn::io::Json;

// A description error, carrying the path of the bad member.
struct BadDescription : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Does not return, so the readers can use a value right after its check without an else branch.
[[noreturn]] void Fail(const std::string& where, std::string_view what) {
  throw BadDescription(fmt::format("{}: {}", where.empty() ? "(top)" : where, what));
}

// At the top the path is empty and the key stands alone, so no path starts with a dot.
std::string Member(const std::string& where, std::string_view key) {
  return where.empty() ? std::string(key) : fmt::format("{}.{}", where, key);
}

// Without this check a misspelt optional member would quietly take its fallback. The callers first
// make sure the node is an object.
void CheckKeys(const Json& node, const std::string& where, std::initializer_list<std::string_view> known) {
  for (const auto& [key, value] : node.items()) {
    if (std::find(known.begin(), known.end(), key) == known.end()) Fail(where, fmt::format("unknown member \"{}\"", key));
  }
}

std::string ReadString(const Json& node, const char* key, const std::string& where, std::string fallback) {
  auto it = node.find(key);
  // Only an absent member takes the fallback; one that is present with another type, null
  // included, is an error.
  if (it == node.end()) return fallback;
  if (!it->is_string()) Fail(Member(where, key), "expected a string");
  return it->get<std::string>();
}

bool ReadBool(const Json& node, const char* key, const std::string& where, bool fallback) {
  auto it = node.find(key);
  if (it == node.end()) return fallback;
  if (!it->is_boolean()) Fail(Member(where, key), "expected true or false");
  return it->get<bool>();
}

// Three or four numbers.
template <std::size_t N>
std::array<float, N> ReadNumbers(const Json& value, const std::string& where) {
  std::array<float, N> out{};
  // The length must match exactly: two or four numbers for a vector are refused, not padded or
  // cut.
  if (!value.is_array() || value.size() != N) Fail(where, fmt::format("expected an array of {} numbers", N));
  for (std::size_t i = 0; i < N; ++i) {
    if (!value[i].is_number()) Fail(where, fmt::format("expected an array of {} numbers", N));
    out[i] = value[i].get<float>();
  }
  return out;
}

Vector3 ReadVector(const Json& node, const char* key, const std::string& where, Vector3 fallback) {
  auto it = node.find(key);
  if (it == node.end()) return fallback;
  auto n = ReadNumbers<3>(*it, Member(where, key));
  return {n[0], n[1], n[2]};
}

Quaternion ReadRotation(const Json& node, const std::string& where) {
  auto it = node.find("rotation");
  if (it == node.end()) return Quaternion::Identity();
  // The length of the array picks the form: four numbers are a quaternion, and anything else must
  // pass as three Euler angles.
  if (it->is_array() && it->size() == 4) {
    auto n = ReadNumbers<4>(*it, Member(where, "rotation"));
    Quaternion q{n[0], n[1], n[2], n[3]};
    // Checked before normalising, which would divide by a length near 0. The limit is on the
    // squared length, so it refuses lengths below about 1e-6; other lengths are accepted and
    // scaled to 1.
    if (Quaternion::Dot(q, q) < 1e-12f) Fail(Member(where, "rotation"), "a zero quaternion is no rotation");
    return q.Normalized();
  }
  auto n = ReadNumbers<3>(*it, Member(where, "rotation"));
  return Quaternion::Euler(n[0], n[1], n[2]);
}

ComponentDescription ReadComponent(const Json& node, const std::string& where) {
  if (!node.is_object()) Fail(where, "expected an object");
  CheckKeys(node, where, {"type", "enabled", "fields"});
  ComponentDescription out;
  out.type = ReadString(node, "type", where, "");
  // A missing type was read as an empty string, so this one test covers both cases.
  if (out.type.empty()) Fail(Member(where, "type"), "a component needs a type name");
  out.enabled = ReadBool(node, "enabled", where, true);
  if (auto it = node.find("fields"); it != node.end()) {
    if (!it->is_object()) Fail(Member(where, "fields"), "expected an object");
    // Kept as raw JSON: only its being an object is checked here, not the names or values inside.
    out.fields = *it;
  }
  return out;
}

ObjectDescription ReadObject(const Json& node, const std::string& where, int depth) {
  // Bounds the recursion. Roots start at depth 1 and each level of children adds 1, so an object
  // exactly at the limit is still read.
  if (depth > kMaxDescriptionDepth) Fail(where, fmt::format("objects nested deeper than {}", kMaxDescriptionDepth));
  if (!node.is_object()) Fail(where, "expected an object");
  CheckKeys(node, where, {"name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"});
  ObjectDescription out;
  auto name = node.find("name");
  // The name is the only required member. An empty string passes, unlike a component's type.
  if (name == node.end() || !name->is_string()) Fail(Member(where, "name"), "an object needs a name");
  out.name = name->get<std::string>();
  out.tag = ReadString(node, "tag", where, out.tag);
  if (auto it = node.find("layer"); it != node.end()) {
    // The range is tested on the wide type, before the value is narrowed to int. 31 passes; 32, -1
    // and 3.0 do not, the last being stored as a floating-point number.
    if (!it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() > 31) {
      Fail(Member(where, "layer"), "expected a whole number from 0 to 31");
    }
    out.layer = it->get<int>();
  }
  out.active = ReadBool(node, "active", where, true);
  out.position = ReadVector(node, "position", where, Vector3::Zero());
  out.rotation = ReadRotation(node, where);
  out.scale = ReadVector(node, "scale", where, Vector3::One());
  if (auto it = node.find("components"); it != node.end()) {
    if (!it->is_array()) Fail(Member(where, "components"), "expected an array");
    for (std::size_t i = 0; i < it->size(); ++i) {
      out.components.push_back(ReadComponent((*it)[i], fmt::format("{}.components[{}]", where, i)));
    }
  }
  if (auto it = node.find("children"); it != node.end()) {
    if (!it->is_array()) Fail(Member(where, "children"), "expected an array");
    for (std::size_t i = 0; i < it->size(); ++i) {
      // The index goes into the path, so an error deep down reads like
      // "objects[0].children[2].layer: ..." and leads to the bad entry.
      out.children.push_back(ReadObject((*it)[i], fmt::format("{}.children[{}]", where, i), depth + 1));
    }
  }
  return out;
}

// Read must return a type that can be made from nullptr, the result on failure. The error text is
// written only then, so callers should judge success by the pointer.
template <class Read>
auto Guarded(std::string_view text, std::string& error, Read read) -> decltype(read(Json())) {
  try {
    return read(Json::parse(text));
  } catch (const Json::parse_error& e) {
    error = fmt::format("not valid JSON: {}", e.what());
  } catch (const std::exception& e) {
    error = e.what();
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<const SceneDescription> ParseScene(std::string_view json, std::string name, std::string& error) {
  return Guarded(json, error, [&](const Json& root) -> std::shared_ptr<const SceneDescription> {
    if (!root.is_object()) Fail("", "a scene is an object with an \"objects\" array");
    // A "name" member is allowed but not read; the scene takes its name from the argument.
    CheckKeys(root, "", {"name", "objects"});
    auto objects = root.find("objects");
    if (objects == root.end() || !objects->is_array()) Fail("objects", "a scene needs an \"objects\" array");
    auto scene = std::make_shared<SceneDescription>();
    scene->name = std::move(name);
    for (std::size_t i = 0; i < objects->size(); ++i) {
      scene->roots.push_back(ReadObject((*objects)[i], fmt::format("objects[{}]", i), 1));
    }
    return scene;
  });
}

std::shared_ptr<const ObjectDescription> ParseObject(std::string_view json, std::string& error) {
  return Guarded(json, error, [&](const Json& root) -> std::shared_ptr<const ObjectDescription> {
    // The object is itself the top of the text, so its path is empty and Fail shows "(top)" for
    // errors on it.
    return std::make_shared<ObjectDescription>(ReadObject(root, "", 1));
  });
}

}  // namespace zarn::engine::detail
