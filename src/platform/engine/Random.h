#pragma once
// The random source of the current engine: two RandomStreams seeded from one
// battle seed. Decisions of the simulation draw from Simulation(); draws that
// only change what is shown (effect jitter, cosmetic variety) from Cosmetic(),
// so that switching presentation off leaves the simulation's sequence, and
// the battle, unchanged. An engine starts seeded with 0.
#include "platform/engine/RandomStream.h"

#include <cstdint>

namespace zarn::engine {

class Random {
public:
  static constexpr std::uint64_t kSimulationStream = 1;
  static constexpr std::uint64_t kCosmeticStream = 2;

  // Restarts both streams from the seed.
  static void Seed(std::uint64_t seed);
  [[nodiscard]] static std::uint64_t CurrentSeed();
  [[nodiscard]] static RandomStream& Simulation();
  [[nodiscard]] static RandomStream& Cosmetic();
};

// The two streams of one engine.
struct RandomStreams {
  std::uint64_t seed = 0;
  RandomStream simulation{0, Random::kSimulationStream};
  RandomStream cosmetic{0, Random::kCosmeticStream};
};

}  // namespace zarn::engine
