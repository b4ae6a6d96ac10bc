#pragma once
// A mesh of the render device: vertices, texture coordinates (channel 0) and
// triangles, in one or more sub-meshes. Setting a list copies it into storage
// the mesh keeps, so rebuilding a mesh of the same size allocates nothing.
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

#include <span>
#include <string>
#include <vector>

namespace zarn::engine {

class Mesh {
public:
  explicit Mesh(std::string name = "Mesh") : name_(std::move(name)) {}

  [[nodiscard]] const std::string& Name() const noexcept { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // Empties the vertices, coordinates and triangles (one sub-mesh is left).
  void Clear() noexcept;
  void SetVertices(std::span<const Vector3> vertices);
  void SetUVs(std::span<const Vector2> uvs);
  // The triangles of one sub-mesh (three indices each); an index outside the
  // vertices or a sub-mesh outside the count is refused with an error.
  void SetTriangles(std::span<const int> indices, int subMesh = 0);
  void SetSubMeshCount(int count);

  [[nodiscard]] const std::vector<Vector3>& Vertices() const noexcept { return vertices_; }
  [[nodiscard]] const std::vector<Vector2>& UVs() const noexcept { return uvs_; }
  // Empty for a sub-mesh outside the count.
  [[nodiscard]] std::span<const int> Triangles(int subMesh = 0) const noexcept;
  [[nodiscard]] int SubMeshCount() const noexcept { return static_cast<int>(triangles_.size()); }

private:
  std::string name_;
  std::vector<Vector3> vertices_;
  std::vector<Vector2> uvs_;
  std::vector<std::vector<int>> triangles_ = std::vector<std::vector<int>>(1);
};

}  // namespace zarn::engine
