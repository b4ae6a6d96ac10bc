#pragma once
// The quad the pipeline draws full-screen passes and stencil-test rectangles
// with: corners (-1, -1), (1, -1), (-1, 1), (1, 1) at depth 0, texture
// coordinates from (0, 0) to (1, 1), two triangles.
#include "platform/engine/Mesh.h"

#include <memory>
#include <string>

namespace ZarnRender {

[[nodiscard]] inline std::shared_ptr<zarn::engine::Mesh> MakeQuadMesh(std::string name) {
  auto quad = std::make_shared<zarn::engine::Mesh>(std::move(name));
  const zarn::engine::Vector3 vertices[] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}};
  const zarn::engine::Vector2 uvs[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  const int triangles[] = {0, 2, 1, 2, 3, 1};
  quad->SetVertices(vertices);
  quad->SetUVs(uvs);
  quad->SetTriangles(triangles);
  return quad;
}

}  // namespace ZarnRender
