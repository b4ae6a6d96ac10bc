// The buff rows that change numbers of the carrier or of the player team:
// attributes that follow the head count or the HP, new skill effects on HP or
// CKL change, team attributes, the bullet rotation, CKL and HP, the four
// shields, the click damage and the two immunity lists.
#include "battle/heroes/Hero.h"
#include "battle/heroes/HeroAttributes.h"
#include "battle/heroes/buffs/AttributeCalculation.h"
#include "battle/heroes/buffs/BuffBattleServices.h"
#include "battle/heroes/buffs/BuffCarrier.h"
#include "battle/heroes/buffs/BuffManager.h"
#include "battle/heroes/buffs/SingleBuff.h"
#include "platform/engine/Log.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"

#include <algorithm>
#include <cmath>

namespace ZarnGamePlay {
namespace {

using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;

BuffBattleServices& Services() { return BuffManager::BattleServices(); }

constexpr int kTrapType = 3;
constexpr int kNormalResult = 0;  // DamageResultTypes.Normal
constexpr int kNoEffectCode = 0;  // BuffEffectType.None

// Actors of the list that are alive and no trap.
int LivingHeroes(const std::vector<BuffCarrier*>& camp) {
  return static_cast<int>(std::count_if(camp.begin(), camp.end(), [](const BuffCarrier* actor) {
    return actor && !actor->IsDead() && actor->ActorTypeCode() != kTrapType;
  }));
}

// +1 or -1 grant of each code or id the row lists from element 1 on; an
// entry goes when its last grant does.
void ChangeGrants(zarn::engine::OrderedDictionary<int, int>& grants, const EffectRow& row, bool isAdd) {
  for (std::size_t i = 1; i < row.size(); ++i) {
    const int e = IntElementOf(row, i);
    if (isAdd) {
      grants[e] += 1;
    } else if (int* count = grants.Find(e); count && --*count < 1) {
      grants.Remove(e);
    }
  }
}

}  // namespace

// --- attributes that follow a count or a value

void SingleBuff::HandleChangeAtrributesByHeroNum(const EffectRow& row, bool isAdd) {
  const int k = IntElementOf(row, 1, -1);
  if (row.size() < 5 || k < 0 || k >= kAttributesCount) {
    zarn::engine::Log::Error("buff {}: a head-count attribute row needs an attribute index and a side", _buffItem->ItemID);
    return;
  }
  const double side = row[4];
  auto* given = side == 2 ? &_attributeChangeByEnemysNum : side == 1 ? &_attributeChangeByAlliesHeroNum : nullptr;
  if (!given || !_actor) return;
  BuffManager& manager = *_buffManager;
  // Every application first takes back what the last one gave.
  float* before = given->Find(k);
  const bool first = before == nullptr;
  if (before) {
    manager.SetBattleAttributes(k, -*before);
    *before = 0;
  }
  if (!isAdd) return;
  const float a = AttributeCalculation::GetBuffEffectValueByType(SkillLevel(), row, nullptr, nullptr, 1);
  const int n = LivingHeroes(Services().GetBattleCampTargetsBySide(*_actor, side == 2));
  float amount = a * static_cast<float>(n);
  if (side == 1) {
    // The carrier's own camp counts the carrier too: a reapplication adds one
    // amount per other ally, the first application a single amount.
    amount = first ? a : a * static_cast<float>(std::max(0, n - 1));
  }
  (*given)[k] = amount;
  manager.SetBattleAttributes(k, amount);
}

void SingleBuff::HandleChangeAttributesByHP(const EffectRow& row, bool isAdd) {
  const int attribute = IntElementOf(row, 5, -1);
  const bool toCkl = IntElementOf(row, 4) == 1;
  if (row.size() < 7 || (!toCkl && (attribute < 0 || attribute >= kAttributesCount))) {
    zarn::engine::Log::Error("buff {}: an HP-change row needs a step, a target and an amount", _buffItem->ItemID);
    return;
  }
  BuffManager& manager = *_buffManager;
  if (!isAdd) {
    _lastActorHp = 0;
    if (!toCkl) manager.SetBattleAttributes(attribute, -_attrChangeValue);  // CKL given stays
    _attrChangeValue = 0;
    return;
  }
  const auto hero = _actor ? _actor->GetHero() : nullptr;
  if (!hero) return;
  const float h = hero->HP();
  if (_lastActorHp == 0) {  // the first application only records the HP
    _lastActorHp = h;
    _attrChangeValue = 0;
    return;
  }
  double change = h - _lastActorHp;
  _lastActorHp = h;
  switch (IntElementOf(row, 1)) {
    case 1: if (change >= 0) return; break;
    case 2: if (change <= 0) return; break;
    default: break;
  }
  if (IntElementOf(row, 2) == 1) {
    const float maxHp = hero->MaxHP();
    if (maxHp == 0) return;
    change /= maxHp;
  }
  const double levelTerm = SkillLevel() - 1;
  const double step = row[3] + ElementOf(row, 7) * levelTerm;
  const double per = row[6] + ElementOf(row, 8) * levelTerm;
  if (step == 0) return;
  const auto x = static_cast<float>(change / step * per);
  _attrChangeValue += x;
  if (toCkl) {
    manager.ChangeHeroCKL(x);
  } else {
    manager.SetBattleAttributes(attribute, x);
  }
}

void SingleBuff::HandleTriggerNewEffectByHPOrCKLChange(const EffectRow& row, bool isAdd) {
  if (!isAdd) {  // a later start measures afresh
    _lastHpOrCKLValue = 0;
    _aggregateAttrChangeValue = 0;
    return;
  }
  if (row.size() < 5) {
    zarn::engine::Log::Error("buff {}: an HP or CKL change row needs a threshold and a skill effect", _buffItem->ItemID);
    return;
  }
  const auto hero = _actor ? _actor->GetHero() : nullptr;
  if (!hero) return;
  const bool watchesHp = IntElementOf(row, 1) == 1;
  const double v = watchesHp ? hero->HP() : hero->CKLValue;
  if (_lastHpOrCKLValue == 0) {
    _lastHpOrCKLValue = v;
    _aggregateAttrChangeValue = 0;
    return;
  }
  const double change = v - _lastHpOrCKLValue;
  _lastHpOrCKLValue = v;
  const double t = row[3];
  if (!((change > 0 && t > 0) || (change < 0 && t < 0))) return;
  const double scale = IntElementOf(row, 2) == 1 ? hero->MaxHP() : Services().MaxCKLValue();
  if (scale == 0) return;
  const double b = _aggregateAttrChangeValue + change / scale;
  _aggregateAttrChangeValue = b;
  if (std::abs(b) <= std::abs(t)) return;
  // Once for every threshold crossed, and every crossed one is spent: keeping
  // all but one of them would fire them again at the next check (a loss of a
  // quarter of the HP at threshold 0.1 would fire twice now and again on the
  // next small loss), so large changes would fire ever more effects.
  const double k = std::trunc(b / t);
  _aggregateAttrChangeValue = b - k * t;
  if (!_attacker) return;
  const std::vector<int> effect{IntElementOf(row, 4)};
  for (int i = 0; i < static_cast<int>(k); ++i) Services().HandleEffectItems(*_attacker, effect, *_actor, _skill, _warHeadPos);
}

// --- the player team, the bullets, CKL and HP

void SingleBuff::HandleChangeTeamAttributes(const EffectRow& row, bool isAdd) {
  const int k = IntElementOf(row, 1, -1);
  if (k < 0 || k >= BuffBattleServices::kTeamBuffAttributesCount) {
    zarn::engine::Log::Error("buff {}: team attribute {} does not exist", _buffItem->ItemID, ElementOf(row, 1));
    return;
  }
  auto& team = Services().TeamBuffAffectAttributes();
  if (isAdd) {
    if (!_actor || !_actor->IsPlayerSide()) return;
    const float value = AttributeCalculation::GetBuffEffectValueByType(SkillLevel(), row, nullptr, nullptr, _layerCount);
    _teamAttributeApplied[k] += value;
    team[static_cast<std::size_t>(k)] += value;
  } else {
    const float* given = _teamAttributeApplied.Find(k);
    if (!given) return;
    team[static_cast<std::size_t>(k)] -= *given;
    _teamAttributeApplied.Remove(k);
  }
  if (k >= 1 && k <= 3) NotificationCenter::GetInstance().PostNotification(Events::REFRESH_TEAM_MOVE_SPEED);
}

void SingleBuff::HandleRotationBulletAndActor(const EffectRow& row, bool isAdd) {
  const float speed = isAdd ? static_cast<float>(ElementOf(row, 1)) : -_bulletRotationApplied;
  _bulletRotationApplied += speed;
  _buffManager->BulletRotationSpeed += speed;
}

void SingleBuff::HandleCKLEffect(const EffectRow& row, int) {
  _buffManager->ChangeHeroCKL(static_cast<float>(ElementOf(row, 1)));
}

void SingleBuff::HandleActorInitHpPercent(const EffectRow& row, int) {
  const auto hero = _actor ? _actor->GetHero() : nullptr;
  if (!hero) return;
  hero->SetHP(hero->HP() * static_cast<float>(ElementOf(row, 1, 1)));
  _actor->SetHpProgressValue();
}

// --- shields

void SingleBuff::HandleShieldEffect(const EffectRow& row, bool isAdd) {
  const auto hero = _actor ? _actor->GetHero() : nullptr;
  if (row.size() < 8) {
    if (Services().FirstRowFault(_buffItem->ItemID, IntElementOf(row, 0)))
      zarn::engine::Log::Error("buff {}: a shield row needs its shield type and damage type", _buffItem->ItemID);
    return;
  }
  if (!hero) return;
  Hero::ShieldDataStruct& shield = hero->ShieldData;
  if (isAdd) {
    const auto attackerHero = _attacker ? _attacker->GetHero() : nullptr;
    const float v = AttributeCalculation::GetBuffEffectValueByType(SkillLevel(), row, attackerHero.get(), hero.get(), 1);
    shield.ShieldValue = shield.MaxShieldValue = v;
    shield.ShieldType = IntElementOf(row, 6);
    shield.DamageType = IntElementOf(row, 7);
  } else {
    float rest = shield.ShieldValue;
    shield.ShieldValue = 0;
    // The rest of the shield strikes its carrier.
    if (IntElementOf(row, 8) == 1 && rest > 0) _actor->GetDamage(rest, _attacker, kNormalResult, kNoEffectCode);
  }
  _actor->SetProgressValue();
}

void SingleBuff::HandleCountShield(const EffectRow& row, bool isAdd) {
  const auto hero = _actor ? _actor->GetHero() : nullptr;
  if (!hero) return;
  Hero::CountShieldDataClick& shield = hero->CountShieldData;
  if (isAdd) {
    shield.ShieldValue = shield.MaxShieldValue = IntElementOf(row, 1);
    shield.buffDataKey = _buffKey;
  } else {
    shield.ShieldValue = 0;
  }
}

void SingleBuff::HandleClickShield(const EffectRow& row, bool isAdd) {
  const auto hero = _actor ? _actor->GetHero() : nullptr;
  if (!hero) return;
  Hero::ShieldDataForClick& shield = hero->ClickShieldData;
  if (isAdd) {
    shield.ShieldValue = shield.MaxShieldValue = IntElementOf(row, 1);
    shield.ClickDamage = static_cast<float>(ElementOf(row, 2));
    if (!_clickButtonShown) _actor->ShowClickSkillButton(_attacker);
    _clickButtonShown = true;
  } else {
    shield.ShieldValue = 0;
    if (_clickButtonShown) _actor->DestroyClickSkillButton();
    _clickButtonShown = false;
  }
}

void SingleBuff::HandleShieldForSuckCure(const EffectRow& row, bool isAdd) {
  const auto hero = _actor ? _actor->GetHero() : nullptr;
  if (!hero) return;
  Hero::ShieldSuckCureStruct& shield = hero->ShieldSuckCureData;
  if (isAdd) {
    const auto attackerHero = _attacker ? _attacker->GetHero() : nullptr;
    shield.ShieldValue = shield.MaxShieldValue =
        AttributeCalculation::GetBuffEffectValueByType(SkillLevel(), row, attackerHero.get(), hero.get(), 1);
    _actor->SetProgressValue();
  } else {
    shield.ShieldValue = 0;
  }
}

void SingleBuff::HandleClickDamageGrow(const EffectRow& row, int) {
  const auto hero = _attacker ? _attacker->GetHero() : nullptr;
  if (hero) hero->ClickShieldData.DamageGrow += static_cast<float>(ElementOf(row, 1));
}

// --- immunities

void SingleBuff::HandleImmuneGivenBuffs(const EffectRow& row, bool isAdd) { ChangeGrants(_buffManager->CanImmuneBuffs, row, isAdd); }

void SingleBuff::HandleImmuneBuffById(const EffectRow& row, bool isAdd) { ChangeGrants(_buffManager->CanImmuneBuffIds, row, isAdd); }

}  // namespace ZarnGamePlay
