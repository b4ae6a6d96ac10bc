#include "platform/engine/ChainStamp.h"

#include "platform/engine/SceneObject.h"

namespace zarn::engine {

bool ChainStamp::Refresh(const Transform& t) noexcept {
  // The walk goes through the objects, whose parent links are inline. First
  // only compared, as the chain nearly always holds; taken anew otherwise.
  if (kept_) {
    const SceneObject* level = &t.Object();
    std::size_t k = 0;
    for (; k < kLevels && level; ++k, level = level->Parent()) {
      const Transform& transform = level->GetTransform();
      if (chain_[k] != &transform || changes_[k] != transform.Changes()) break;
    }
    if (!level && (k == kLevels || !chain_[k])) return true;
  }
  const SceneObject* level = &t.Object();
  for (std::size_t k = 0; k < kLevels; ++k) {
    const Transform* transform = level ? &level->GetTransform() : nullptr;
    chain_[k] = transform;
    changes_[k] = transform ? transform->Changes() : 0;
    if (level) level = level->Parent();
  }
  kept_ = level == nullptr;
  return false;
}

}  // namespace zarn::engine
