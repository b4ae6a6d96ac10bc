#pragma once
// The targets of the shadow and silhouette mask and of the depth map: the
// half-size mask the dynamic-shadow camera renders, its blurred shadow and
// blurred silhouettes at an eighth, and the depth map soft transparent
// objects read.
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

}  // namespace ZarnRender
