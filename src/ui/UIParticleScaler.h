#pragma once
// Fits the particle effects under a UI object to the screen's shape: when
// created it gathers the particle systems and trails below it and scales them
// by screen width x 9 / (screen height x 16), so an effect made for 16:9 keeps
// its look on a wider or narrower screen. Apply scales again by the change of
// ParticleScale since the last application (nothing when it did not change or
// is not above 0): start speed, start size and gravity of each system, start
// and end width of each trail.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

#include <vector>

namespace zarn::engine {
class ParticleSystem;
class TrailRenderer;
}  // namespace zarn::engine

namespace ZarnGameUI {

class UIParticleScaler : public zarn::engine::Component {
public:
  float ParticleScale = 1.0f;

  // Screen width x 9 / (screen height x 16); 1 for a screen of no height.
  [[nodiscard]] static float ScreenScale(int width, int height) noexcept;
  void Apply();

protected:
  void OnCreated() override;

private:
  std::vector<zarn::engine::Handle<zarn::engine::ParticleSystem>> _systems;
  std::vector<zarn::engine::Handle<zarn::engine::TrailRenderer>> _trails;
  float prevScale = 1.0f;
};

}  // namespace ZarnGameUI
