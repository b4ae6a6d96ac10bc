/*
 * Keeps particle effects moving while the time scale is zero by stepping them by hand, and looks
 * up the main camera's render agent for a second component.
 */
#include "render/EffectHelpers.h"

#include "render/PellumarRenderMasterControlAgent.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

ZARN_COMPONENT(UnpauseParticleSystem);
ZARN_COMPONENT(BloomObjectIdentifier);

void UnpauseParticleSystem::OnFirstFrame() {
  _particleSystems.clear();
  for (auto* system : Object().GetComponentsInChildren<zarn::engine::ParticleSystem>()) {
    // Collected once, so a system added or enabled later is not stepped.
    if (system->IsActiveAndEnabled()) _particleSystems.emplace_back(system);
  }
}

void UnpauseParticleSystem::OnFrame() {
  if (zarn::engine::Time::TimeScale() != 0.0f) return;
  // Scaled time stands still during a pause, so the step needs the unscaled delta.
  const float dt = zarn::engine::Time::UnscaledDeltaTime();
  for (const auto& handle : _particleSystems) {
    if (zarn::engine::ParticleSystem* system = handle.Get()) {
      system->Simulate(dt, false, false);
      system->Play(false);
    }
  }
}

void BloomObjectIdentifier::OnFirstFrame() {
  renderMasterControlAgent = ZarnRender::PellumarRenderMasterControlAgent::OnMainCamera();
}
