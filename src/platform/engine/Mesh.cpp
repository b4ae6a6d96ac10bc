/*
 * Fills a mesh's own lists and checks triangles as they come in. Set the sub-mesh count and the
 * vertices first: SetTriangles checks against those present at the call, and later vertex changes
 * do not check the triangles again.
 */
#include "platform/engine/Mesh.h"

#include "platform/engine/Log.h"

#include <algorithm>

namespace zarn::engine {

void Mesh::Clear() noexcept {
  vertices_.clear();
  uvs_.clear();
  // The first list is kept and only emptied, so its storage can be reused.
  triangles_.resize(1);
  triangles_.front().clear();
}

void Mesh::SetVertices(std::span<const Vector3> vertices) { vertices_.assign(vertices.begin(), vertices.end()); }

void Mesh::SetUVs(std::span<const Vector2> uvs) { uvs_.assign(uvs.begin(), uvs.end()); }

void Mesh::SetTriangles(std::span<const int> indices, int subMesh) {
  if (subMesh < 0 || subMesh >= SubMeshCount()) {
    Log::Error("mesh {}: sub-mesh {} is outside its {} sub-meshes; the triangles are refused", name_, subMesh,
               SubMeshCount());
    return;
  }
  const int vertexCount = static_cast<int>(vertices_.size());
  // An empty list passes both tests and empties the sub-mesh.
  if (indices.size() % 3 != 0 ||
      std::any_of(indices.begin(), indices.end(), [&](int i) { return i < 0 || i >= vertexCount; })) {
    Log::Error("mesh {}: {} indices are not whole triangles of its {} vertices; the triangles are refused", name_,
               indices.size(), vertexCount);
    return;
  }
  triangles_[static_cast<std::size_t>(subMesh)].assign(indices.begin(), indices.end());
}

// Counts below 1 become 1; shrinking drops the last sub-meshes with their triangles.
void Mesh::SetSubMeshCount(int count) { triangles_.resize(static_cast<std::size_t>(std::max(count, 1))); }

std::span<const int> Mesh::Triangles(int subMesh) const noexcept {
  if (subMesh < 0 || subMesh >= SubMeshCount()) return {};
  // The view is valid only until this sub-mesh or the count is next changed.
  return triangles_[static_cast<std::size_t>(subMesh)];
}

}  // namespace zarn::engine
