#pragma once
// The shadow and silhouette mask and the depth map: their targets (the
// half-size mask the dynamic-shadow camera renders, its blurred shadow and
// blurred silhouettes at an eighth, and the depth map soft transparent
// objects read), the layers and blur settings they use, and how an auxiliary
// camera is aimed for them.
#include "platform/engine/Camera.h"
#include "platform/engine/RenderTexture.h"

#include <memory>

namespace ZarnRender {

struct ShadowMaskTargets {
  std::shared_ptr<zarn::engine::RenderTexture> MPRT;
  std::shared_ptr<zarn::engine::RenderTexture> shadowRT;
  std::shared_ptr<zarn::engine::RenderTexture> specialRT;
  std::shared_ptr<zarn::engine::RenderTexture> depthMapRT;

  void Release() {
    for (auto* target : {&MPRT, &shadowRT, &specialRT, &depthMapRT}) {
      if (*target) (*target)->Release();
      target->reset();
    }
  }
};

// With silhouettes the mask draws the terrain (its depth hides them).
inline constexpr int kSilhouetteMaskLayers = 1 << 11;
// Default, Terrain and Units.
inline constexpr int kDepthMapLayers = 1 << 0 | 1 << 11 | 1 << 12;
inline constexpr const char* kDepthMapReplacementTag = "RenderType";
inline constexpr int kMaskBlurTaps = 3;
inline constexpr float kSilhouetteBlurSize = 2.5f;

// The mask formats with one channel (the shadows then go to red).
[[nodiscard]] constexpr bool IsSingleChannelMaskFormat(zarn::engine::RenderTextureFormat format) noexcept {
  return format == zarn::engine::RenderTextureFormat::R8 || format == zarn::engine::RenderTextureFormat::RHalf;
}

// An auxiliary camera set to render the main camera's view into the target,
// cleared to the colour, with the layers of the mask.
inline void AimAuxiliaryCamera(zarn::engine::Camera& camera, const zarn::engine::Camera& main,
                               const std::shared_ptr<zarn::engine::RenderTexture>& target, int mask,
                               const zarn::engine::Color& clear = {0, 0, 0, 0}) {
  camera.CopyFrom(main);
  camera.SetEnabled(false);
  camera.clearFlags = zarn::engine::CameraClearFlags::SolidColor;
  camera.backgroundColor = clear;
  camera.targetTexture = target;
  camera.depthTextureMode = zarn::engine::DepthTextureMode::None;
  camera.cullingMask = mask;
}

}  // namespace ZarnRender
