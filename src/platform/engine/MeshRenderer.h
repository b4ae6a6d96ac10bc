#pragma once
// Mesh renderer stand-ins: they draw nothing; a model's renderers are the
// objects that carry one. A skinned mesh follows the model's bones, a plain
// mesh renderer draws a rigid part (weapons, accessories).
#include "platform/engine/Component.h"

namespace zarn::engine {

class SkinnedMeshRenderer final : public Component {
public:
  ~SkinnedMeshRenderer() override;  // defined with the type's registration
};

class MeshRenderer final : public Component {
public:
  ~MeshRenderer() override;  // defined with the type's registration
};

}  // namespace zarn::engine
