#pragma once
// What a value worked out from a transform's world pose was taken from: the
// transforms up its chain (at most kLevels of them) with their change counts.
// While the stamp still matches, every world value of the chain is what it was
// when the stamp was taken, so a value worked out from them may be kept. A
// chain deeper than kLevels never matches: its values are always worked out.
#include "platform/engine/Transform.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace zarn::engine {

class ChainStamp {
public:
  static constexpr std::size_t kLevels = 4;

  // Walks the chain once: true when it is the chain taken last and nothing on
  // it changed since; otherwise takes it anew and returns false.
  bool Refresh(const Transform& t) noexcept;

private:
  std::array<const Transform*, kLevels> chain_{};
  std::array<std::uint32_t, kLevels> changes_{};
  bool kept_ = false;
};

// Transform::InverseTransformPoint with the chain's world pose kept in `kept`
// while its stamp matches (chains of uniform scales; others are worked out
// each call): the same values, to the bit, for callers that map many points
// through one unchanging parent.
struct KeptInverse {
  ChainStamp stamp;
  bool uniform = false;
  Vector3 position;
  Quaternion inverse;
  float scale = 1.0f;
};
[[nodiscard]] Vector3 InverseTransformPoint(const Transform& t, const Vector3& p, KeptInverse& kept) noexcept;

}  // namespace zarn::engine
