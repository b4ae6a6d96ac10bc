#pragma once
// The clock of the current engine. Engine::Frame(dt) advances it; nothing here
// reads the wall clock except RealtimeSinceStartup().

namespace zarn::engine {

class Time {
public:
  // Length of one fixed physics step, in scaled seconds.
  static constexpr float kFixedDeltaTime = 0.02f;

  // Scaled length of this frame (dt x time scale); kFixedDeltaTime while
  // physics steps run.
  [[nodiscard]] static float DeltaTime() noexcept;
  [[nodiscard]] static float UnscaledDeltaTime() noexcept;
  [[nodiscard]] static float FixedDeltaTime() noexcept { return kFixedDeltaTime; }

  // 1 is normal speed, 0 pauses scaled time (and physics steps). Negative
  // scales are taken as 0.
  [[nodiscard]] static float TimeScale() noexcept;
  static void SetTimeScale(float scale) noexcept;
  // Drops the scaled time gathered towards the next physics step: the next
  // step comes once a whole kFixedDeltaTime of scaled time has passed from
  // here, so what follows does not depend on the steps' phase before (how
  // many frames of what length came earlier).
  static void RestartFixedSteps() noexcept;

  // Frames begun since start-up; the first Frame() call is frame 1.
  [[nodiscard]] static int FrameCount() noexcept;
  // Scaled seconds since start-up (the sum of scaled frame lengths).
  [[nodiscard]] static double Now() noexcept;
  // Unscaled seconds since start-up (the sum of frame lengths).
  [[nodiscard]] static double TimeSinceStartup() noexcept;
  // Wall-clock seconds since the engine was made.
  [[nodiscard]] static double RealtimeSinceStartup() noexcept;
};

}  // namespace zarn::engine
