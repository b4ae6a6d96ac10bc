#pragma once
// A trail renderer stand-in: it draws nothing; it counts the clearings of its
// trail. Enabling and disabling is the component's own switch.
#include "platform/engine/Component.h"

namespace zarn::engine {

class TrailRenderer : public Component {
public:
  ~TrailRenderer() override;  // defined with the type's registration
  float startWidth = 1.0f;
  float endWidth = 1.0f;
  void Clear() noexcept { ++clears_; }
  [[nodiscard]] int Clears() const noexcept { return clears_; }

private:
  int clears_ = 0;
};

}  // namespace zarn::engine
