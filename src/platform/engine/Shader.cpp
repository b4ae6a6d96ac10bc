/*
 * Hands out process-wide ids for property names and forwards keywords and global values to the
 * current graphics device. The name table is guarded by its own mutex and does not depend on a
 * device, so ids can be asked for before an engine runs. Setters store the value in the device and
 * add an entry to its log; without a device they return early, and getters give zero or null.
 */
#include "platform/engine/Shader.h"

#include "platform/engine/GraphicsDevice.h"
#include "platform/engine/Texture.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace zarn::engine {
namespace {

// The property names of the process, each with its id (its index): the ids
// are the engine's, shared by every engine the process runs.
struct PropertyNames {
  // The transparent hash, together with std::equal_to<>, lets the map be searched with a
  // string_view without building a std::string.
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  std::mutex lock;
  std::unordered_map<std::string, int, Hash, std::equal_to<>> ids;
  std::vector<std::string> names;
};

PropertyNames& Properties() {
  static PropertyNames table;
  return table;
}

// Logs one global change under readable names rather than ids. Texture changes pass a zero vector,
// and float and vector changes pass a null texture, so all kinds share one entry layout.
void RecordGlobal(GraphicsDevice& device, GraphicsCall call, int id, const Vector4& value, const Texture* texture) {
  GraphicsLogEntry entry{call};
  entry.names[0] = device.PropertyName(id);
  entry.names[1] = device.TextureName(texture);
  entry.floats[0] = value.x;
  entry.floats[1] = value.y;
  entry.floats[2] = value.z;
  entry.floats[3] = value.w;
  device.Record(entry);
}

}  // namespace

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
  GraphicsDevice* device = GraphicsDevice::TryCurrent();
  return device ? device->FindShader(name) : nullptr;
}

int Shader::PropertyToID(std::string_view name) {
  PropertyNames& table = Properties();
  // Held across both the search and the insertion, so two threads asking for the same new name
  // cannot give it two ids.
  std::lock_guard guard(table.lock);
  if (const auto it = table.ids.find(name); it != table.ids.end()) return it->second;
  // The id is the index the name is about to take: the first name gets 0, the next 1. Names are
  // not removed, which keeps ids given out earlier valid.
  const int id = static_cast<int>(table.names.size());
  table.names.emplace_back(name);
  table.ids.emplace(table.names.back(), id);
  return id;
}

std::string Shader::PropertyName(int id) {
  PropertyNames& table = Properties();
  std::lock_guard guard(table.lock);
  // Returns a copy made while the lock is held, because a later insertion may move the strings in
  // the vector. Negative ids are rejected before the cast to an unsigned type.
  return id >= 0 && static_cast<std::size_t>(id) < table.names.size() ? table.names[id] : std::string();
}

void Shader::EnableKeyword(std::string_view keyword) {
  if (GraphicsDevice* device = GraphicsDevice::TryCurrent()) device->SetKeyword(keyword, true);
}

void Shader::DisableKeyword(std::string_view keyword) {
  if (GraphicsDevice* device = GraphicsDevice::TryCurrent()) device->SetKeyword(keyword, false);
}

bool Shader::IsKeywordEnabled(std::string_view keyword) {
  GraphicsDevice* device = GraphicsDevice::TryCurrent();
  return device && device->KeywordEnabled(keyword);
}

void Shader::SetGlobalFloat(int id, float value) {
  GraphicsDevice* device = GraphicsDevice::TryCurrent();
  if (!device) return;
  // Floats share the vector slot of their id. Setting 5 over {1, 2, 3, 4} leaves {5, 0, 0, 0}, and
  // GetGlobalFloat reads back x.
  device->Global(id).vector = {value, 0, 0, 0};
  RecordGlobal(*device, GraphicsCall::GlobalFloat, id, {value, 0, 0, 0}, nullptr);
}

void Shader::SetGlobalVector(int id, const Vector4& value) {
  GraphicsDevice* device = GraphicsDevice::TryCurrent();
  if (!device) return;
  device->Global(id).vector = value;
  RecordGlobal(*device, GraphicsCall::GlobalVector, id, value, nullptr);
}

void Shader::SetGlobalColor(int id, const Color& value) { SetGlobalVector(id, {value.r, value.g, value.b, value.a}); }

void Shader::SetGlobalTexture(int id, std::shared_ptr<Texture> texture) {
  GraphicsDevice* device = GraphicsDevice::TryCurrent();
  if (!device) return;
  // Recorded before the store, because the move below leaves the local pointer empty and the log
  // entry would lose the texture.
  RecordGlobal(*device, GraphicsCall::GlobalTexture, id, {}, texture.get());
  device->Global(id).texture = std::move(texture);
}

float Shader::GetGlobalFloat(int id) { return GetGlobalVector(id).x; }

Vector4 Shader::GetGlobalVector(int id) {
  const GraphicsDevice* device = GraphicsDevice::TryCurrent();
  // Uses FindGlobal, which may yield null, so an id without a value falls back to a zero vector.
  const auto* value = device ? device->FindGlobal(id) : nullptr;
  return value ? value->vector : Vector4{};
}

std::shared_ptr<Texture> Shader::GetGlobalTexture(int id) {
  const GraphicsDevice* device = GraphicsDevice::TryCurrent();
  const auto* value = device ? device->FindGlobal(id) : nullptr;
  return value ? value->texture : nullptr;
}

}  // namespace zarn::engine
