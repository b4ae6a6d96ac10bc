#pragma once
// A particle system stand-in: it emits nothing, but keeps the state the game
// sets (playing, simulation speed, elapsed simulated time) and records each
// request. A request "with children" also reaches the particle systems of the
// object's descendants, in hierarchy order.
#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"
#include "platform/io/JsonFwd.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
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
  // The start size as a pair of constants (a random size between them) when
  // startSizeTwoConstants; startSize otherwise.
  bool startSizeTwoConstants = false;
  float startSizeMin = 1.0f;
  float startSizeMax = 1.0f;
  // How the system follows its transform's scale: Hierarchy scales with it,
  // the other two only from the system's own transform or shape.
  enum class ScalingMode : int { Hierarchy = 0, Local = 1, Shape = 2 };
  ScalingMode scalingMode = ScalingMode::Local;
  // The emitter shape's scale.
  Vector3 shapeScale{1.0f, 1.0f, 1.0f};
  // Seconds of one cycle, and the size-over-lifetime curve as (time 0..1,
  // factor) keys, linear between them; no keys is a factor of 1.
  float duration = 5.0f;
  std::vector<std::pair<float, float>> sizeOverLifetime;
  [[nodiscard]] float EvaluateSizeOverLifetime(float t) const noexcept;

  void Play(bool withChildren = true);
  // Emission stops; live particles would run out.
  void Stop(bool withChildren = true);
  void Clear(bool withChildren = true);
  // Advances the simulation by t seconds, from the beginning when restart.
  void Simulate(float t, bool withChildren = true, bool restart = true);
  [[nodiscard]] bool IsPlaying() const noexcept { return playing_; }
  [[nodiscard]] double SimulatedTime() const noexcept { return time_; }
  // "Play", "Stop", "Clear", "Simulate(<t>, restart)" ..., in order: the last
  // kKeptRequests made (a pooled effect is played for as long as the game runs).
  static constexpr std::size_t kKeptRequests = 16;
  [[nodiscard]] std::vector<std::string> Requests() const;

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnActivated() override;
  void OnFrame() override;

private:
  template <class F> void Apply(bool withChildren, F&& request);
  void SetPlaying(bool playing) noexcept;
  // A request as it was made; written out only when asked for, so that
  // playing an effect in a fight makes no text.
  struct Request {
    enum class Kind : std::uint8_t { Play, Stop, Clear, Simulate } kind;
    bool restart = false;
    float t = 0.0f;
  };
  void Record(const Request& request);
  bool playing_ = false;
  double time_ = 0.0;
  std::array<Request, kKeptRequests> requests_{};
  std::size_t requestCount_ = 0;  // made since the component was; the last kKeptRequests kept
};

}  // namespace zarn::engine
