/*
 * Scales particle systems and trails by the ratio between the wanted scale and the one already
 * applied. Creation gathers the targets, sets the scale from the screen and applies it; later
 * calls of Apply work on the same gathered handles.
 */
#include "ui/UIParticleScaler.h"

#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TrailRenderer.h"

namespace ZarnGameUI {

ZARN_COMPONENT(UIParticleScaler);

float UIParticleScaler::ScreenScale(int width, int height) noexcept {
  if (height <= 0) return 1.0f;
  // 1920 x 1080 gives 17280 / 17280 = 1; 2400 x 1080 gives 21600 / 17280 = 1.25.
  return static_cast<float>(width) * 9.0f / (static_cast<float>(height) * 16.0f);
}

void UIParticleScaler::OnCreated() {
  for (auto* s : Object().GetComponentsInChildren<zarn::engine::ParticleSystem>(true)) _systems.emplace_back(s);
  for (auto* t : Object().GetComponentsInChildren<zarn::engine::TrailRenderer>(true)) _trails.emplace_back(t);
  ParticleScale = ScreenScale(zarn::engine::Application::ScreenWidth(), zarn::engine::Application::ScreenHeight());
  Apply();
}

void UIParticleScaler::Apply() {
  if (ParticleScale == prevScale || ParticleScale <= 0.0f) return;
  // The values are already scaled by prevScale, so only the change is multiplied in: from 1.25 to
  // 1.5 the factor is 1.2, and a size of 2 that had become 2.5 becomes 3. The test above keeps
  // prevScale above 0.
  const float f = ParticleScale / prevScale;
  for (const auto& handle : _systems) {
    if (auto* s = handle.Get()) {
      s->startSpeed *= f;
      s->startSize *= f;
      s->gravityModifier *= f;
    }
  }
  for (const auto& handle : _trails) {
    if (auto* t = handle.Get()) {
      t->startWidth *= f;
      t->endWidth *= f;
    }
  }
  prevScale = ParticleScale;
}

}  // namespace ZarnGameUI
