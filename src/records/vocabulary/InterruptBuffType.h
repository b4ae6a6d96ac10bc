#pragma once
// The reasons that end a buff early: a buff record lists those that end it
// (BuffItem::InterruptConditions). There is no 4.
#include <cstdint>

namespace ZarnGamePlay {

enum class InterruptBuffType : std::int32_t {
  None = 0,
  Interrupt_By_Single_Damage = 1,
  Interrupt_By_SameType = 2,
  Interrupt_By_Shield_Zero = 3,
  Interrupt_By_Caster_Dead = 5,
  Interrupt_By_Critical_Damage = 6,
  Interrupt_By_Click_Shield_Zero = 7,
  Interrupt_By_Count_Shield_Zero = 8,
  Interrupt_By_Actor_Berfore_MySelfDead = 9,
  Interrupt_By_SuckCure_Shield_Zero = 10,
};

}  // namespace ZarnGamePlay
