/*
 * Keeps a material's values in a small list with one slot per property id, beside the authored
 * JSON they started from. The setters write through Slot and report the change to the current
 * graphics device, if there is one; the getters go through Find, which never adds a slot. The
 * shader is held by name until GetShader first looks it up, and the result, even null, is kept.
 * Copies carry over this lookup state along with the values.
 */
#include "platform/engine/Material.h"

#include "platform/engine/GraphicsDevice.h"
#include "platform/engine/Shader.h"
#include "platform/engine/Texture.h"

#include <algorithm>

namespace zarn::engine {
namespace {

// `known` keeps the number of the material's name.
void Record(GraphicsCall call, const Material& material, GraphicsDeviceNameNumber& known, int property,
            const Vector4& value, const Texture* texture) {
  GraphicsDevice* device = GraphicsDevice::TryCurrent();
  if (!device) return;
  // All names are resolved before Append, so the entry pointer is not held across calls into the
  // device's name table. Without a device or an entry only the log misses the change; the
  // material's value is set all the same.
  const int names[3] = {device->Name(material.Name(), known), device->PropertyName(property),
                        device->TextureName(texture)};
  GraphicsLogEntry* entry = device->Append(call);
  if (!entry) return;
  std::copy(std::begin(names), std::end(names), entry->names);
  entry->floats[0] = value.x;
  entry->floats[1] = value.y;
  entry->floats[2] = value.z;
  entry->floats[3] = value.w;
}

void RecordKeyword(const Material& material, GraphicsDeviceNameNumber& known, std::string_view keyword, bool on) {
  GraphicsDevice* device = GraphicsDevice::TryCurrent();
  if (!device) return;
  const int names[2] = {device->Name(material.Name(), known), device->Name(keyword)};
  GraphicsLogEntry* entry = device->Append(GraphicsCall::MaterialKeyword);
  if (!entry) return;
  std::copy(std::begin(names), std::end(names), entry->names);
  entry->ints[0] = on;
}

}  // namespace

Material::Material(std::string name, std::string shaderName, nlohmann::json properties)
    : Asset(std::move(name), AssetKind::Material), shaderName_(std::move(shaderName)), properties_(std::move(properties)) {
  // Authored numbers and four-number vectors are the material's values from
  // the start; other authored values (texture names) only count as present.
  if (!properties_.is_object()) return;
  for (const auto& [key, value] : properties_.items()) {
    // An authored 0.5 becomes {0.5, 0, 0, 0}, and [1, 0.5, 0, 1] fills all four parts. A
    // three-number array gets no slot: HasProperty finds it in the JSON, but GetVector gives zero.
    const int id = Shader::PropertyToID(key);
    if (value.is_number()) {
      values_.push_back(Value{id, {value.get<float>(), 0, 0, 0}, nullptr});
    } else if (value.is_array() && value.size() == 4 && std::all_of(value.begin(), value.end(), [](const auto& v) {
                 return v.is_number();
               })) {
      values_.push_back(
          Value{id, {value[0].get<float>(), value[1].get<float>(), value[2].get<float>(), value[3].get<float>()}, nullptr});
    }
  }
}

std::shared_ptr<Material> Material::CopyOf(const Material& source) {
  auto copy = std::make_shared<Material>(source.Name() + " (Instance)", source.shaderName_, source.properties_);
  copy->shader_ = source.shader_;
  copy->shaderLookedUp_ = source.shaderLookedUp_;
  // Replaces the values the constructor has just read from the authored JSON, so values set on the
  // source later win over the authored ones.
  copy->values_ = source.values_;
  copy->keywords_ = source.keywords_;
  return copy;
}

void Material::SetShader(std::shared_ptr<zarn::engine::Shader> shader) {
  // Without a shader the name is emptied too, and the flag set below keeps GetShader from
  // searching for the old one.
  shaderName_ = shader ? shader->Name() : std::string();
  shader_ = std::move(shader);
  shaderLookedUp_ = true;
}

void Material::SetShaderOf(const Material& other) {
  shaderName_ = other.shaderName_;
  shader_ = other.shader_;
  shaderLookedUp_ = other.shaderLookedUp_;
}

void Material::CopyPropertiesFromMaterial(const Material& source) {
  // The whole slot is overwritten, vector and texture together; values that only this material has
  // stay.
  for (const Value& value : source.values_) Slot(value.id) = value;
  if (source.properties_.is_object()) {
    if (!properties_.is_object()) properties_ = nlohmann::json::object();
    for (const auto& [key, value] : source.properties_.items()) properties_[key] = value;
  }
}

bool Material::HasProperty(int id) const {
  // Any slot counts, even one holding a null texture. The JSON is asked by name because it also
  // holds authored values that got no slot.
  if (Find(id)) return true;
  const std::string name = Shader::PropertyName(id);
  return !name.empty() && properties_.is_object() && properties_.contains(name);
}

void Material::SetShaderKeywords(std::vector<std::string> keywords) { keywords_ = std::move(keywords); }

// The parameter is moved into shader_ only after the base and shaderName_ have read it; members
// are initialized in the order the class declares them, so that order matters here.
Material::Material(std::shared_ptr<zarn::engine::Shader> shader, std::string name)
    : Asset(name.empty() && shader ? shader->Name() : std::move(name), AssetKind::Material),
      shaderName_(shader ? shader->Name() : std::string()),
      properties_(nlohmann::json::object()),
      shader_(std::move(shader)),
      shaderLookedUp_(true) {}

const std::shared_ptr<Shader>& Material::GetShader() const {
  if (!shaderLookedUp_) {
    // Set before the search, so a name that is not found is searched once and the null stays until
    // SetShader or SetShaderOf.
    shaderLookedUp_ = true;
    shader_ = Shader::Find(shaderName_);
  }
  return shader_;
}

int Material::RenderQueue() const {
  const auto& shader = GetShader();
  return shader ? shader->RenderQueue() : Shader::kGeometryQueue;
}

Material::Value& Material::Slot(int id) {
  // A material's values are mostly written in the same order frame after
  // frame: the slot after the last one written is tried first. (Each id has
  // one slot, so any slot found holds it.)
  if (nextSlot_ < values_.size() && values_[nextSlot_].id == id) return values_[nextSlot_++];
  for (std::size_t i = 0; i < values_.size(); ++i) {
    if (values_[i].id == id) {
      nextSlot_ = i + 1;
      return values_[i];
    }
  }
  // Points past the slot about to be added, so the next call scans from the start. With ids 5, 7,
  // 9 in the list, writing 5 sets nextSlot_ to 1, and writing 7 then hits at once. The returned
  // reference holds only until another slot is added, since the vector may move.
  nextSlot_ = values_.size() + 1;
  return values_.emplace_back(Value{id, {}, nullptr});
}

const Material::Value* Material::Find(int id) const {
  for (const Value& value : values_) {
    if (value.id == id) return &value;
  }
  return nullptr;
}

void Material::SetFloat(int id, float value) {
  // Clears y, z and w of an earlier vector under the same id, but leaves the slot's texture.
  Slot(id).vector = {value, 0, 0, 0};
  Record(GraphicsCall::MaterialFloat, *this, nameNumber_, id, {value, 0, 0, 0}, nullptr);
}

void Material::SetVector(int id, const Vector4& value) {
  Slot(id).vector = value;
  Record(GraphicsCall::MaterialVector, *this, nameNumber_, id, value, nullptr);
}

// Goes through SetVector, so the device log shows a colour as a vector change.
void Material::SetColor(int id, const Color& value) { SetVector(id, {value.r, value.g, value.b, value.a}); }

void Material::SetTexture(int id, std::shared_ptr<Texture> texture) {
  // Recorded before the move below, which would leave the pointer null.
  Record(GraphicsCall::MaterialTexture, *this, nameNumber_, id, {}, texture.get());
  Slot(id).texture = std::move(texture);
}

float Material::GetFloat(int id) const { return GetVector(id).x; }

Vector4 Material::GetVector(int id) const {
  const Value* value = Find(id);
  return value ? value->vector : Vector4{};
}

std::shared_ptr<Texture> Material::GetTexture(int id) const {
  const Value* value = Find(id);
  return value ? value->texture : nullptr;
}

void Material::EnableKeyword(std::string_view keyword) {
  // The list gets no second copy, but the call is recorded even when the keyword was already on.
  if (!IsKeywordEnabled(keyword)) keywords_.emplace_back(keyword);
  RecordKeyword(*this, nameNumber_, keyword, true);
}

void Material::DisableKeyword(std::string_view keyword) {
  // Removes every copy, as SetShaderKeywords takes a list without checking it for duplicates.
  std::erase_if(keywords_, [&](const std::string& k) { return k == keyword; });
  RecordKeyword(*this, nameNumber_, keyword, false);
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
  return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

void Material::Release() noexcept {
  // Back to an empty object, so lookups still work and find nothing. The shader and keywords stay,
  // and an old nextSlot_ does no harm because Slot checks it against the size.
  properties_ = nlohmann::json::object();
  values_.clear();
}

}  // namespace zarn::engine
