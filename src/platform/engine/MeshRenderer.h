#pragma once
// Mesh renderers: a model's renderers are the objects that carry one. A
// skinned mesh follows the model's bones, a plain mesh renderer draws a rigid
// part (weapons, accessories). The render device draws a renderer only when a
// command buffer asks it to (CommandBuffer::DrawRenderer), with the material
// given there; its own shared material and mesh say what it is (its shader's
// render queue, its sub-mesh count). A template gives a renderer its
// materials as "materials": a list of {"shader", "name", "properties"}, one
// per slot (the name defaults to the shader's).
#include "platform/engine/Component.h"

#include <memory>
#include <vector>

namespace zarn::engine {

class Material;
class Mesh;

class Renderer : public Component {
public:
  // The first material slot; further slots (one per sub-mesh) follow in
  // moreSharedMaterials.
  std::shared_ptr<Material> sharedMaterial;
  std::vector<std::shared_ptr<Material>> moreSharedMaterials;
  std::shared_ptr<Mesh> sharedMesh;

  // Every slot in order (empty without a first material).
  [[nodiscard]] std::vector<std::shared_ptr<Material>> SharedMaterials() const;
  void SetSharedMaterials(const std::vector<std::shared_ptr<Material>>& materials);

  void Deserialize(const zarn::io::Json& fields) override;
};

class SkinnedMeshRenderer final : public Renderer {
public:
  ~SkinnedMeshRenderer() override;  // defined with the type's registration
};

class MeshRenderer final : public Renderer {
public:
  ~MeshRenderer() override;  // defined with the type's registration
};

}  // namespace zarn::engine
