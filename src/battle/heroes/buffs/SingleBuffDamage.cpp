// The damage and healing family of SingleBuff: the damage application of
// codes 101 to 108 with its formula, life steal, the per-application formula
// terms, the carrier's reflection, transfer and share values, and the
// registrations of damage links and reactive buffs in the carrier's manager.
#include "battle/heroes/buffs/SingleBuff.h"

#include "battle/heroes/Hero.h"
#include "battle/heroes/buffs/AttributeCalculation.h"
#include "battle/heroes/buffs/BuffBattleServices.h"
#include "battle/heroes/buffs/BuffCarrier.h"
#include "battle/heroes/buffs/BuffManager.h"
#include "battle/heroes/buffs/BuffSkill.h"
#include "config/GlobalSetting.h"
#include "records/vocabulary/SkillEnum.h"

#include <algorithm>
#include <cmath>

namespace ZarnGamePlay {
namespace {

// DamageResultTypes values the formula gives.
constexpr int kNormal = 0;
constexpr int kMiss = 2;
constexpr int kBlock = 3;
constexpr int kCritical = 4;
// Treated as the normal attack: CalculateSkillDamage adds the normal-attack critical chance for
// it, and HandleDamageEffect fires Trigger_By_After_NormalAttack after it.
constexpr int kJobSkill = static_cast<int>(SkillReleaseTypes::JobSkill);

using Trigger = SkillTriggerCondition;

// A missing element reads as 0, so a short row simply drops its optional terms.
double At(const EffectRow& row, std::size_t i) { return i < row.size() ? row[i] : 0.0; }

int IntAt(const EffectRow& row, std::size_t i) {
  // Cuts toward zero, 1.9 to 1. NaN, infinity and values from 2e9 up give 0, because converting a
  // double that does not fit an int is undefined.
  const double value = std::trunc(At(row, i));
  return std::isfinite(value) && std::abs(value) < 2e9 ? static_cast<int>(value) : 0;
}

// The ceiling of an amount. Shares and bonuses are floats (0.3f is a little
// above 0.3), so a product meant to be whole lies a hair above it; a value
// within a ten-thousandth (relative) of a whole number counts as that number,
// or 30 % of 100 would take 31.
float Ceil(float value) {
  const double whole = std::round(static_cast<double>(value));
  // 30.000001 gives 30, while 30.2 gives 31. The tolerance grows with the value and reaches 0.5 at
  // 5000, so from there on the result is the nearest whole number: 6000.3 gives 6000.
  if (std::abs(value - whole) <= 1e-4 * std::max(1.0, std::abs(whole))) return static_cast<float>(whole);
  return std::ceil(value);
}

// Attack-side and carrier-side resistance of physical or spell damage.
struct Resistance {
  float armour;      // carrier's armour class or spell resistance
  float through;     // attacker's penetration, formula term included
  float curve;       // the global curve constant
  float reduce;      // carrier's physical or spell damage reduction
};

// 1 - 1 / (a x curve + 1) + reduction, with a the armour after penetration.
float ResistanceShare(const Resistance& r) {
  // Penetration of 1 or more would make the armour negative; it counts as 0 instead. With armour
  // 100, penetration 0.2 and a curve of 0.01, a is 80, the denominator 1.8 and the armour share
  // about 0.44.
  const float a = std::max(r.armour * (1 - r.through), 0.0f);
  const float denominator = a * r.curve + 1;
  // A negative curve constant could bring the denominator to 0 or below:
  // the armour term then counts as nothing instead of dividing by zero.
  const float armourShare = denominator > 0 ? 1 - 1 / denominator : 0.0f;
  // The flat reduction is added, not multiplied, and the sum is not capped here. A share above 1
  // makes the damage negative, which the minimum in CalculateSkillDamage then lifts.
  return armourShare + r.reduce;
}

}  // namespace

// --- the damage application

void SingleBuff::HandleDamageEffect(const EffectRow& row, int) {
  // Amounts are signed throughout: above 0 hurts, below 0 heals. The amount is calculated once,
  // then lowered by share and transfer, rounded, and handed to the carrier; the triggers fire
  // around these steps, so their order decides what each of them sees.
  if (!_actor || !_attacker || !_buffManager) return;
  // Triggers below may end this buff (and others); every step still runs, on
  // what the application started with.
  const auto self = shared_from_this();
  BuffCarrier& carrier = *_actor;
  BuffCarrier& attacker = *_attacker;
  BuffManager& manager = *_buffManager;
  BuffManager* attackerManager = attacker.GetBuffManager();
  // A copy of the pointer, so the skill outlives a trigger that ends this buff.
  const std::shared_ptr<BuffSkill> skill = _skill;
  const int code = EffectCodeOf(row);

  // Both calls are given this buff so that they can adjust its formula terms. They have to come
  // before CalculateSkillDamage, which reads the terms through FormulaAttr.
  if (attackerManager) attackerManager->TargetGetDamageToChangeAttr(&carrier, *this);
  for (const int tag : _buffItem->EffectType) manager.CheckChangeFormulaAttr(tag, *this);

  int result = kNormal;
  float amount = CalculateSkillDamage(row, result);
  const bool miss = result == kMiss;
  if (miss) {
    manager.CheckBuffByTriggerCondition(Trigger::Trigger_By_Miss);
    // A miss goes on with 0: the steps guarded by !miss are skipped, but the carrier still
    // receives the call with the miss result.
    amount = 0;
  } else {
    if (row.size() >= 8 && static_cast<float>(row[7]) > 0) {
      // Element 7 is the share of the damage returned to the attacker as healing: 200 damage at
      // 0.1 gives -20. It is taken from the full amount, before share and transfer lower it.
      float heal = -(amount * static_cast<float>(row[7]));
      attacker.GetDamage(heal, &attacker, kNormal, 0);
    }
    if (amount > 0) {
      // The rebound is asked of the carrier's manager, the extra attack buffs of the attacker's;
      // the latter also need a 1 in element 8.
      manager.GetDamageReboundBuffToAttacker(&attacker);
      if (row.size() >= 9 && IntAt(row, 8) == 1 && attackerManager) attackerManager->SendExtraAttackBuffToTarget(&carrier);
    }
  }

  const std::shared_ptr<Hero> hero = carrier.GetHero();
  if (amount >= 0) {
    // The protector's part is rounded up on its own and the carrier's rest later. Of 101 at 0.3
    // the protector takes 31 and 70.7 stays, which becomes 71 if nothing else lowers it.
    if (const auto share = manager.CurrentDamageShare()) {
      float taken = Ceil(amount * share->percent);
      share->protector->GetDamage(taken, &attacker, kNormal, code);
      amount *= 1 - share->percent;
    }
  }
  // Works on what the share left: of 100 with a share of 0.3, 70 remain, and a transfer of 0.5
  // sends 35 to the attacker and leaves 35.
  if (amount >= 0 && hero && hero->DamageTransferPercent > 0) {
    float taken = Ceil(amount * hero->DamageTransferPercent);
    attacker.GetDamage(taken, &attacker, kNormal, code);
    amount *= 1 - hero->DamageTransferPercent;
  }
  if (amount >= 0 && !miss) {
    manager.NotifyAverageDamageLinkedActorsGetDamage(amount);
    // Unlike the transfer, the two returns below do not lower the carrier's own amount.
    // HandleDamageRebounce adds and subtracts floats here, so a tiny rest near zero counts as
    // none.
    if (hero && std::abs(hero->DamageRebouncePercent) > 0.000001f) {
      float returned = Ceil(amount * hero->DamageRebouncePercent);
      attacker.GetDamage(returned, &attacker, kNormal, code);
    }
    if (hero && hero->DamageRebounceValue > 0) {
      float returned = hero->DamageRebounceValue;
      attacker.GetDamage(returned, &attacker, kNormal, code);
    }
  }
  // Share and transfer can leave a fraction; the triggers, links and the carrier below work with
  // the rounded amount.
  amount = Ceil(amount);
  if (amount >= 0 && !miss) {
    // These fire ahead of carrier.GetDamage, so whatever they start runs before the hit is
    // delivered. Codes 105 and 106 set off only the general trigger.
    manager.CheckBuffByTriggerCondition(Trigger::Trigger_By_After_GetDamage);
    if (code == 101 || code == 102) manager.CheckBuffByTriggerCondition(Trigger::Trigger_By_GetDamage_Physical);
    if (code == 103 || code == 104) manager.CheckBuffByTriggerCondition(Trigger::Trigger_By_GetDamage_Spell);
  }
  // The terms belong to one application; left in place they would add to the next one.
  ClearFormulaAttrData();
  // A carrier without hit points to speak of would count every hit as 30 %.
  const float maxHP = hero ? hero->MaxHP() : 0.0f;
  // Measured after share and transfer: 300 of 1000 maximum HP is enough. Healing is negative and
  // cannot reach the limit.
  if (maxHP > 0 && amount / maxHP >= 0.3f) manager.CheckBuffByTriggerCondition(Trigger::Trigger_By_GetDamage_Percent_30);
  // Without the guards of the average link above, so these links hear of healing and misses too.
  manager.NotifyImplicationLinkedActorsGetDamage(amount);

  carrier.GetDamage(amount, &attacker, result, code);
  if (amount != 0) CheckAttackEnemy(code, amount);
  const int releaseType = skill ? skill->ReleaseType() : 0;
  const std::shared_ptr<Hero> attackerHero = attacker.GetHero();
  if (attackerHero) attackerHero->AnalysisTemporaryData(releaseType, amount);
  if (amount < 0) manager.CheckBuffByTriggerCondition(Trigger::Trigger_By_Cure);
  manager.CheckBuffByTriggerCondition(Trigger::Trigger_By_After_HpChange);
  // JobSkillRealDamage is what HandleLifeSteal turns into healing and then clears, so it is still
  // above 0 when this trigger starts.
  if (releaseType == kJobSkill && attackerHero && attackerHero->JobSkillRealDamage > 0 && attackerManager) {
    attackerManager->CheckBuffByTriggerCondition(Trigger::Trigger_By_After_NormalAttack);
  }
}

// Returns whole damage for 101 to 106, whole healing as a negative number for 107 and 108, and 0
// for other codes or when a hero is lacking. The resultType tells the caller about a miss, block
// or critical.
float SingleBuff::CalculateSkillDamage(const EffectRow& row, int& resultType) {
  resultType = kNormal;
  const std::shared_ptr<Hero> h = _attacker ? _attacker->GetHero() : nullptr;
  const std::shared_ptr<Hero> t = _actor ? _actor->GetHero() : nullptr;
  if (!h || !t || !_buffManager) return 0;
  const int code = EffectCodeOf(row);
  const auto term = [this](FormulaTerm k) { return FormulaAttr(k); };

  // The hit is rolled first, so a miss leaves before any critical trigger, block or statistics
  // entry.
  if (AttributeCalculation::IsMiss(h->HitChance() + term(FormulaTerm::HitChance), t->DodgeChance(), code)) {
    resultType = kMiss;
    return 0;
  }
  const bool jobSkill = _skill && _skill->ReleaseType() == kJobSkill;
  float chance = h->CriticalChance() + term(FormulaTerm::CriticalChance);
  if (jobSkill) chance += h->NormalAttackCriticalChance();
  float m = 1;
  const bool critical = AttributeCalculation::IsCritical(chance, t->ResistCriticalChance());
  if (critical) {
    resultType = kCritical;
    // Read before the triggers below, so a buff they start cannot change this multiplier; the
    // bonuses and resistances are read after them and can reflect it.
    m = h->CriticalEffect() + term(FormulaTerm::CriticalEffect);
    if (BuffManager* attackerManager = _attacker->GetBuffManager()) {
      attackerManager->CheckBuffByTriggerCondition(Trigger::Trigger_By_Attacker_Critical_Damage);
      attackerManager->InterruptBuffsByType(InterruptBuffType::Interrupt_By_Critical_Damage, nullptr, -1, 0);
    }
    _buffManager->CheckBuffByTriggerCondition(Trigger::Trigger_By_Target_Critical_Damage);
  }

  float g = 1;
  // Repeated attacks grow or shrink the amount by element 9 each, up to the bound in element 10.
  // With a step of 0.1 and a bound of 0.15 the third attack gets 0.2, cut to 0.15, so g is 1.15. A
  // negative bound works as a lower limit: -0.8 against -0.5 gives 0.5.
  if (row.size() >= 11 && _attackCount != 0) {
    double x = row[9] * (_attackCount - 1);
    const double bound = row[10];
    x = bound >= 0 ? std::min(x, bound) : std::max(x, bound);
    g = static_cast<float>(1 + x);
  }
  // The last argument stays 1 because the layers are multiplied in below; passing _layerCount as
  // well would count them twice.
  const float v = AttributeCalculation::GetBuffEffectValueByType(SkillLevel(), row, h.get(), t.get(), 1);
  const bool split = row.size() >= 6 && static_cast<float>(row[5]) == 1;
  // Resets the member itself, not just a local value. The maximum on the next line also keeps a
  // count of 0 from becoming a divisor.
  if (!split) _skillTargetsCount = 1;
  const float targets = static_cast<float>(std::max(_skillTargetsCount, 1));
  const float layers = static_cast<float>(_layerCount);
  const float damageBase = g * v * (h->DamageBonus() + 1 + term(FormulaTerm::DamageBonus)) * layers;
  const ZarnAux::GlobalSetting& settings = ZarnAux::GlobalSetting::GetInstance();

  float amount = 0;
  float sign = 1;
  switch (code) {
    case 101:
    case 102:
    case 103:
    case 104: {
      const bool physical = code <= 102;
      const bool area = code == 102 || code == 104;
      float block = 0;
      // A critical hit is not rolled for a block, so kCritical is never replaced by kBlock.
      if (physical && !critical && AttributeCalculation::IsBlocked(t->BlockChance())) {
        resultType = kBlock;
        block = t->BlockDamage();
        _buffManager->CheckBuffByTriggerCondition(Trigger::Trigger_By_Block);
        _actor->ShowBlockDamageFloatingNumber(block);
      }
      const Resistance resistance =
          physical ? Resistance{t->ArmorClass(), h->PhyThrough() + term(FormulaTerm::PhyThrough), settings.ArmorClassMod1,
                                t->PhyDmgReducePercent()}
                   : Resistance{t->SpellResist(), h->SpeThrough() + term(FormulaTerm::SpeThrough), settings.SpellResistMod1,
                                t->SpeDmgReducePercent()};
      const float r = ResistanceShare(resistance);
      float base = damageBase;
      float d = 0;
      if (area) {
        // Area reduction and the split among targets apply only to 102 and 104; a split flag on
        // 101 or 103 has no effect on the amount.
        d = t->AOEDmgReducePercent();
        if (split) base /= targets;
      }
      // The block is subtracted last, untouched by the critical multiplier. With m 1, r 0.4, base
      // 200, a damage reduction of 0.1, no area part and a block of 20: 0.6 x 200 x 0.9 - 20 = 88.
      amount = m * (1 - d) * ((1 - r) * base * (1 - t->DamageReduction())) - block;
      // A large block or reductions above 1 could turn the amount negative, which
      // HandleDamageEffect would take for healing.
      amount = std::max(amount, AttributeCalculation::MIN_DAMAGE_VALUE);
      break;
    }
    case 105:
    // Resistance, block, damage reduction and the minimum do not enter here; the critical
    // multiplier does.
    case 106: amount = m * (split ? damageBase / targets : damageBase); break;
    case 107:
    case 108: {
      // Healing builds its own base, with the cure bonus in place of the damage bonus that
      // damageBase already contains.
      float base = g * v * (h->CureBonus() + 1 + term(FormulaTerm::CureBonus)) * layers;
      if (split) base /= targets;
      amount = m * base * (t->BeCuredBonus() + 1);
      sign = -1;
      break;
    }
    default: break;
  }
  // The sign goes on after rounding, so healing also rounds up in size: 10.2 becomes -11, where
  // the ceiling of -10.2 would be -10.
  const float final = sign * Ceil(amount);
  // Records the calculated amount, before HandleDamageEffect takes off share and transfer.
  AttributeCalculation::StatisticsDamage(BuffManager::BattleServices(), *_attacker, *_actor, final);
  return final;
}

// Leads to the reactions whose rows HandleCureEnemyByGetDamage and HandleAttackEnemyByCure store
// in the manager. The caller leaves out amounts of 0.
void SingleBuff::CheckAttackEnemy(int effectType, float damage) {
  if (!_buffManager) return;
  if (effectType >= 101 && effectType <= 106) {
    _buffManager->CureEnemyAtBeAttacked(damage);
  } else if (effectType == 107 || effectType == 108) {
    _buffManager->AttackEnemyAtBeCured(damage);
  }
}

// --- direct rows

void SingleBuff::HandleLifeSteal(const EffectRow&, int) {
  const std::shared_ptr<Hero> hero = _actor ? _actor->GetHero() : nullptr;
  if (!hero) return;
  float heal = -hero->JobSkillRealDamage;
  _actor->GetDamage(heal, _attacker, kNormal, 114);
  // Cleared once paid out, so the same damage does not heal twice.
  hero->JobSkillRealDamage = 0;
}

void SingleBuff::HandleChangeAllDamageAttr(const EffectRow& row, int index) {
  if (!_buffManager) return;
  EffectRow stored = row;
  // The level travels as the last element of the copy, behind however many elements the row has; a
  // reader has to take it from the end.
  stored.push_back(SkillLevel());
  _buffManager->AddChangeAllDamageAttrEffectCount(_buffKey, index, stored);
}

void SingleBuff::HandleChangeCurrentDamageAttr(const EffectRow& row, int) {
  if (row.size() < 5) return;
  const BuffBattleServices& services = BuffManager::BattleServices();
  // Each listed effect that is ready applies the change once more: with three listed and two
  // ready, the term changes twice. HandleDamageEffect clears the terms, so there is no undo here.
  for (std::size_t i = 4; i < row.size(); ++i) {
    if (!services.IsBuffEffectReady(IntAt(row, i), _attacker, _actor)) continue;
    ChangeFormulaAttr(IntAt(row, 1), row[2], row[3], SkillLevel(), 1);
  }
}

// --- carrier values and registrations (applied once, undone at the end)

void SingleBuff::HandleDamageRebounce(const EffectRow& row, bool isAdd) {
  const std::shared_ptr<Hero> hero = _actor ? _actor->GetHero() : nullptr;
  if (!hero) return;
  // Element 3 is the gain per level above the first: 0.2 and 0.05 at level 3 give 0.3. The undo
  // recomputes the value, so row and level must be the same as at the application.
  const float value = (isAdd ? 1.0f : -1.0f) * static_cast<float>(At(row, 2) + At(row, 3) * (SkillLevel() - 1));
  (IntAt(row, 1) == 1 ? hero->DamageRebouncePercent : hero->DamageRebounceValue) += value;
}

void SingleBuff::HandleDamageTransfer(const EffectRow& row, bool isAdd) {
  const std::shared_ptr<Hero> hero = _actor ? _actor->GetHero() : nullptr;
  if (hero) hero->DamageTransferPercent += (isAdd ? 1.0f : -1.0f) * static_cast<float>(At(row, 1));
}

void SingleBuff::HandleDamageShare(const EffectRow& row, bool isAdd) {
  if (!_buffManager) return;
  if (isAdd) {
    // Here the base is element 1 and the gain per level element 2. The share is stored under the
    // buff's key rather than summed, so the undo needs no amount.
    _buffManager->AddDamageShare(_buffKey, static_cast<float>(At(row, 2) * (SkillLevel() - 1) + At(row, 1)));
  } else {
    _buffManager->RemoveDamageShare(_buffKey);
  }
}

void SingleBuff::HandleImplicationDamageLink(const EffectRow& row, bool isAdd) {
  if (!_buffManager) return;
  if (isAdd) {
    _buffManager->AddImplicationDamageLinkBuffData(_buffKey, row);
  } else {
    _buffManager->RemoveImplicationDamageLinkBuffData(_buffKey);
  }
}

void SingleBuff::HandleAverageDamageLink(const EffectRow&, bool isAdd) {
  if (!_buffManager) return;
  BuffBattleServices& services = BuffManager::BattleServices();
  if (isAdd) {
    // The link is kept twice, in the battle services and as a single key in the carrier's manager;
    // the undo has to clear both.
    services.AddAverageDamageLinkByKey(_buffKey);
    _buffManager->SetAverageDamageLinkBuffKey(_buffKey);
  } else {
    services.RemoveAverageDamageLinkByKey(_buffKey);
    // Another average link set since keeps its key.
    if (_buffManager->AverageDamageLinkBuffKey() == _buffKey) _buffManager->RemoveAverageDamageLinkBuffKey();
  }
}

void SingleBuff::HandleReboundBuff(const EffectRow&, bool isAdd) {
  if (!_buffManager) return;
  if (isAdd) {
    // Only the key is registered; HandleDamageEffect has the carrier's manager act on rebounds
    // when a hit does damage.
    _buffManager->AddReboundBuffKey(_buffKey);
  } else {
    _buffManager->RemoveReboundBuffKey(_buffKey);
  }
}

void SingleBuff::HandleExtraAttackBuff(const EffectRow&, bool isAdd) {
  if (!_buffManager) return;
  if (isAdd) {
    _buffManager->AddAttackBuffKey(_buffKey);
  } else {
    _buffManager->RemoveAttackBuffKey(_buffKey);
  }
}

void SingleBuff::HandleChangeFormulaAttrByBuffType(const EffectRow& row, bool isAdd) {
  if (!_buffManager) return;
  if (!isAdd) {
    _buffManager->RemoveChangeFormulaAttrByBuffType(_buffKey);
    return;
  }
  EffectRow stored = row;
  // Level first, layer count second: the order is part of the stored format, with the layers last.
  // Both are values from the moment of the application and do not follow later changes.
  stored.push_back(SkillLevel());
  stored.push_back(_layerCount);
  _buffManager->AddChangeFormulaAttrByBuffType(_buffKey, stored);
}

void SingleBuff::HandleAttackEnemyByCure(const EffectRow& row, bool isAdd) {
  if (!_buffManager) return;
  if (isAdd) {
    // One slot without a key, so a new row replaces the one held. CheckAttackEnemy leads here
    // after healing.
    _buffManager->AttackEnemyBeCured = row;
  } else {
    _buffManager->AttackEnemyBeCured.reset();
  }
}

void SingleBuff::HandleCureEnemyByGetDamage(const EffectRow& row, bool isAdd) {
  if (!_buffManager) return;
  if (isAdd) {
    _buffManager->CureEnemyBeAttacked = row;
  } else {
    _buffManager->CureEnemyBeAttacked.reset();
  }
}

}  // namespace ZarnGamePlay
