#pragma once
// The presentation recorders of the current engine (particles, planar
// shadows, camera effects). Per-object ones are components: LineDrawer and
// MaterialRecorder.
#include "platform/engine/CameraRecorder.h"
#include "platform/engine/ParticleRecorder.h"
#include "platform/engine/ShadowCasterRecorder.h"

namespace zarn::engine {

struct PresentationRecorders {
  ParticleRecorder particles;
  ShadowCasterRecorder planarShadows;
  CameraRecorder camera;
};

class Presentation {
public:
  // Throws std::logic_error when no engine is running.
  [[nodiscard]] static ParticleRecorder& Particles();
  [[nodiscard]] static ShadowCasterRecorder& PlanarShadows();
  [[nodiscard]] static CameraRecorder& Camera();
};

}  // namespace zarn::engine
