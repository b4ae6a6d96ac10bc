/*
 * Joins and splits a renderer's material slots, and fills them from a template's JSON. The first
 * slot is a pointer of its own and the rest sit in a vector. Deserialize builds the whole list
 * before handing it to SetSharedMaterials, so an exception part way leaves the earlier materials
 * in place.
 */
#include "platform/engine/MeshRenderer.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Material.h"
#include "platform/io/Json.h"

#include <stdexcept>

namespace zarn::engine {

std::vector<std::shared_ptr<Material>> Renderer::SharedMaterials() const {
  std::vector<std::shared_ptr<Material>> all;
  // Without a first material the further slots are not reported, even when they are filled.
  if (!sharedMaterial) return all;
  all.reserve(1 + moreSharedMaterials.size());
  all.push_back(sharedMaterial);
  all.insert(all.end(), moreSharedMaterials.begin(), moreSharedMaterials.end());
  return all;
}

void Renderer::SetSharedMaterials(const std::vector<std::shared_ptr<Material>>& materials) {
  sharedMaterial = materials.empty() ? nullptr : materials.front();
  // An empty list has no begin() + 1, so it assigns the empty range end to end. {A, B, C} puts A
  // in the first slot and B, C here.
  moreSharedMaterials.assign(materials.empty() ? materials.end() : materials.begin() + 1, materials.end());
}

void Renderer::Deserialize(const zarn::io::Json& fields) {
  const auto list = fields.find("materials");
  // A missing list keeps the current materials, whereas an empty one clears every slot.
  if (list == fields.end()) return;
  if (!list->is_array()) throw std::runtime_error("\"materials\" is not a list");
  std::vector<std::shared_ptr<Material>> materials;
  for (const auto& entry : *list) {
    const auto shader = entry.is_object() ? entry.find("shader") : entry.end();
    // The object test comes first, so the iterator is not dereferenced for an entry that is no
    // object.
    if (!entry.is_object() || shader == entry.end() || !shader->is_string()) {
      throw std::runtime_error("a material names no shader");
    }
    const auto properties = entry.find("properties");
    if (properties != entry.end() && !properties->is_object()) throw std::runtime_error("a material's properties are not an object");
    const std::string shaderName = shader->get<std::string>();
    // Writing the properties out and parsing them again gives the material a JSON value of its
    // own.
    materials.push_back(std::make_shared<Material>(
        entry.value("name", shaderName), shaderName,
        properties == entry.end() ? nlohmann::json::object() : nlohmann::json::parse(properties->dump())));
  }
  SetSharedMaterials(materials);
}

SkinnedMeshRenderer::~SkinnedMeshRenderer() = default;
MeshRenderer::~MeshRenderer() = default;

ZARN_COMPONENT(SkinnedMeshRenderer);
ZARN_COMPONENT(MeshRenderer);

}  // namespace zarn::engine
