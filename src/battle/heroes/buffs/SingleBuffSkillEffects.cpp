// The rows that act on the carrier's skills, on the layers of the buffs it
// holds and on other buffs: cool-downs and cast counts, the skill swap, skill
// and skill-effect parameters, dispels, layer cuts, devour and extend by tag,
// and the removal and start of skill effects.
#include "battle/heroes/buffs/SingleBuff.h"

#include "battle/heroes/Hero.h"
#include "battle/heroes/buffs/BuffBattleServices.h"
#include "battle/heroes/buffs/BuffCarrier.h"
#include "battle/heroes/buffs/BuffManager.h"
#include "battle/heroes/buffs/EffectRowValues.h"
#include "battle/heroes/buffs/BuffSkill.h"
#include "platform/engine/Log.h"
#include "records/StaticConfigManager.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

#include <cmath>
#include <exception>
#include <optional>

namespace ZarnGamePlay {
namespace {

using ZarnNotification::ArgKeys;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;
using ZarnNotification::ZarnEventArgs;

BuffBattleServices& Services() { return BuffManager::BattleServices(); }

// The battle value of an attribute index through the hero's getter for it;
// nothing for MaxHp, AttackRange and indices out of 1 to 41.
std::optional<float> AttributeOf(const Hero& hero, int index) {
  if (index < 1 || index > 41 || index == static_cast<int>(HeroAttributes::MaxHp) ||
      index == static_cast<int>(HeroAttributes::AttackRange)) {
    return std::nullopt;
  }
  switch (static_cast<HeroAttributes>(index)) {
    case HeroAttributes::AttackDamage: return hero.AttackDamage();
    case HeroAttributes::AbilityPower: return hero.AbilityPower();
    case HeroAttributes::ArmorClass: return hero.ArmorClass();
    case HeroAttributes::SpellResist: return hero.SpellResist();
    case HeroAttributes::HitChancePercent: return hero.HitChance();
    case HeroAttributes::DodgeChancePercent: return hero.DodgeChance();
    case HeroAttributes::CriticalChancePercent: return hero.CriticalChance();
    case HeroAttributes::ResistCriticalChancePercent: return hero.ResistCriticalChance();
    case HeroAttributes::CriticalEffectPercent: return hero.CriticalEffect();
    default: return hero.BattleSum(static_cast<HeroAttributes>(index));
  }
}

// The record of a buff id; none (logged) when it cannot be read.
std::optional<BuffItem> BuffRecord(int id, int askingBuff) {
  try {
    // An exception from the lookup stops here, so a bad id in a row costs only that one offer.
    // Callers treat the empty result as nothing to offer and return.
    return StaticConfigManager::GetInstance().GetBuffItemByItemID(id);
  } catch (const std::exception& error) {
    zarn::engine::Log::Error("buff {} names buff {}, which cannot be read ({}); not offered", askingBuff, id,
                             error.what());
    return std::nullopt;
  }
}

}  // namespace

// --- skills

void SingleBuff::HandleResetSkillCD(const EffectRow& row, int) {
  // Columns from 1 on are skill ids. Both lists are searched for each id, and a skill found in
  // both is set to ready in both; ids that match nothing are passed over.
  if (!_actor) return;
  for (const auto list : {BuffCarrier::SkillList::HeroSkills, BuffCarrier::SkillList::HeroExtraSkills}) {
    const auto skills = _actor->SkillsOf(list);
    for (std::size_t i = 1; i < row.size(); ++i) {
      const int id = RowInt(row, i);
      for (const auto& skill : skills) {
        if (skill && skill->ItemID() == id) skill->SetSkillToReady();
      }
    }
  }
}

void SingleBuff::HandleChangeSkillCD(const EffectRow& row, int) {
  if (!_actor) return;
  // Column 2 is the value at skill level 1 and column 3 the step for each further level: with -2
  // and -0.5 at level 3 the change is -0.5 * 2 - 2 = -3.
  const float value = static_cast<float>(RowValue(row, 3) * (SkillLevel() - 1) + RowValue(row, 2));
  const int valueType = RowInt(row, 1);
  const auto table = _actor->SkillsOf(BuffCarrier::SkillList::SkillTable);
  const auto change = [&](const std::shared_ptr<BuffSkill>& skill) {
    // Skills that are ready have no cool-down left to change, so they are skipped here for both
    // forms of the row.
    if (skill && !skill->IsReady()) skill->ChangeSkillLeftCD(valueType, value);
  };
  // Skill ids start at column 4, so a row of fewer than five columns names none and applies to the
  // whole skill table.
  if (row.size() < 5) {
    for (const auto& skill : table) change(skill);
    return;
  }
  for (std::size_t i = 4; i < row.size(); ++i) {
    const int id = RowInt(row, i);
    for (const auto& skill : table) {
      if (skill && skill->ItemID() == id) change(skill);
    }
  }
}

void SingleBuff::HandleChangeSkillCDByType(const EffectRow& row, int) {
  if (!_actor) return;
  // Same level formula as HandleChangeSkillCD, but the step sits in column 4 because column 3
  // holds the release type that selects the skills.
  const float value = static_cast<float>(RowValue(row, 4) * (SkillLevel() - 1) + RowValue(row, 2));
  const int releaseType = RowInt(row, 3);
  for (const auto& skill : _actor->SkillsOf(BuffCarrier::SkillList::SkillTable)) {
    if (skill && !skill->IsReady() && skill->ReleaseType() == releaseType) skill->ChangeSkillLeftCD(RowInt(row, 1), value);
  }
}

void SingleBuff::HandleSkillCastCount(const EffectRow& row, int) {
  if (!_actor) return;
  const int id = RowInt(row, 1);
  for (const auto& skill : _actor->SkillsOf(BuffCarrier::SkillList::HeroSkills)) {
    if (skill && skill->ItemID() == id) skill->SetCastCount(RowInt(row, 2));
  }
}

void SingleBuff::HandleChangeSkill(const EffectRow& row, bool isAdd) {
  if (!_actor) return;
  // Column 4 is optional. Only a 1 there hands on this buff's skill level; a shorter row or
  // another value passes -1 instead.
  const int level = row.size() >= 5 && RowInt(row, 4) == 1 ? SkillLevel() : -1;
  const bool keepCd = RowInt(row, 3) == 1;
  if (isAdd) {
    _actor->ChangeActorSkill(RowInt(row, 1), RowInt(row, 2), keepCd, level, false);
  } else {
    // The undo calls the same swap with the two ids exchanged, so column 1 and column 2 must name
    // the skills in the order of the application. The last argument tells the actor which
    // direction it is.
    _actor->ChangeActorSkill(RowInt(row, 2), RowInt(row, 1), keepCd, level, true);
  }
}

void SingleBuff::HandleChangeSkillParam(const EffectRow& row, bool isAdd) {
  if (!_actor) return;
  // The row goes over whole, column 0 included, so column positions stay the same for
  // IntensiveSkill.
  const std::vector<float> single(row.begin(), row.end());
  _actor->IntensiveSkill(single, isAdd, _layerCount);
}

void SingleBuff::HandleExtraSkillEffectParam(const EffectRow& row, bool isAdd) {
  const int key = RowInt(row, 1);
  auto& dic = _buffManager->ExtraSkillEffectParamDic;
  // The entry is copied, changed and written back at the end. A key without an entry starts from a
  // default-built one, and an entry stays in the dictionary after its undo.
  const BuffManager::ExtraSkillEffectParam* found = dic.Find(key);
  BuffManager::ExtraSkillEffectParam param = found ? *found : BuffManager::ExtraSkillEffectParam{};
  // The undo adds the same amount with the opposite sign: 1.5 in column 3 with 2 layers gives +3
  // and later -3. The two cancel only if the layer count is the same in both calls.
  const double amount = (isAdd ? 1.0 : -1.0) * RowValue(row, 3) * _layerCount;
  switch (RowInt(row, 2)) {
    case 2: {
      // Truncation goes toward zero, so both directions round alike: 1.5 gives 1 and -1.5 gives
      // -1, where rounding down would give -2 and leave a remainder.
      const double count = std::trunc(amount);
      // Converting a double outside the range of int is undefined behaviour, so such amounts, and
      // those that are not finite, leave the count as it was.
      if (std::isfinite(count) && std::abs(count) < 2.0e9) param.EffectCount += static_cast<int>(count);
      break;
    }
    case 1: param.EffectDuration += amount; break;
    default: break;
  }
  dic[key] = param;
}

// --- dispels

void SingleBuff::HandleDispelOneBuff(const EffectRow&, int) { _buffManager->DispelBuff(BodTypes::Buff, 1); }
// The second argument is the number to dispel; the rows for all pass 0 where the rows for one pass
// 1.
void SingleBuff::HandleDispelAllBuff(const EffectRow&, int) { _buffManager->DispelBuff(BodTypes::Buff, 0); }
void SingleBuff::HandleDispelOneDeBuff(const EffectRow&, int) { _buffManager->DispelBuff(BodTypes::Debuff, 1); }
void SingleBuff::HandleDispelAllDeBuff(const EffectRow&, int) { _buffManager->DispelBuff(BodTypes::Debuff, 0); }
void SingleBuff::HandleDispelSomeDeBuff(const EffectRow& row, int) { _buffManager->DispelSomeBuffs(row); }

// --- layers of the buffs with an id

namespace {

// The carrier's live buffs of that id, collected before any is changed.
std::vector<std::shared_ptr<SingleBuff>> HeldBuffs(const BuffManager& manager, int buffId) {
  // Holding shared pointers keeps the buffs alive while the callers cut or end them, even if the
  // manager lets go of one on the way.
  std::vector<std::shared_ptr<SingleBuff>> held;
  for (auto& buff : manager.LiveBuffs()) {
    if (buff->GetBuffItem()->ItemID == buffId) held.push_back(std::move(buff));
  }
  return held;
}

// Cuts `layers` from each held buff that keeps at least one, then ends the others.
void CutLayers(const std::vector<std::shared_ptr<SingleBuff>>& held, int layers) {
  // Ending is put off until the cuts are done. With a cut of 2, a buff of 3 layers keeps 1, while
  // one of 2 layers would reach 0 and is ended whole instead of being cut.
  std::vector<std::shared_ptr<SingleBuff>> ending;
  for (const auto& buff : held) {
    if (buff->LayerCount() - layers < 1) {
      ending.push_back(buff);
    } else {
      buff->AddBuffLayer(-layers);
    }
  }
  for (const auto& buff : ending) buff->StopWork();
}

}  // namespace

void SingleBuff::HandleCutDownBuffLayer(const EffectRow& row, int) {
  CutLayers(HeldBuffs(*_buffManager, RowInt(row, 1)), RowInt(row, 2));
}

void SingleBuff::HandleCutDownBuffLayerAndAddBuff(const EffectRow& row, int) {
  // What is held is looked up before the cut, and it alone picks the branch. The call that takes
  // the last layer therefore only ends the buff; a later call that finds none held offers the buff
  // of column 2.
  const auto held = HeldBuffs(*_buffManager, RowInt(row, 1));
  if (!held.empty()) {
    CutLayers(held, 1);
    return;
  }
  if (const auto item = BuffRecord(RowInt(row, 2), _buffItem->ItemID)) {
    _buffManager->HandleBuffEffect(_skillEffectType, *item, _attacker, _skill, _skillTargetsCount, _warHeadPos, 0);
  }
}

void SingleBuff::HandleChangeBuffLayerLayerByAttr(const EffectRow& row, int) {
  const auto hero = _actor ? _actor->GetHero() : nullptr;
  if (!hero) return;
  const auto attribute = AttributeOf(*hero, RowInt(row, 1));
  // An attribute that cannot be read leaves the held buffs untouched, unlike a value too low for
  // one layer, which ends them.
  if (!attribute) return;
  const int buffId = RowInt(row, 2);
  // The price of one layer grows with the skill level: 40 in column 3 and 10 in column 4 at level
  // 3 make 60, so an attribute of 250 gives 4 layers.
  const double perLayer = RowValue(row, 3) + RowValue(row, 4) * (SkillLevel() - 1);
  const auto held = HeldBuffs(*_buffManager, buffId);
  // A divisor of 0 or less gives no layers rather than an infinite or negative count.
  const double layers = perLayer > 0 ? std::floor(static_cast<double>(*attribute) / perLayer) : 0.0;
  if (perLayer <= 0) {
    zarn::engine::Log::Warning("buff {}: layers by attribute with {} per layer; the held buffs {} end",
                               _buffItem->ItemID, perLayer, buffId);
  }
  // Written as a negation so that a NaN, for which every comparison is false, also ends the buffs
  // and never reaches the conversion to int.
  if (!(layers >= 1)) {
    for (const auto& buff : held) buff->StopWork();
    return;
  }
  // The cap is applied before the cast, which keeps the value within int.
  const int target = layers > 1.0e6 ? 1000000 : static_cast<int>(layers);
  if (!held.empty()) {
    for (const auto& buff : held) {
      // AddBuffLayer takes a difference, not a total: a buff at 6 layers with a target of 4 gets
      // -2.
      if (buff->LayerCount() != target) buff->AddBuffLayer(target - buff->LayerCount());
    }
    return;
  }
  const auto item = BuffRecord(buffId, _buffItem->ItemID);
  if (!item) return;
  _buffManager->HandleBuffEffect(_skillEffectType, *item, _attacker, _skill, _skillTargetsCount, _warHeadPos, 0);
  // The remaining layers need the buff's key, which is built from the attacker's id, so without an
  // attacker the work ends with the offer.
  if (target == 1 || !_attacker) return;
  const int key = BuffManager::GenerateBuffKey(_attacker->ActorId(), buffId);
  // The offer may leave no buff under this key, hence the check. The offer itself counts as the
  // first layer, so a target of 4 adds 3 here.
  if (SingleBuff* offered = _buffManager->FindBuffByKey(key)) offered->AddBuffLayer(target - 1);
}

// --- other buffs by tag, skill effects

void SingleBuff::HandleDevour(const EffectRow& row, int) {
  if (!_actor) return;
  // The devouring is left to the listeners of the event, which get the carrier's id and the type
  // from column 1. The arguments live on this stack frame, so a listener must not keep their
  // address.
  ZarnEventArgs e;
  e.Data().Add(ArgKeys::actorId, _actor->ActorId());
  e.Data().Add(ArgKeys::buffType, RowInt(row, 1));
  NotificationCenter::GetInstance().PostNotification(Events::DEVOUR_EFFET, nullptr, &e);
}

void SingleBuff::HandleExtendBuffTime(const EffectRow& row) {
  if (!_actor) return;
  ZarnEventArgs e;
  e.Data().Add(ArgKeys::actorId, _actor->ActorId());
  e.Data().Add(ArgKeys::time, static_cast<float>(RowValue(row, 1)));
  e.Data().Add(ArgKeys::extendType, RowInt(row, 2));
  NotificationCenter::GetInstance().PostNotification(Events::EXTEND_BUFF_TIME, nullptr, &e);
}

void SingleBuff::HandleRemoveSkillEffect(const EffectRow& row, int) {
  // Outside a client battle this row does nothing and no event is posted.
  if (!_actor || !Services().IsClientBattle()) return;
  ZarnEventArgs e;
  e.Data().Add(ArgKeys::actorId, _actor->ActorId());
  e.Data().Add(ArgKeys::effectId, RowInt(row, 1));
  e.Data().Add(ArgKeys::isNeedEffect, row.size() > 2 && RowInt(row, 2) == 1);
  NotificationCenter::GetInstance().PostNotification(Events::REMOVE_SKILL_EFFECT, nullptr, &e);
}

void SingleBuff::HandleTriggerNewEffect(const EffectRow& row) {
  // The attacker casts unless an optional column 2 is non-zero, which makes the carrier cast. The
  // effect is aimed at the carrier in both cases, and without a caster nothing starts.
  BuffCarrier* caster = row.size() > 2 && RowInt(row, 2) != 0 ? _actor : _attacker;
  if (caster) caster->HandleEffectItems({RowInt(row, 1)}, _actor, _skill, _warHeadPos);
}

void SingleBuff::HandleTriggerNewEffectByType(const EffectRow& row) {
  // The carrier must hold a buff of the type in column 1. The effect id then sits in column 2,
  // which moves the optional caster switch to column 3.
  if (!_buffManager->CheckHaveBuffType(RowInt(row, 1))) return;
  BuffCarrier* caster = row.size() > 3 && RowInt(row, 3) != 0 ? _actor : _attacker;
  if (caster) caster->HandleEffectItems({RowInt(row, 2)}, _actor, _skill, _warHeadPos);
}

}  // namespace ZarnGamePlay
