#pragma once
// What a value worked out from a transform's world pose was taken from: the
// transforms up its chain (at most kLevels of them) with their change counts.
// While the stamp still matches, every world value of the chain is what it was
// when the stamp was taken, so a value worked out from them may be kept. A
// chain deeper than kLevels never matches: its values are always worked out.
//
// The check is inline: cameras and the HUD's followers run it for every point
// they convert.
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace zarn::engine {

class ChainStamp {
public:
  static constexpr std::size_t kLevels = 4;

  // Walks the chain once: true when it is the chain taken last and nothing on
  // it changed since; otherwise takes it anew and returns false.
  bool Refresh(const Transform& t) noexcept {
    if (Holds(t)) return true;
    Take(t);
    return false;
  }

private:
  [[nodiscard]] bool Holds(const Transform& t) const noexcept {
    // The walk goes through the objects, whose parent links are inline.
    const SceneObject* level = &t.Object();
    for (std::size_t k = 0; k < depth_; ++k) {
      if (!level) return false;
      const Transform& transform = level->GetTransform();
      if (chain_[k] != &transform || changes_[k] != transform.Changes()) return false;
      level = level->Parent();
    }
    return depth_ != 0 && !level;
  }
  void Take(const Transform& t) noexcept;

  std::array<const Transform*, kLevels> chain_{};
  std::array<std::uint32_t, kLevels> changes_{};
  std::size_t depth_ = 0;  // the levels taken; 0 when none are kept
};

}  // namespace zarn::engine
