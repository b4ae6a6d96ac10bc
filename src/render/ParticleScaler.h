#pragma once
// Resizes a whole particle effect: the particle systems and trails of the
// object and all its children (inactive ones too), relative to the scale
// already applied, so repeated calls compose and a call with the same scale
// changes nothing. Systems that scale with their hierarchy are left to their
// transform. The battle scales skill, buff and projectile effects to the
// actors' size with it, the story player its effects, and the scripts call it.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

#include <vector>

namespace zarn::engine {
class ParticleSystem;
class TrailRenderer;
}  // namespace zarn::engine

class ParticleScaler : public zarn::engine::Component {
public:
  float ParticleScale = 1.0f;      // the wanted scale
  bool AlsoScaleGameobject = true;  // also set the object's own local scale

  // Collects the systems and trails the first time, then applies the scale.
  // A scale of 0 or less leaves the particle values alone but still becomes
  // the object's scale when AlsoScaleGameobject.
  void SetParticleScale(float scale);
  void Init();
  [[nodiscard]] float PrevScale() const noexcept { return prevScale_; }

private:
  void DoScaleJob();
  void ScaleParticleSystems(float factor);
  void ScaleTrailRenderers(float factor);

  std::vector<zarn::engine::Handle<zarn::engine::ParticleSystem>> _systems;
  std::vector<zarn::engine::Handle<zarn::engine::TrailRenderer>> _trails;
  float prevScale_ = 1.0f;
  bool isInit_ = false;
};
