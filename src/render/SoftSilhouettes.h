#pragma once
// Soft silhouettes and occludees: two registries of character renderers.
// Silhouette renderers are drawn into the shadow and silhouette mask by the
// dynamic-shadow camera ("SoftSilhouette", after its opaque objects); the
// blurred mask is laid over the scene as a tinted outline by
// "SoftSilhouetteCombine" on the main camera, after its transparent objects.
// Occludees are drawn with the extrusive silhouette shader in their slot's
// tint by "Occludee" on the main camera, after its transparent objects.
//
// Registrations only mark a list changed; the next before-culling upkeep
// refills the changed buffers once, whatever the number of changes, and
// attaches them while they draw at least one renderer. Main thread only.
#include "render/RendererSlots.h"

#include "platform/engine/Camera.h"
#include "platform/engine/CommandBuffer.h"

#include <memory>

namespace zarn::engine {
class Mesh;
class Shader;
}  // namespace zarn::engine

namespace ZarnRender {

class SoftSilhouettes {
public:
  using Color = zarn::engine::Color;
  using Renderer = zarn::engine::Renderer;
  using ShaderRef = std::shared_ptr<zarn::engine::Shader>;

  // Frees every slot and makes the buffers and the combine material (which
  // draws the full-screen quad, pass 0). A missing silhouette or occludee
  // shader leaves that registry refusing every renderer.
  void SetUp(ShaderRef silhouette, ShaderRef combine, ShaderRef occludee, std::shared_ptr<zarn::engine::Mesh> quad);
  // Takes the buffers off the cameras they are on.
  void Detach(zarn::engine::Camera* dynamicShadowCamera, zarn::engine::Camera* mainCamera);

  // The slot id, or -1 for none, a transparent renderer or a full table.
  int AddSoftSilhouetteRenderer(Renderer* renderer);
  void SetSoftSilhouetteRendererColor(int id, const Color& c);
  void DeleteSoftSilhouetteRenderer(int id);
  void DeleteAllSoftSilhouetteRenderers();
  // The slot's material gets the tint at once.
  int AddOccludeeRenderer(Renderer* renderer, const Color& c);
  void DeleteOccludeeRenderer(int id);
  void DeleteAllOccludeeRenderers();

  // With the lists kept changed every upkeep refills the buffers again (the
  // shading-debug pipeline's way), not only after a change.
  void KeepListsChanged(bool keep) noexcept { keepListsChanged_ = keep; }
  // Before culling: refills and re-attaches the buffers whose list changed.
  void Upkeep(zarn::engine::Camera* dynamicShadowCamera, zarn::engine::Camera* mainCamera);
  // Before culling, while the silhouettes are attached: each slot's material
  // takes the slot's tint.
  void RefreshTints();

  [[nodiscard]] bool IsSoftSilhouetteCommandBufferAttachedToCamera() const noexcept { return silhouetteAttached_; }
  [[nodiscard]] bool IsOccludeeCommandBufferAttachedToCamera() const noexcept { return occludeeAttached_; }
  [[nodiscard]] int SoftSilhouetteRendererCount() const noexcept { return silhouetteCount_; }
  [[nodiscard]] int OccludeeRendererCount() const noexcept { return occludeeCount_; }
  // How often each buffer was refilled since set-up.
  [[nodiscard]] int SoftSilhouetteRefills() const noexcept { return silhouetteRefills_; }
  [[nodiscard]] int OccludeeRefills() const noexcept { return occludeeRefills_; }
  [[nodiscard]] const std::shared_ptr<zarn::engine::Material>& CombineMaterial() const noexcept {
    return softSilhouetteCombineMaterial_;
  }
  [[nodiscard]] const RendererSlotTable<SoftSilhouetteRendererInfo>& SilhouetteSlots() const noexcept {
    return silhouettes_;
  }
  [[nodiscard]] const RendererSlotTable<OccludeeRendererInfo>& OccludeeSlots() const noexcept { return occludees_; }

private:
  RendererSlotTable<SoftSilhouetteRendererInfo> silhouettes_{};
  RendererSlotTable<OccludeeRendererInfo> occludees_{};
  ShaderRef silhouetteShader_;
  ShaderRef occludeeShader_;
  std::shared_ptr<zarn::engine::Material> softSilhouetteCombineMaterial_;
  std::shared_ptr<zarn::engine::CommandBuffer> softSilhouetteCommandBuffer_;
  std::shared_ptr<zarn::engine::CommandBuffer> softSilhouetteCombineCommandBuffer_;
  std::shared_ptr<zarn::engine::CommandBuffer> occludeeCommandBuffer_;
  bool silhouetteAttached_ = false;
  bool occludeeAttached_ = false;
  bool keepListsChanged_ = false;
  bool silhouettesDirty_ = false;
  bool occludeesDirty_ = false;
  int silhouetteCount_ = 0;
  int occludeeCount_ = 0;
  int silhouetteRefills_ = 0;
  int occludeeRefills_ = 0;
};

}  // namespace ZarnRender
