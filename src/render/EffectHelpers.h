#pragma once
// Effect markers: UnpauseParticleSystem keeps the effects of its object
// playing on unscaled time while the game is paused (time scale 0);
// BloomObjectIdentifier marks a bloom object and remembers the render facade.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

#include <vector>

namespace zarn::engine {
class ParticleSystem;
}
namespace ZarnRender {
class PellumarRenderMasterControlAgent;
}

class UnpauseParticleSystem : public zarn::engine::Component {
protected:
  void OnFirstFrame() override;
  void OnFrame() override;

private:
  std::vector<zarn::engine::Handle<zarn::engine::ParticleSystem>> _particleSystems;
};

class BloomObjectIdentifier : public zarn::engine::Component {
public:
  static inline zarn::engine::Handle<ZarnRender::PellumarRenderMasterControlAgent> renderMasterControlAgent;

protected:
  void OnFirstFrame() override;
};
