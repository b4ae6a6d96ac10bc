#pragma once
// Advances every active animator once per frame, in the order they became
// active. Animators that are switched off meanwhile are skipped; ones switched
// on meanwhile start with the next frame.
#include <cstddef>
#include <vector>

namespace zarn::engine {
class Animator;
}

namespace zarn::engine::detail {

class AnimatorSystem {
public:
  void Add(Animator& animator);
  void Remove(Animator& animator);
  void Advance(double dt, int frame);
  [[nodiscard]] std::size_t Count() const noexcept;

private:
  std::vector<Animator*> animators_;  // null: removed during an advance
  bool advancing_ = false;
  bool removed_ = false;  // an animator was removed during this advance
};

}  // namespace zarn::engine::detail
