#pragma once
// The identity of a buff on its carrier: the exact (attacker actor id, buff id)
// pair. Events and the HUD carry buffs as a 32-bit int, the hash of the text
// "<attacker id>_<buff id>" (GenerateBuffKey); two pairs may share that int,
// so the manager keys its buffs by the pair and uses the int only to talk to
// events and the HUD.
#include <cstdint>
#include <string_view>

namespace ZarnGamePlay {

struct BuffKeyPair {
  int attackerId = 0;
  int buffId = 0;
  friend bool operator==(const BuffKeyPair&, const BuffKeyPair&) = default;
};

enum class BodTypes : std::int32_t { None = 0, Buff = 1, Debuff = 2 };
enum class SkillEffectTypes : std::int32_t { None = 0, Spell = 1, Physical = 2 };

// A fixed 32-bit hash of the key text (FNV-1a); equal texts give equal keys.
[[nodiscard]] int HashBuffKeyText(std::string_view text) noexcept;

}  // namespace ZarnGamePlay
