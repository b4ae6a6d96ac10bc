#pragma once
// A seeded stream of random numbers that gives the same sequence for a seed on
// every run, compiler and machine: nothing here uses the standard library's
// engines or distributions.
//
// The generator is PCG32 (M. E. O'Neill's "XSH RR" member of the PCG family):
// a 64-bit linear congruential state, state' = state x 6364136223846793005 +
// increment (mod 2^64), whose output is the old state's xorshift
// ((s >> 18) ^ s) >> 27, truncated to 32 bits and rotated right by s >> 59.
// The increment is (stream << 1) | 1, so streams of one seed are independent
// sequences. Seeding is the reference one: state 0, one step, add the seed,
// one step.
//
// Draws:
// - Value(): the top 24 bits of one output divided by 2^24 - 1, a float in
//   [0, 1] where 0 and 1 both occur;
// - Range(float min, float max): min + (max - min) x Value(), both ends possible;
// - Range(int min, int max): an int in [min, max), without bias (Lemire's
//   multiply-and-reject on 32-bit outputs); min when max <= min.
#include <cstdint>

namespace zarn::engine {

class RandomStream {
public:
  explicit RandomStream(std::uint64_t seed = 0, std::uint64_t stream = 0) noexcept { Seed(seed, stream); }

  void Seed(std::uint64_t seed, std::uint64_t stream = 0) noexcept;

  // The next raw 32-bit output.
  std::uint32_t NextUInt() noexcept;
  float Value() noexcept;
  float Range(float min, float max) noexcept;
  int Range(int min, int max) noexcept;

  friend bool operator==(const RandomStream&, const RandomStream&) = default;

private:
  std::uint64_t state_ = 0;
  std::uint64_t increment_ = 1;
};

}  // namespace zarn::engine
