#pragma once
// Up to eight screen regions (the visible rectangles of scroll views) painted
// into the UI camera's stencil buffer before its opaque objects, so that
// models and particles shown inside a scroll view are clipped to it. An area
// is a screen rectangle or the shape of a renderer; the painting buffer is
// rebuilt after a frame in which an area changed, and hangs on the UI camera
// only while at least one area is enabled. Objects test an area through the
// stencil-test variants of their shaders (GetSTShader).
#include "render/PipelineShaders.h"

#include "platform/engine/CommandBuffer.h"
#include "platform/engine/Handle.h"

#include <array>
#include <memory>

namespace zarn::engine {
class Camera;
class Material;
class Mesh;
class Renderer;
class Shader;
}  // namespace zarn::engine

namespace ZarnRender {

class StencilTestAreas {
public:
  static constexpr int stencilTestAreaMaxCapacity = kStencilTestAreaMaxCapacity;
  using ShaderRef = std::shared_ptr<zarn::engine::Shader>;

  // The painter material (pass i paints area i), the eight unit rectangles and
  // the painting buffer; every area disabled.
  void SetUp(const ShaderRef& painter);
  // Takes the painting buffer off the camera it hangs on.
  void Detach();

  // Top-left corner (x, y) in pixels with y counted from the top of a screen
  // screenHeight pixels high, width and height in pixels, placed in the world
  // through the UI camera. An id outside 0..7 changes nothing (an error in the log).
  void Enable(int areaID, float x, float y, float w, float h, const zarn::engine::Camera* uiCamera,
              float screenHeight);
  void Enable(int areaID, zarn::engine::Renderer* renderer);
  void Disable(int areaID);
  void DisableAll();
  // After rendering: only when an area changed, repaints the enabled areas
  // and hangs the buffer on the UI camera when it paints any.
  void Rebuild(zarn::engine::Camera* uiCamera);

  // The stencil-test variant of a sprite or unlit-transparent shader for the
  // area: none for another shader, for the area's own variant, or for a
  // variant the device lacks; the given shader for an id outside 0..7.
  [[nodiscard]] static ShaderRef GetSTShader(int areaID, const ShaderRef& shader, const PipelineShaders& shaders);

  [[nodiscard]] bool IsEnabled(int areaID) const { return stencilTestAreasEnabled.at(static_cast<std::size_t>(areaID)); }
  [[nodiscard]] const std::shared_ptr<zarn::engine::Mesh>& AreaMesh(int areaID) const {
    return stencilTestAreasMeshes.at(static_cast<std::size_t>(areaID));
  }
  [[nodiscard]] zarn::engine::Renderer* AreaRenderer(int areaID) const {
    return stencilTestAreasRenderers.at(static_cast<std::size_t>(areaID)).Get();
  }
  [[nodiscard]] const std::shared_ptr<zarn::engine::CommandBuffer>& PaintingBuffer() const noexcept {
    return stencilTestAreaPaintingCommandBuffer;
  }
  [[nodiscard]] bool IsDirty() const noexcept { return stencilTestAreasIsDirty; }
  [[nodiscard]] bool IsAttached() const noexcept { return isStencilTestAreaPaintingCommandBufferAttachedToCamera; }

private:
  [[nodiscard]] static bool InRange(int areaID, const char* head);

  std::shared_ptr<zarn::engine::Material> stencilBufferPaintMaterial;
  std::array<bool, stencilTestAreaMaxCapacity> stencilTestAreasEnabled{};
  std::array<std::shared_ptr<zarn::engine::Mesh>, stencilTestAreaMaxCapacity> stencilTestAreasMeshes;
  std::array<zarn::engine::Handle<zarn::engine::Renderer>, stencilTestAreaMaxCapacity> stencilTestAreasRenderers;
  std::shared_ptr<zarn::engine::CommandBuffer> stencilTestAreaPaintingCommandBuffer;
  bool stencilTestAreasIsDirty = false;
  bool isStencilTestAreaPaintingCommandBufferAttachedToCamera = false;
  zarn::engine::Handle<zarn::engine::Camera> attachedTo_;
};

}  // namespace ZarnRender
