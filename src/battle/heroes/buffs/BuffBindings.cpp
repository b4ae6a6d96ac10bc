/*
 * Exposes the buff enums, the effect calculations and the buff manager to Lua under the
 * ZarnGamePlay table name. Enum values cross the border as plain integers, so small lambdas
 * convert them, and others adapt calls whose C++ signature does not suit a script. The remaining
 * entries bind the member directly. The quoted names are what scripts use: renaming a C++ member
 * leaves scripts working, while changing a string breaks those that use it.
 */
#include "battle/heroes/buffs/BuffBindings.h"

#include "battle/heroes/Hero.h"
#include "battle/heroes/buffs/AttributeCalculation.h"
#include "battle/heroes/buffs/BuffManager.h"
#include "platform/script/Class.h"
#include "platform/script/Enum.h"

#include <memory>
#include <vector>

namespace ZarnGamePlay {

// Registers into the given Lua state, so a script can use these names only after this has run for
// its state.
void RegisterBuffBindings(lua_State* L) {
  // The numbers are written out by hand and GetBuffType returns the C++ enum as an integer, so
  // they have to stay equal to the values of BuffTypes in C++.
  zarn::script::Enum(L, "ZarnGamePlay", "BuffTypes",
                     {{"None", 0}, {"DirectType", 1}, {"AbnormalType", 2}, {"TimingType", 3}, {"AttributeType", 4},
                      {"SpecialType", 5}, {"GainType", 6}});
  // DispelBuff casts its integer argument straight to BodTypes without a range check, so these
  // numbers must match the C++ enum; a script passes 2 for debuffs.
  zarn::script::Enum(L, "ZarnGamePlay", "BodTypes", {{"None", 0}, {"Buff", 1}, {"Debuff", 2}});
  // Not the effectType argument of IsMiss, which is compared with the effect codes 107 and 108.
  zarn::script::Enum(L, "ZarnGamePlay", "SkillEffectTypes", {{"None", 0}, {"Spell", 1}, {"Physical", 2}});

  // An empty local type that gives the static method a class to be registered under; no object of
  // it is made.
  struct BuffEnumScope {};
  zarn::script::Class<BuffEnumScope>(L, "ZarnGamePlay", "BuffEnum")
      // The category of a code; BuffTypes.None for a number that is no code.
      .StaticMethod("GetBuffType", [](double code) {
        // The lookup's success flag is discarded, so None is set first and stands when the lookup
        // writes nothing. The code is wrapped in a one-element row because EffectCodeOf takes a
        // row.
        BuffTypes category = BuffTypes::None;
        (void)BuffTypeDic::TryGetBuffType(EffectCodeOf({code}), category);
        // Returned as an integer so that a script can compare it with the numbers of the BuffTypes
        // table.
        return static_cast<int>(category);
      });

  struct CalculationScope {};
  // The three rolls draw from the same simulation stream as the battle itself, so an additional
  // roll made by a script shifts the results of those that follow.
  zarn::script::Class<CalculationScope>(L, "ZarnGamePlay", "AttributeCalculation")
      .StaticMethod("IsMiss", &AttributeCalculation::IsMiss)
      .StaticMethod("IsCritical", &AttributeCalculation::IsCritical)
      .StaticMethod("IsBlocked", &AttributeCalculation::IsBlocked)
      .StaticMethod("IsDamageEffectedByMaxHp", &AttributeCalculation::IsDamageEffectedByMaxHp)
      .StaticMethod("GetBuffEffectValueByType",
                    [](int level, const std::vector<double>& row, Hero& hero, Hero& target, int layers) {
                      // The C++ function takes pointers that may be null, but this binding takes
                      // references, so a script has to pass both heroes even for a row that reads
                      // neither.
                      return AttributeCalculation::GetBuffEffectValueByType(level, row, &hero, &target, layers);
                    });

  using M = BuffManager;
  // Entries made with ReadOnly can be read but not assigned from a script, while those made with
  // Property, such as the counters at the end, are bound to the data member itself. A script that
  // raises a counter has to lower it again, as nothing in the binding pairs the two changes.
  zarn::script::Class<M>(L, "ZarnGamePlay", "BuffManager")
      .StaticMethod("GenerateBuffKey", &M::GenerateBuffKey)
      .ReadOnly("BuffCount", [](const M& m) { return static_cast<int>(m.BuffCount()); })
      .Method("CheckHaveBuffType", &M::CheckHaveBuffType)
      .Method("CanNotAttack", &M::CanNotAttack)
      .Method("CanNotMove", &M::CanNotMove)
      .Method("CanNotCast", &M::CanNotCast)
      .Method("IsCharmed", &M::IsCharmed)
      .Method("IsFreeze", &M::IsFreeze)
      .Method("NotDie", &M::NotDie)
      .Method("IsInvincible", &M::IsInvincible)
      .Method("ImmuneSpellSkill", &M::ImmuneSpellSkill)
      .Method("ImmunePhysicalSkill", &M::ImmunePhysicalSkill)
      .Method("ImmuneAllEffect", &M::ImmuneAllEffect)
      .Method("IsMovingToTarget", &M::IsMovingToTarget)
      .Method("IsMovingAroundTarget", &M::IsMovingAroundTarget)
      .Method("IsCanNotBeSelected", &M::IsCanNotBeSelected)
      .Method("IsCanNotBeSelectedByEnemy", &M::IsCanNotBeSelectedByEnemy)
      .Method("IsCanNotBeSelectedByAllies", &M::IsCanNotBeSelectedByAllies)
      .Method("IsCanNotBeSelectedExceptSelf", &M::IsCanNotBeSelectedExceptSelf)
      .Method("IsCanNotSelectedByAutoRelease", &M::IsCanNotSelectedByAutoRelease)
      .Method("IsCanNotBeSelectedByRandomSelection", &M::IsCanNotBeSelectedByRandomSelection)
      .Method("DispelBuff", [](M& m, int bod, int count) { m.DispelBuff(static_cast<BodTypes>(bod), count); })
      .Method("ClearAllBuffs", &M::ClearAllBuffs)
      .Method("CheckBuffByTriggerCondition", [](M& m, int con) { m.CheckBuffByTriggerCondition(con); })
      .Method("ChangeHeroCKL", &M::ChangeHeroCKL)
      .Method("SetBattleAttributes", &M::SetBattleAttributes)
      // damage links and reactive buffs
      .ReadOnly("AverageDamageLinkBuffKey", &M::AverageDamageLinkBuffKey)
      .Method("SetAverageDamageLinkBuffKey", &M::SetAverageDamageLinkBuffKey)
      .Method("RemoveAverageDamageLinkBuffKey", &M::RemoveAverageDamageLinkBuffKey)
      .Method("AddImplicationDamageLinkBuffData", &M::AddImplicationDamageLinkBuffData)
      .Method("RemoveImplicationDamageLinkBuffData", &M::RemoveImplicationDamageLinkBuffData)
      .Method("AddReboundBuffKey", &M::AddReboundBuffKey)
      .Method("RemoveReboundBuffKey", &M::RemoveReboundBuffKey)
      .Method("AddAttackBuffKey", &M::AddAttackBuffKey)
      .Method("RemoveAttackBuffKey", &M::RemoveAttackBuffKey)
      // The carrier's share of the hit.
      .Method("NotifyAverageDamageLinkedActorsGetDamage",
              [](M& m, float damage) {
                // Works on the lambda's own copy of the amount, so the script's variable keeps the
                // full hit.
                m.NotifyAverageDamageLinkedActorsGetDamage(damage);
                // Lua passes numbers by value, so an amount changed in place can reach the script
                // only as a return value.
                return damage;
              })
      .Method("NotifyImplicationLinkedActorsGetDamage", &M::NotifyImplicationLinkedActorsGetDamage)
      .Method("AttackEnemyAtBeCured", &M::AttackEnemyAtBeCured)
      .Method("CureEnemyAtBeAttacked", &M::CureEnemyAtBeAttacked)
      .Property("CanNotMove_Counter", &M::CanNotMove_Counter)
      .Property("CanNotCast_Counter", &M::CanNotCast_Counter)
      .Property("CanNotAttack_Counter", &M::CanNotAttack_Counter)
      .Property("Invincible_Counter", &M::Invincible_Counter)
      .Property("BulletRotationSpeed", &M::BulletRotationSpeed);
}

}  // namespace ZarnGamePlay
