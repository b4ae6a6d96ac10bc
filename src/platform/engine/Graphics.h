#pragma once
// Immediate drawing on the current engine's render device: the active target,
// clears, the viewport, blits and mesh draws. Each call is recorded in the
// frame log (GraphicsDevice.h); without a running engine nothing happens.
#include "platform/engine/Color.h"
#include "platform/engine/Rect.h"

#include <memory>

namespace zarn::engine {

class Material;
class Mesh;
class RenderTexture;
class Texture;

class Graphics {
public:
  // Where draws go from now on; null is the screen.
  static void SetRenderTarget(std::shared_ptr<RenderTexture> target);
  [[nodiscard]] static std::shared_ptr<RenderTexture> ActiveRenderTarget();
  // Clears the active target's depth, colour or both.
  static void Clear(bool clearDepth, bool clearColor, const Color& color);
  // The pixel rectangle of the active target that draws cover.
  static void SetViewport(const Rect& pixels);
  // Front faces count as back faces from now on (mirrored views).
  static void SetInvertCulling(bool on);
  [[nodiscard]] static bool InvertCulling();
  // Makes dest (null: the screen) the active target and draws the source over
  // all of it through the material's pass; without a material, a plain copy.
  static void Blit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& dest,
                   const std::shared_ptr<Material>& material = nullptr, int pass = 0);
  // Draws the mesh into the active target now, with an identity transform,
  // through the material's pass.
  static void DrawMeshNow(const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& material, int pass);
};

}  // namespace zarn::engine
