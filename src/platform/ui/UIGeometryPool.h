#pragma once
// A pool of the toolkit's geometry buffers (the vertex lists a widget fills
// when it is drawn). Get takes one from the pool or makes one with the
// pool's vertex capacity; Release clears one and puts it back. Releasing the
// buffer that is already on top of the pool is an error (logged) that leaves
// the pool unchanged.
#include "platform/engine/Color.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

#include <memory>
#include <vector>

namespace zarn::ui {

struct UIGeometry {
  explicit UIGeometry(int verticesCapacity);
  void Clear();

  std::vector<engine::Vector3> verts;
  std::vector<engine::Vector2> uvs;
  std::vector<engine::Color> cols;
};

class UIGeometryPool {
public:
  UIGeometryPool(int uiGeometryInitialCapacity, int uiGeometryVerticesCapacity);

  [[nodiscard]] std::shared_ptr<UIGeometry> Get();
  // A holder may keep its pointer after releasing it; a null one is ignored.
  void Release(const std::shared_ptr<UIGeometry>& buffer);

  [[nodiscard]] int countAll() const noexcept { return countAll_; }
  [[nodiscard]] int countInactive() const noexcept { return static_cast<int>(m_Stack.size()); }
  [[nodiscard]] int countActive() const noexcept { return countAll_ - countInactive(); }

private:
  std::vector<std::shared_ptr<UIGeometry>> m_Stack;
  int countAll_ = 0;
  int uiGeometryCapacity = 0;
  int uiGeometryVerticesCapacity = 0;
};

}  // namespace zarn::ui
