#pragma once
// A particle system stand-in: it emits nothing, but keeps the state the game
// sets (playing, simulation speed, elapsed simulated time) and records each
// request. A request "with children" also reaches the particle systems of the
// object's descendants, in hierarchy order.
#include "platform/engine/Component.h"
#include "platform/io/JsonFwd.h"

#include <string>
#include <vector>

namespace zarn::engine {

class ParticleSystem : public Component {
public:
  float simulationSpeed = 1.0f;
  bool playOnAwake = true;
  // The main module's starting values, which effect scalers multiply.
  float startSpeed = 5.0f;
  float startSize = 1.0f;
  float gravityModifier = 0.0f;

  void Play(bool withChildren = true);
  // Emission stops; live particles would run out.
  void Stop(bool withChildren = true);
  void Clear(bool withChildren = true);
  // Advances the simulation by t seconds, from the beginning when restart.
  void Simulate(float t, bool withChildren = true, bool restart = true);
  [[nodiscard]] bool IsPlaying() const noexcept { return playing_; }
  [[nodiscard]] double SimulatedTime() const noexcept { return time_; }
  // "Play", "Stop", "Clear", "Simulate(<t>, restart)" ..., in order.
  [[nodiscard]] const std::vector<std::string>& Requests() const noexcept { return requests_; }

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnActivated() override;
  void OnFrame() override;

private:
  template <class F> void Apply(bool withChildren, F&& request);
  bool playing_ = false;
  double time_ = 0.0;
  std::vector<std::string> requests_;
};

}  // namespace zarn::engine
