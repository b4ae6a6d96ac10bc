/*
 * Reaches the current engine's random state; Seed restarts both streams from one seed under
 * different stream numbers, so their sequences differ and neither's draws shift the other's.
 */
#include "platform/engine/Random.h"

#include "platform/engine/detail/World.h"

namespace zarn::engine {

void Random::Seed(std::uint64_t seed) {
  RandomStreams& streams = detail::World::Get().random;
  streams.seed = seed;
  streams.simulation.Seed(seed, kSimulationStream);
  streams.cosmetic.Seed(seed, kCosmeticStream);
}

std::uint64_t Random::CurrentSeed() { return detail::World::Get().random.seed; }
RandomStream& Random::Simulation() { return detail::World::Get().random.simulation; }
RandomStream& Random::Cosmetic() { return detail::World::Get().random.cosmetic; }

}  // namespace zarn::engine
