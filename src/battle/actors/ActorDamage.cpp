// Every change of a unit's hit points in a client battle: shields, the
// triggers that precede a death, NotDie, the floating numbers and bars, the
// death modes of the character record and the hit reaction.
#include "battle/actors/Actor.h"
#include "battle/actors/ActorBuffCarrier.h"

#include "battle/heroes/Hero.h"
#include "battle/heroes/buffs/BuffManager.h"
#include "battle/heroes/buffs/SingleBuff.h"
#include "platform/engine/Animator.h"
#include "platform/engine/SceneObject.h"

#include <cmath>

namespace ZarnGamePlay {
namespace {

// Values within this of a limit count as reaching it.
constexpr float kAbout = 1e-6f;
constexpr int kBossHpLimited = 7;  // BattleStarRuleTypes.Boss_HP_Limited

// Null for an actor whose buff state is no ActorBuffCarrier, so each caller checks before use.
BuffManager* BuffsOf(const Actor& actor) {
  ActorBuffCarrier* carrier = ActorBuffCarrier::Of(&actor);
  return carrier ? carrier->Manager().get() : nullptr;
}

bool IsSpell(BuffEffectType type) {
  return type == BuffEffectType::Single_Spell_Damage || type == BuffEffectType::AOE_Spell_Damage;
}

bool IsHealing(BuffEffectType type) {
  return type == BuffEffectType::Single_Increase_HP || type == BuffEffectType::AOE_Increase_HP;
}

}  // namespace

// Negative damage heals. The amount is changed in place, so the caller gets back what the shields
// left of it. The order matters: shields, triggers before death, hit points, display, then death
// or the hit reaction.
void Actor::GetDamage(float& damage, Actor* attacker, DamageResultTypes damageResultType, BuffEffectType buffEffectType) {
  if (!_hero || !CanBeAttack() || _isDead) return;
  const float incoming = damage;
  RefreshSheildData(damage, buffEffectType, attacker);
  BuffManager* buffs = BuffsOf(*this);
  // Judged after the shields, so a blow they absorb sets off no death triggers.
  if (_hero->HP() - damage <= kAbout) {
    // Their handlers run now: a buff that saves the unit is in force below.
    Services().Skills->CheckSkillByTriggerCondition(*this, SkillTriggerCondition::Trigger_By_Before_MySelfDead);
    if (buffs) {
      buffs->CheckBuffByTriggerCondition(SkillTriggerCondition::Trigger_By_Before_MySelfDead);
      buffs->InterruptBuffsByType(InterruptBuffType::Interrupt_By_Actor_Berfore_MySelfDead, nullptr, ActorId, 0);
    }
  }
  // Worked out again because the handlers above may have changed the hit points.
  const float left = _hero->HP() - damage;
  // With NotDie in force a deadly blow leaves 1: 30 hit points less 50 would be -20, and the unit
  // is set to 1.
  _hero->SetHP(buffs && buffs->NotDie() && left <= kAbout ? 1.0f : left);
  if (Object().CompareTag("Boss")) Services().Battle->RefreshBattleStarByRuleType(kBossHpLimited);
  SetHpProgressValue();
  // A hit of 40 absorbed down to 0 shows no damage number, as the shield has shown its own; a hit
  // that came in as 0 still shows one.
  if (std::abs(incoming) < kAbout || std::abs(damage) >= kAbout) {
    ShowDamageFloatingNumber(damage, damageResultType, attacker, buffEffectType);
  }
  if (_hero->HP() <= kAbout && State != States::Dying && State != States::Dead) {
    CheckActorDeadState(attacker);
    return;
  }
  // Healing and fully absorbed hits cause no reaction.
  if (damage > kAbout) ActorBeHit();
}

// Healing meets only the cure-absorbing shield. Damage meets the count shield first, and the value
// shield only when no count is left.
void Actor::RefreshSheildData(float& damage, BuffEffectType buffEffectType, const Actor* attacker) {
  BuffManager* buffs = BuffsOf(*this);
  if (damage <= 0) {
    float& shield = _hero->ShieldSuckCureData.ShieldValue;
    if (!IsHealing(buffEffectType) || shield <= 0) return;
    // Healing is negative, so the sum is what remains. A shield of 100 against -30 keeps 70 and
    // the heal is lost; against -150 the sum is -50, so 50 still heals and the shield is gone.
    const float x = shield + damage;
    if (x <= 0) {
      damage = x;
      // Shown before the shield is zeroed, because the number is the amount it still held.
      ShowShieldAbsorbDamage(shield, attacker);
      shield = 0;
      if (buffs) buffs->InterruptBuffsByType(InterruptBuffType::Interrupt_By_SuckCure_Shield_Zero, nullptr, -1, 0);
    } else {
      shield = x;
      ShowShieldAbsorbDamage(damage, attacker);
      damage = 0;
    }
    return;
  }
  if (_hero->CountShieldData.ShieldValue >= 1) {
    ShowShieldAbsorbDamage(damage, attacker);
    GetCountSheildDamage(damage);
    return;
  }
  const Hero::ShieldDataStruct& shield = _hero->ShieldData;
  // Type 1 stops any damage, type 2 only spell damage.
  if (shield.ShieldValue > 0 && (shield.ShieldType == 1 || (shield.ShieldType == 2 && IsSpell(buffEffectType)))) {
    GetSheildDamage(damage, attacker);
  }
}

void Actor::GetSheildDamage(float& damage, const Actor* attacker) {
  Hero::ShieldDataStruct& shield = _hero->ShieldData;
  // A hit equal to the shield takes the lower path, so the shield counts as broken and its buffs
  // are interrupted.
  if (shield.ShieldValue > damage) {
    shield.ShieldValue -= damage;
    ShowShieldAbsorbDamage(damage, attacker);
    SetProgressValue();
    // Any other damage type than 1 turns the absorbed amount into healing.
    damage = shield.DamageType == 1 ? 0 : -damage;
    return;
  }
  damage -= shield.ShieldValue;
  ShowShieldAbsorbDamage(shield.ShieldValue, attacker);
  // The absorbed part also heals: a shield of 30 against 50 leaves 20, and type 2 turns that into
  // -10, a net heal.
  if (shield.DamageType == 2) damage -= shield.ShieldValue;
  // Zeroed before the interrupt, so handlers find the shield already spent.
  shield.ShieldValue = 0;
  SetProgressValue();
  if (BuffManager* buffs = BuffsOf(*this)) {
    buffs->InterruptBuffsByType(InterruptBuffType::Interrupt_By_Shield_Zero, nullptr, -1, 0);
  }
}

void Actor::GetCountSheildDamage(float& damage) {
  Hero::CountShieldDataClick& shield = _hero->CountShieldData;
  shield.ShieldValue -= 1;
  // One count swallows the whole hit, whatever its size.
  damage = 0;
  BuffManager* buffs = BuffsOf(*this);
  if (!buffs) return;
  if (shield.ShieldValue < 1) {
    buffs->InterruptBuffsByType(InterruptBuffType::Interrupt_By_Count_Shield_Zero, nullptr, -1, 0);
  } else if (SingleBuff* granted = buffs->FindBuffByKey(shield.buffDataKey)) {
    // While counts remain, the granting buff's particles are matched to the number left.
    granted->PlayParticleByLayerCount(shield.ShieldValue);
  }
}

// Tries the record's death modes in order and acts on the first that holds. A unit with no state
// yet, or already dying or dead, is left alone.
void Actor::CheckActorDeadState(Actor* attacker) {
  if (State == States::None || State == States::Dying || State == States::Dead || !_hero) return;
  for (const DeathModes mode : _hero->CharacterItem->DeathMode) {
    bool holds = false;
    switch (mode) {
      case DeathModes::Death_By_HP: holds = _hero->HP() <= 0; break;
      case DeathModes::Death_By_CD: holds = _leftSurvivalTime <= 0; break;
      case DeathModes::Death_By_Owner: holds = Owner && Owner->IsDead(); break;
      case DeathModes::Death_By_Battle_End:
        holds = _isCurrentBattleEnd;
        // The battle-end flag is used up by this check, whether or not it was set.
        _isCurrentBattleEnd = false;
        break;
      default: break;
    }
    if (holds) {
      // Set before the killer's triggers run, so further damage they deal to this unit is turned
      // away at the top of GetDamage.
      _isDead = true;
      if (BuffManager* killer = attacker ? BuffsOf(*attacker) : nullptr) {
        killer->CheckBuffByTriggerCondition(SkillTriggerCondition::Trigger_By_Kill_Hero);
      }
      SetActorToDead();
      return;
    }
    if (_isDead) {  // flagged dead already: it dies whatever the mode says
      SetActorToDead();
      return;
    }
  }
}

void Actor::ActorBeHit() {
  if (Object().CompareTag("Boss") || _isBeHitting) return;
  // The reaction plays only in the pause between attacks, so it does not cut into one.
  if (_inCheckPointBattleState != InCheckPointBattleState::InAttackinterval) return;
  // It must also fit into the rest of the pause: with an interval of 2, 1.7 elapsed and a reaction
  // of 0.5, only 0.3 is left and it is skipped.
  if (_beHitTime > GetAttackInterval() - _intervalTimecounter) return;
  _isBeHitting = true;
  if (_animator) _animator->SetTrigger("BeHit");
  if (IsActiveAndEnabled()) {
    StartRoutine(OnActorBeHitEnd());
  } else {
    _isBeHitting = false;  // no routine would end it
  }
}

zarn::engine::Routine Actor::OnActorBeHitEnd() {
  co_await zarn::engine::WaitSeconds(_beHitTime);
  _isBeHitting = false;
}

// --- floating numbers and bars

bool Actor::CanShowFloating(const Actor* attacker) const {
  const ActorServices& services = Services();
  return services.Hud->HasNumberFloating(*this) && services.Battle->CanShowFloating(attacker, *this);
}

void Actor::ShowDamageFloatingNumber(float damage, DamageResultTypes damageResultType, Actor* attacker,
                                     BuffEffectType buffEffectType) {
  if (CanShowFloating(attacker)) Services().Hud->DamageShow(*this, damage, Side, damageResultType, buffEffectType);
}

void Actor::ShowShieldAbsorbDamage(float damage, const Actor* attacker) {
  // The sign is dropped because absorbed healing arrives negative, and the fraction is cut off:
  // 12.9 shows as 12.
  if (CanShowFloating(attacker)) Services().Hud->ShieldAbsorbDamageShow(*this, static_cast<int>(std::trunc(std::abs(damage))));
}

void Actor::ShowBlockDamageFloatingNumber(float damage) {
  if (Services().Hud->HasNumberFloating(*this)) Services().Hud->BlockDamageShow(*this, damage);
}

// Codes outside the groups below show the normal text; 305 gives Control and 104 gives Spell.
void Actor::ShowImmuneBuffFloating(int effectId) {
  ImmuneTextType type = ImmuneTextType::Normal;
  if (effectId >= 301 && effectId <= 399) {
    type = ImmuneTextType::Control;
  } else if (effectId == 101 || effectId == 102) {
    type = ImmuneTextType::Physical;
  } else if (effectId == 103 || effectId == 104) {
    type = ImmuneTextType::Spell;
  } else if (effectId == 109) {
    type = ImmuneTextType::Interrupt;
  }
  if (Services().Hud->HasNumberFloating(*this)) Services().Hud->ShowImmuneHint(*this, type);
}

void Actor::ShowBuffEffectFloating(const std::string& effectName) {
  if (Services().Hud->HasNumberFloating(*this)) Services().Hud->ShowBuffHint(*this, effectName);
}

void Actor::SetProgressValue() {
  if (Services().Hud->HasStatusInfoBar(*this)) Services().Hud->SetSheildProgressValue(*this);
}

void Actor::SetHpProgressValue() {
  if (Services().Hud->HasStatusInfoBar(*this)) Services().Hud->SetHPProgressValue(*this);
}

}  // namespace ZarnGamePlay
