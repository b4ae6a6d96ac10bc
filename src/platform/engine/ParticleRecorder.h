#pragma once
// What particle effects the battle showed: each show with its template,
// world position, scale and playback speed, for tests and the headless client.
// Show() also places and scales the effect's object, since the simulation may
// read positions from effect objects.
#include "platform/engine/RecorderLog.h"
#include "platform/engine/Vector3.h"

#include <string>

namespace zarn::engine {

class SceneObject;

struct ParticleShow {
  std::string templateName;
  Vector3 position;
  float scale = 1.0f;
  float playbackSpeed = 1.0f;
};

class ParticleRecorder {
public:
  void Record(ParticleShow show) { log_.Record(std::move(show)); }
  // Moves the effect object to the position, gives it a uniform local scale,
  // and records the show.
  void Show(SceneObject& effect, ParticleShow show);

  [[nodiscard]] const RecorderLog<ParticleShow>& History() const noexcept { return log_; }
  void Clear() noexcept { log_.Clear(); }

private:
  RecorderLog<ParticleShow> log_;
};

}  // namespace zarn::engine
