/*
 * Multiplies the cached particle systems and trails by the ratio of the wanted scale to the one
 * last applied, so no original values need to be stored; SetParticleScale fills the cache on first
 * use.
 */
#include "render/ParticleScaler.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TrailRenderer.h"

ZARN_COMPONENT(ParticleScaler);

void ParticleScaler::SetParticleScale(float scale) {
  if (!isInit_) Init();
  ParticleScale = scale;
  DoScaleJob();
}

void ParticleScaler::Init() {
  _systems.clear();
  _trails.clear();
  for (auto* system : Object().GetComponentsInChildren<zarn::engine::ParticleSystem>(true)) _systems.emplace_back(system);
  for (auto* trail : Object().GetComponentsInChildren<zarn::engine::TrailRenderer>(true)) _trails.emplace_back(trail);
  isInit_ = true;
}

void ParticleScaler::DoScaleJob() {
  if (ParticleScale != prevScale_ && ParticleScale > 0.0f) {
    // prevScale_ starts at 1 and takes only positive values, so it is never a zero divisor. Going
    // from 1 to 2 to 3 gives factors 2 and 1.5: a startSpeed of 4 becomes 8, then 12.
    const float f = ParticleScale / prevScale_;
    ScaleParticleSystems(f);
    ScaleTrailRenderers(f);
    prevScale_ = ParticleScale;
  }
  zarn::engine::Transform& transform = GetTransform();
  // Checked apart from the ratio, so it also runs when the wanted scale is unchanged; only x is
  // compared.
  if (AlsoScaleGameobject && transform.LocalScale().x != ParticleScale) {
    transform.SetLocalScale({ParticleScale, ParticleScale, ParticleScale});
  }
}

void ParticleScaler::ScaleParticleSystems(float f) {
  using Mode = zarn::engine::ParticleSystem::ScalingMode;
  for (const auto& handle : _systems) {
    zarn::engine::ParticleSystem* system = handle.Get();
    if (!system || system->scalingMode == Mode::Hierarchy) continue;
    system->startSpeed *= f;
    if (system->startSizeTwoConstants) {
      system->startSizeMin *= f;
      system->startSizeMax *= f;
    } else {
      system->startSize *= f;
    }
    system->gravityModifier *= f;
    system->shapeScale *= f;
  }
}

void ParticleScaler::ScaleTrailRenderers(float f) {
  for (const auto& handle : _trails) {
    if (zarn::engine::TrailRenderer* trail = handle.Get()) {
      trail->startWidth *= f;
      trail->endWidth *= f;
    }
  }
}
