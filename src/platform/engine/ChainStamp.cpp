#include "platform/engine/ChainStamp.h"

namespace zarn::engine {

void ChainStamp::Take(const Transform& t) noexcept {
  const SceneObject* level = &t.Object();
  std::size_t k = 0;
  for (; k < kLevels && level; ++k, level = level->Parent()) {
    chain_[k] = &level->GetTransform();
    changes_[k] = chain_[k]->Changes();
  }
  // A chain that goes on past kLevels is not kept.
  depth_ = level ? 0 : k;
}

}  // namespace zarn::engine
