#pragma once
// The kinds a hit and a refusal are shown as over an actor.
#include <cstdint>

namespace ZarnGamePlay {

// How the hit roll turned out; passed through to the floating number.
enum class DamageResultTypes : std::int32_t {
  Normal = 0, Hit = 1, Miss = 2, Block = 3, Critical = 4, Immune_Physical = 5, Immune_Spell = 6, Immune_Single = 7,
};

// The text of an immunity hint.
enum class ImmuneTextType : std::int32_t { Control = 0, Physical = 1, Spell = 2, Interrupt = 3, Normal = 4 };

}  // namespace ZarnGamePlay
