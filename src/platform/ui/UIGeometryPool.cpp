/*
 * Keeps cleared geometry buffers on a stack for reuse. Get pops the one released last, or makes
 * and counts a new one when the stack is empty; Release empties a buffer and pushes it. The total
 * therefore never falls, and the active count is the total less the stack's size.
 */
#include "platform/ui/UIGeometryPool.h"

#include "platform/engine/Log.h"

#include <algorithm>

namespace zarn::ui {

UIGeometry::UIGeometry(int verticesCapacity) {
  const auto n = static_cast<std::size_t>(std::max(verticesCapacity, 0));
  verts.reserve(n);
  uvs.reserve(n);
  cols.reserve(n);
}

void UIGeometry::Clear() {
  verts.clear();
  uvs.clear();
  cols.clear();
}

UIGeometryPool::UIGeometryPool(int uiGeometryInitialCapacity, int uiGeometryVerticesCapacity)
    : uiGeometryCapacity(std::max(uiGeometryInitialCapacity, 0)), uiGeometryVerticesCapacity(uiGeometryVerticesCapacity) {
  for (int i = 0; i < uiGeometryCapacity; ++i) m_Stack.push_back(std::make_shared<UIGeometry>(uiGeometryVerticesCapacity));
  countAll_ = uiGeometryCapacity;
}

std::shared_ptr<UIGeometry> UIGeometryPool::Get() {
  if (!m_Stack.empty()) {
    std::shared_ptr<UIGeometry> top = std::move(m_Stack.back());
    m_Stack.pop_back();
    return top;
  }
  ++countAll_;
  return std::make_shared<UIGeometry>(uiGeometryVerticesCapacity);
}

void UIGeometryPool::Release(const std::shared_ptr<UIGeometry>& buffer) {
  if (!buffer) return;
  if (!m_Stack.empty() && m_Stack.back() == buffer) {
    engine::Log::Error("Internal error. Trying to destroy object that is already released to pool.");
    return;
  }
  // Clearing keeps the vectors' capacity, so a reused buffer refills to its earlier size without
  // allocating.
  buffer->Clear();
  m_Stack.push_back(buffer);
}

}  // namespace zarn::ui
