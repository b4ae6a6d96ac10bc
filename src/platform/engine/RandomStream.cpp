/*
 * A PCG32 generator: a 64-bit linear congruential state whose output is scrambled by a xorshift
 * and a rotation. Every draw goes through NextUInt, so replaying a sequence needs the same seed,
 * stream and calls in the same order.
 */
#include "platform/engine/RandomStream.h"

namespace zarn::engine {
namespace {

constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
constexpr float kTop24 = 16777215.0f;  // 2^24 - 1

}  // namespace

void RandomStream::Seed(std::uint64_t seed, std::uint64_t stream) noexcept {
  state_ = 0;
  // The increment must be odd for the state to run through its full period.
  increment_ = (stream << 1) | 1u;
  NextUInt();
  state_ += seed;
  NextUInt();
}

std::uint32_t RandomStream::NextUInt() noexcept {
  std::uint64_t old = state_;
  state_ = old * kMultiplier + increment_;
  auto xorshifted = static_cast<std::uint32_t>(((old >> 18) ^ old) >> 27);
  auto rot = static_cast<std::uint32_t>(old >> 59);
  // The mask keeps the left shift below 32 when rot is 0.
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

// 24 bits fit a float exactly; both 0 and 1 can come out.
float RandomStream::Value() noexcept { return static_cast<float>(NextUInt() >> 8) / kTop24; }

float RandomStream::Range(float min, float max) noexcept { return min + (max - min) * Value(); }

int RandomStream::Range(int min, int max) noexcept {
  // An empty range consumes no draw.
  if (max <= min) return min;
  auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
  std::uint64_t product = static_cast<std::uint64_t>(NextUInt()) * span;
  auto low = static_cast<std::uint32_t>(product);
  if (low < span) {
    // This is 2^32 mod span, 4 for a span of 6; redrawing lower values keeps results equally
    // likely.
    std::uint32_t threshold = (0u - span) % span;
    while (low < threshold) {
      product = static_cast<std::uint64_t>(NextUInt()) * span;
      low = static_cast<std::uint32_t>(product);
    }
  }
  return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(product >> 32));
}

}  // namespace zarn::engine
