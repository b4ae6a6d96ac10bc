/*
 * Decides whether a buff offered to one actor takes hold, keeps the live ones by giver and buff
 * id, and ends them. An offer enters through HandleBuffEffect, passes the chance and immunity
 * checks in a fixed order, and then either changes the layers of a live buff or starts a new one.
 * Triggers, interrupts and damage links do not call buffs directly: they are posted on the event
 * bus, and BuffEventIndex delivers them. Almost any call into a buff can start or end others, so
 * loops here work on copied keys, look each one up again and hold a shared pointer during the
 * call.
 */
#include "battle/heroes/buffs/BuffManager.h"

#include "battle/heroes/Hero.h"
#include "battle/heroes/buffs/BuffBattleServices.h"
#include "battle/heroes/buffs/BuffEventIndex.h"
#include "battle/heroes/buffs/BuffCarrier.h"
#include "battle/heroes/buffs/BuffSkill.h"
#include "battle/heroes/buffs/SingleBuff.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "records/StaticConfigManager.h"
#include "records/buffs/BuffItem.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>

namespace ZarnGamePlay {
namespace {

using ZarnNotification::ArgKeys;
using ZarnNotification::EventHandler;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;
using ZarnNotification::ZarnEventArgs;

// One slot for the whole process, filled with a default at first use. SetBattleServices replaces
// null with a fresh default, so the slot can be dereferenced without a check.
std::shared_ptr<BuffBattleServices>& ServicesSlot() {
  static std::shared_ptr<BuffBattleServices> services = std::make_shared<BuffBattleServices>();
  return services;
}

}  // namespace

int HashBuffKeyText(std::string_view text) noexcept {
  std::uint32_t hash = 2166136261u;
  // The cast to unsigned char makes the result independent of whether char is signed on the
  // platform, and unsigned multiplication wraps by definition. The returned int may be negative.
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return static_cast<int>(hash);
}

void BuffManager::SetBattleServices(std::shared_ptr<BuffBattleServices> services) {
  ServicesSlot() = services ? std::move(services) : std::make_shared<BuffBattleServices>();
}

// The reference lasts only as long as the services object does; do not keep it across a call of
// SetBattleServices.
BuffBattleServices& BuffManager::BattleServices() { return *ServicesSlot(); }

// Does not subscribe to the bus: shared_from_this cannot be used before a shared pointer owns the
// object, so OnActivated does that later.
BuffManager::BuffManager(BuffCarrier* actor) : _actor(actor) {
  // Room for the buffs a unit usually carries, and the index of buff events
  // (made once), taken before its fight rather than at its first buff.
  AllBuffs.Reserve(kBuffRoom);
  _keySnapshot.reserve(kBuffRoom);
  static_cast<void>(BuffEventIndex::Instance());
  ResetData();
}

BuffManager::~BuffManager() {
  if (_listening) OnDeactivated();
  // Running buffs hold this manager; they end with it.
  for (const BuffKeyPair& key : AllBuffs.Keys()) {
    // Looked up again because stopping one buff may have ended this one; the copy keeps the buff
    // alive if its entry is erased while it stops.
    if (auto* live = AllBuffs.Find(key)) {
      const auto buff = *live;
      buff->StopWork();
    }
  }
}

// The manager must already be owned by a shared pointer, or shared_from_this throws. The handlers
// are stored because OnDeactivated hands the same ones back to the bus, and the flag makes
// repeated calls harmless.
void BuffManager::OnActivated() {
  if (_listening) return;
  const auto self = shared_from_this();
  _handlers = {EventHandler::Bind<&BuffManager::OnActorIsDead>(self), EventHandler::Bind<&BuffManager::OnActorIsBirth>(self),
               EventHandler::Bind<&BuffManager::OnClearActorDebuff>(self)};
  auto& bus = NotificationCenter::GetInstance();
  bus.AddEventHandler(Events::ACTOR_IS_DEAD, _handlers[0]);
  bus.AddEventHandler(Events::ACTOR_IS_BIRTH, _handlers[1]);
  bus.AddEventHandler(Events::CLEAR_ACTOR_DEBUFF, _handlers[2]);
  _listening = true;
}

void BuffManager::OnDeactivated() {
  if (!_listening) return;
  auto& bus = NotificationCenter::GetInstance();
  bus.RemoveEventHandler(Events::ACTOR_IS_DEAD, _handlers[0]);
  bus.RemoveEventHandler(Events::ACTOR_IS_BIRTH, _handlers[1]);
  bus.RemoveEventHandler(Events::CLEAR_ACTOR_DEBUFF, _handlers[2]);
  _listening = false;
}

// --- admission

int BuffManager::GenerateBuffKey(int actorId, int buffId) {
  // An int takes at most 11 characters, so both numbers and the separator need at most 23 and the
  // conversions cannot run out of room. The separator keeps pairs apart: giver 12 with buff 345
  // gives "12_345", giver 123 with buff 45 gives "123_45".
  char text[32];
  char* end = std::to_chars(text, text + 12, actorId).ptr;
  *end++ = '_';
  end = std::to_chars(end, text + sizeof text, buffId).ptr;
  return HashBuffKeyText(std::string_view(text, static_cast<std::size_t>(end - text)));
}

// Stops debuffs only; other buffs still reach an invincible actor. A refusal also shows the
// immunity hint, so this is not a silent query.
bool BuffManager::IsInvincibleEffective(int bod) {
  if (bod != static_cast<int>(BodTypes::Debuff) || Invincible_Counter < 1) return false;
  if (_actor) _actor->ShowImmuneBuffFloating(-1);
  return true;
}

// Example: Chance {0.5, 0.1, 1, 1} at level 3, with a giver's hit chance of 0.2 and a resistance
// of 0.3, gives 0.5 + 0.1 * 2 + 0.2 - 0.3 = 0.6, so a draw up to 0.6 admits the buff.
bool BuffManager::IsBuffActiveByChance(const BuffItem& buffItem, int level, BuffCarrier* attacker) {
  // Exactly one number is taken per call, before the row is checked, so a short row does not shift
  // the later draws of the simulation.
  const float r = zarn::engine::Random::Simulation().Value();  // drawn on every offer
  const auto& chance = buffItem->Chance;
  if (chance.size() < 4) {
    zarn::engine::Log::Error("buff {}: Chance holds {} numbers instead of 4; the buff is refused", buffItem->ItemID,
                             chance.size());
    return false;
  }
  // Level 1 gives the base chance alone; each further level adds the second number once.
  float c = chance[0] + chance[1] * static_cast<float>(level - 1);
  if (static_cast<int>(chance[2]) == 1 && attacker) {
    if (const auto hero = attacker->GetHero()) c += hero->BuffHitChance();
  }
  if (static_cast<int>(chance[3]) == 1 && _actor) {
    if (const auto hero = _actor->GetHero()) c -= hero->BuffResistChance();
  }
  // Without the first test, a draw of exactly 0 would pass a chance of 0.
  return c > 0 && r <= c;
}

bool BuffManager::IsBuffImmunedById(const BuffItem& buffItem) {
  if (CanImmuneBuffIds.empty() || !CanImmuneBuffIds.Contains(buffItem->ItemID)) return false;
  if (_actor) _actor->ShowImmuneBuffFloating(-1);
  return true;
}

// Three refusals, from broad to narrow: everything (without a hint), this buff id, then the effect
// codes. The last applies only to buffs that act at once; a lasting buff is not refused for its
// codes here.
bool BuffManager::IsBuffImmuned(const BuffItem& buffItem) {
  if (Immune_All_Buff_Counter >= 1) return true;
  if (IsBuffImmunedById(buffItem)) return true;
  if (CanImmuneBuffs.empty()) return false;
  const bool actsAtOnce = (buffItem->EffectTimer == 1 && buffItem->EffectCount == 1) || buffItem->BuffDuration == 0;
  if (!actsAtOnce || buffItem->Effects.empty()) return false;
  // Every row must have an immune code. With codes 7 and 9 and immunity to 7 only, the hint for 7
  // appears and the buff is still let through.
  for (const EffectRow& row : buffItem->Effects) {
    const int code = EffectCodeOf(row);
    if (!CanImmuneBuffs.Contains(code)) return false;  // hints shown so far stay
    if (_actor) _actor->ShowImmuneBuffFloating(code);
  }
  return true;
}

// A skill whose target can be chosen counts as initiative, any other as passive; each kind has its
// own counter, and a counter of 1 or more refuses that kind.
bool BuffManager::IsBuffImmunedBySkill(const BuffSkill& skill) {
  const bool initiative = skill.CanChooseTarget();
  if ((Filter_Passivity_Skill_Counter >= 1 && !initiative) || (Filter_Initiative_Skill_Counter >= 1 && initiative)) {
    if (_actor) _actor->ShowImmuneBuffFloating(-1);
    return true;
  }
  return false;
}

// With MaxLayers 0, a second offer from the same giver is refused while the first buff lives. The
// same buff from another giver has its own pair and is not affected.
bool BuffManager::IsBuffActiveByLayer(const BuffKeyPair& key, const BuffItem& buffItem) const {
  return !(AllBuffs.Contains(key) && buffItem->MaxLayers == 0);
}

// An effect of type None matches neither test and is never immune. HandleBuffEffect does not
// consult this.
bool BuffManager::IsSkillEffectImmuned(SkillEffectTypes skillEffectType) const {
  return (skillEffectType == SkillEffectTypes::Physical && ImmunePhysical_Counter >= 1) ||
         (skillEffectType == SkillEffectTypes::Spell && ImmuneSpell_Counter >= 1);
}

void BuffManager::HandleBuffEffect(SkillEffectTypes skillEffectType, const BuffItem& buffItem, BuffCarrier* attacker,
                                   std::shared_ptr<BuffSkill> currentSkill, int targetsCount,
                                   zarn::engine::Vector3 warHeadPos, int attackCount) {
  if (!attacker || !currentSkill) {
    zarn::engine::Log::Error("buff {} offered without {}; refused", buffItem->ItemID, attacker ? "a skill" : "a giver");
    return;
  }
  // The order of the checks matters: an invincible refusal takes no random number, while the
  // immunity checks come after the draw. Moving them would change the random sequence of the
  // battle and which hints appear.
  if (IsInvincibleEffective(buffItem->Bod)) return;
  if (!IsBuffActiveByChance(buffItem, currentSkill->Level(), attacker)) return;
  if (IsBuffImmuned(buffItem)) return;
  if (IsBuffImmunedBySkill(*currentSkill)) return;
  const BuffKeyPair pair{attacker->ActorId(), buffItem->ItemID};
  const int key = GenerateBuffKey(pair.attackerId, pair.buffId);
  if (!IsBuffActiveByLayer(pair, buffItem)) return;
  // The layer change may end this buff, so a shared copy is held during the call.
  if (auto* live = AllBuffs.Find(pair)) {
    const auto buff = *live;
    buff->ChangeLayerCount(skillEffectType, std::move(currentSkill), targetsCount, warHeadPos, attackCount, 1, true);
    return;
  }
  // The exact pair is not live at this point, so a match on the int is a different buff with the
  // same hash. It is only logged: the pair keeps the two apart in the table, but events sent by
  // key reach both.
  if (const SingleBuff* other = FindBuffByKey(key)) {
    zarn::engine::Log::Error("buff key {} of giver {} and buff {} equals that of giver {} and buff {}", key,
                             pair.attackerId, pair.buffId, other->KeyPair().attackerId, other->KeyPair().buffId);
  }
  auto buff = BattleServices().GetSingleBuff();
  buff->SetBuffManager(this);
  buff->SetBuffItem(buffItem);
  buff->SetBuffKey(pair, key);
  buff->SetActor(_actor);
  buff->SetAttacker(attacker);
  // Entered in the table before it starts, so that effects run by StartWork can find the buff, and
  // one that ends at once can be removed. The setters come first because the work relies on them.
  AllBuffs.Add(pair, buff);
  buff->StartWork(skillEffectType, std::move(currentSkill), targetsCount, warHeadPos, attackCount);
}

// --- live buffs

SingleBuff* BuffManager::FindBuff(const BuffKeyPair& key) const {
  // The pointer is not an owner; take a shared pointer before any call that may end the buff.
  const auto* live = AllBuffs.Find(key);
  return live ? live->get() : nullptr;
}

// Shared copies, so a caller may end or start buffs while it walks the result.
std::vector<std::shared_ptr<SingleBuff>> BuffManager::LiveBuffs() const {
  std::vector<std::shared_ptr<SingleBuff>> out;
  out.reserve(AllBuffs.size());
  for (const auto& [pair, buff] : AllBuffs) out.push_back(buff);
  return out;
}

SingleBuff* BuffManager::FindBuffByKey(int buffKey) const {
  // A linear search, since the table is keyed by pair. If two live buffs share the int, the first
  // in table order is returned.
  for (const auto& [pair, buff] : AllBuffs) {
    if (buff->BuffKey() == buffKey) return buff.get();
  }
  return nullptr;
}

// Compares with the item's EffectType tags, not with the codes of its effect rows.
bool BuffManager::CheckHaveBuffType(int buffType) const {
  for (const auto& [pair, buff] : AllBuffs) {
    const auto& tags = buff->GetBuffItem()->EffectType;
    if (std::find(tags.begin(), tags.end(), buffType) != tags.end()) return true;
  }
  return false;
}

void BuffManager::RemoveBuff(const BuffKeyPair& key) { AllBuffs.Remove(key); }

// --- events and triggers

void BuffManager::CheckBuffByTriggerCondition(int con) {
  // The event carries this actor's id, so only buffs registered under that id are called. They run
  // inside this call and may change the live buffs before it returns.
  if (!_actor) return;
  ZarnEventArgs e;
  e.Data().Add(ArgKeys::actorId, _actor->ActorId());
  e.Data().Add(ArgKeys::triggerCondition, std::any(con));
  NotificationCenter::GetInstance().PostNotification(Events::BUFF_TRIGGERED_BY_CONDITION, nullptr, &e);
}

void BuffManager::InterruptBuffsByType(InterruptBuffType type, const EffectRows* effects, int casterId, int buffKey) {
  if (!_actor) return;
  ZarnEventArgs e;
  auto& data = e.Data();
  data.Add(ArgKeys::actorId, _actor->ActorId());
  if (effects) {
    data.Add(ArgKeys::effects, *effects);
  } else {
    // The entry is present but empty, so a listener can tell "no rows given" from a list of rows.
    data.Add(ArgKeys::effects.name, std::any());
  }
  data.Add(ArgKeys::casterId, casterId);
  data.Add(ArgKeys::interruptType, std::any(type));
  data.Add(ArgKeys::buffKey, buffKey);
  NotificationCenter::GetInstance().PostNotification(Events::BUFF_INTERRUPT_BY_TYPE, nullptr, &e);
}

void BuffManager::ChangeHeroCKL(float value) {
  const auto hero = _actor ? _actor->GetHero() : nullptr;
  if (!hero) return;
  // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
  // With 90 stored, a change of +30 and a maximum of 100, the result is 100. The trigger follows
  // even when the value did not move.
  hero->CKLValue = std::clamp(hero->CKLValue + value, 0.0f, std::max(0.0f, BattleServices().MaxCKLValue()));
  CheckBuffByTriggerCondition(SkillTriggerCondition::Trigger_By_CKL_Change);
}

void BuffManager::SetBattleAttributes(int index, float attrValue) {
  const auto hero = _actor ? _actor->GetHero() : nullptr;
  if (!hero) return;
  hero->SetBattleAttributes(index, attrValue);
  // Attribute conditions are numbered from 1000: a change of attribute 5 triggers condition 1005.
  CheckBuffByTriggerCondition(1000 + index);
}

// Only raises a flag, so several births and deaths before the next check cause one pair of
// triggers. Traps (kind 3) and the actor itself do not count.
void BuffManager::AttributeChangeByHeroDieOrBirth(BuffCarrier* actor, bool isDie) {
  if (actor && actor->ActorTypeCode() != 3 && actor != _actor) _isNeedCheckBuffTriggerByHeroNum = true;
}

void BuffManager::CheckAttributeChangeByHeroDieOrBirth() {
  if (!_isNeedCheckBuffTriggerByHeroNum) return;
  // Cleared before the triggers are posted, so that a death they cause raises it again for the
  // next check instead of being lost.
  _isNeedCheckBuffTriggerByHeroNum = false;
  CheckBuffByTriggerCondition(SkillTriggerCondition::Trigger_By_EnemysNum);
  CheckBuffByTriggerCondition(SkillTriggerCondition::Trigger_By_TeamMemberNum);
}

void BuffManager::StartCheckPointBattle() {
  // Posts both counts without regard to the flag, so conditions on the number of actors are
  // evaluated once at the start.
  CheckBuffByTriggerCondition(SkillTriggerCondition::Trigger_By_TeamMemberNum);
  CheckBuffByTriggerCondition(SkillTriggerCondition::Trigger_By_EnemysNum);
}

// --- damage links and reactive buffs

void BuffManager::AddImplicationDamageLinkBuffData(int key, const EffectRow& effects) {
  // A key holds one row; adding it again replaces the row.
  ImplicationLinkBuffsDic[key] = effects;
}

void BuffManager::AddReboundBuffKey(int key) {
  // A key is listed once, so OfferListedBuffs offers its buffs only once per hit. The extra attack
  // keys below follow the same rule.
  if (std::find(_reboundBuffKeys.begin(), _reboundBuffKeys.end(), key) == _reboundBuffKeys.end()) {
    _reboundBuffKeys.push_back(key);
  }
}

void BuffManager::RemoveReboundBuffKey(int key) { std::erase(_reboundBuffKeys, key); }

void BuffManager::AddAttackBuffKey(int key) {
  if (std::find(_extraAttackBuffKeys.begin(), _extraAttackBuffKeys.end(), key) == _extraAttackBuffKeys.end()) {
    _extraAttackBuffKeys.push_back(key);
  }
}

void BuffManager::RemoveAttackBuffKey(int key) { std::erase(_extraAttackBuffKeys, key); }

void BuffManager::AddChangeAllDamageAttrEffectCount(int buffKey, int rowIndex, const EffectRow& effects) {
  // Keyed by buff and row index, so one buff can hold several rows and drop them one at a time.
  ChangeAllDamageAttrEffects[{buffKey, rowIndex}] = effects;
}

void BuffManager::RemoveChangeAllDamageAttrEffectCount(int buffKey, int rowIndex) {
  ChangeAllDamageAttrEffects.Remove({buffKey, rowIndex});
}

// An existing share of this buff is removed first and added at the end, so renewing a share makes
// it the newest, and CurrentDamageShare prefers the newest.
void BuffManager::AddDamageShare(int buffKey, float percent) {
  std::erase_if(_damageShares, [buffKey](const auto& share) { return share.first == buffKey; });
  _damageShares.emplace_back(buffKey, percent);
  MirrorDamageShare();
}

void BuffManager::RemoveDamageShare(int buffKey) {
  std::erase_if(_damageShares, [buffKey](const auto& share) { return share.first == buffKey; });
  MirrorDamageShare();
}

std::optional<BuffManager::DamageShareInForce> BuffManager::CurrentDamageShare() const {
  // Walks from newest to oldest. With shares of 0.3 from A and then 0.5 from B, B's applies; once
  // B's protector is dead or its buff is gone, A's takes over without any change to the list.
  for (auto share = _damageShares.rbegin(); share != _damageShares.rend(); ++share) {
    if (share->second <= 0) continue;
    const SingleBuff* buff = FindBuffByKey(share->first);
    BuffCarrier* protector = buff ? buff->Attacker() : nullptr;
    if (protector && !protector->IsDead()) return DamageShareInForce{share->second, protector};
  }
  return std::nullopt;
}

// Writes a snapshot into the hero, with 0 for both fields when no share applies.
// CurrentDamageShare, by contrast, checks at each call whether the protector lives.
void BuffManager::MirrorDamageShare() const {
  const auto hero = _actor ? _actor->GetHero() : nullptr;
  if (!hero) return;
  const auto share = CurrentDamageShare();
  hero->DamageShare.PercentValue = share ? share->percent : 0;
  hero->DamageShare.Attacker = share ? share->protector->ActorId() : 0;
}

void BuffManager::TargetGetDamageToChangeAttr(BuffCarrier* targetActor, SingleBuff& singleBuff) {
  const BuffBattleServices& services = BattleServices();
  for (const StoredRowKey& stored : ChangeAllDamageAttrEffects.Keys()) {  // a condition check may add rows
    const EffectRow* found = ChangeAllDamageAttrEffects.Find(stored);
    if (!found) continue;
    // A copy, because the calls below may change the table that holds the row.
    const EffectRow row = *found;
    const std::size_t length = row.size();
    // The conditions start at index 4 and the last number is the level, so a row needs at least
    // six numbers to hold one condition.
    if (length <= 5) continue;
    const int level = static_cast<int>(std::trunc(row[length - 1]));
    // The change is applied once for each condition that is ready, not once for the row. In a row
    // of seven numbers, indices 4 and 5 are conditions; if both are ready, the attribute is
    // changed twice.
    for (std::size_t i = 4; i + 1 < length; ++i) {
      if (!services.IsBuffEffectReady(static_cast<int>(std::trunc(row[i])), _actor, targetActor)) continue;
      singleBuff.ChangeFormulaAttr(static_cast<int>(std::trunc(row[1])), row[2], row[3], level, 1);
    }
  }
}

// Applies the rows whose second number equals the buff type. It walks the stored table directly,
// so ChangeFormulaAttr must not add or remove entries of that table.
void BuffManager::CheckChangeFormulaAttr(int buffType, SingleBuff& singleBuff) {
  for (const auto& [key, rows] : ChangeFormulaAttrByBuffType) {
    for (const EffectRow& row : rows) {
      if (row.size() < 7 || static_cast<int>(std::trunc(row[1])) != buffType) continue;
      singleBuff.ChangeFormulaAttr(static_cast<int>(std::trunc(row[2])), row[3], row[4],
                                   static_cast<int>(std::trunc(row[5])), static_cast<int>(std::trunc(row[6])));
    }
  }
}

// Finds the rows with this code in each listed buff and offers the receiver the buffs whose ids
// follow the code. This actor is the giver, and the skill and effect type are those of the listing
// buff.
void BuffManager::OfferListedBuffs(const std::vector<int>& keys, int code, BuffCarrier* receiver) {
  BuffManager* target = receiver ? receiver->GetBuffManager() : nullptr;
  if (!target || !_actor) return;
  const std::vector<int> snapshot = keys;  // offers may end or start buffs here
  for (const int key : snapshot) {
    SingleBuff* live = FindBuffByKey(key);
    if (!live) continue;
    const auto buff = live->shared_from_this();  // an offer may end it
    const BuffItem item = buff->GetBuffItem();
    for (const EffectRow& row : item->Effects) {
      if (EffectCodeOf(row) != code || row.size() < 2) continue;
      for (std::size_t i = 1; i < row.size(); ++i) {
        const int id = static_cast<int>(std::trunc(row[i]));
        BuffItem listed;
        try {
          // An id that cannot be read is logged and skipped, so the rest of the row is still
          // offered.
          listed = StaticConfigManager::GetInstance().GetBuffItemByItemID(id);
        } catch (const std::exception& error) {
          zarn::engine::Log::Error("buff {} lists buff {}, which cannot be read ({}); not offered", item->ItemID, id,
                                   error.what());
          continue;
        }
        // Goes through the receiver's normal admission, so a reactive buff can still fail its
        // chance or meet an immunity.
        target->HandleBuffEffect(buff->SkillEffectType(), listed, _actor, buff->Skill(), 1, {}, 0);
      }
    }
  }
}

// Example: a live rebound buff with a row of code 528 followed by 11 and 12 offers buffs 11 and 12
// to the attacker.
void BuffManager::GetDamageReboundBuffToAttacker(BuffCarrier* attacker) { OfferListedBuffs(_reboundBuffKeys, 528, attacker); }

void BuffManager::SendExtraAttackBuffToTarget(BuffCarrier* target) { OfferListedBuffs(_extraAttackBuffKeys, 529, target); }

// Link events are delivered by buff key, so buffs with this key on other actors hear them too; the
// actor id tells them who took the damage.
void BuffManager::PostLinkEffect(int buffKey, float damage) {
  if (!_actor) return;
  ZarnEventArgs e;
  e.Data().Add(ArgKeys::actorId, _actor->ActorId());
  e.Data().Add(ArgKeys::buffKey, buffKey);
  e.Data().Add(ArgKeys::damage, damage);
  NotificationCenter::GetInstance().PostNotification(Events::ON_LINK_BUFF_EFFECT, nullptr, &e);
}

void BuffManager::NotifyAverageDamageLinkedActorsGetDamage(float& damage) {
  if (_averageLinkBuffKey == -1) return;
  const int linked = BattleServices().GetAverageDamageLinkActorsCountByBuffKey(_averageLinkBuffKey);
  // Also guards the division below against zero.
  if (linked <= 0) return;
  // The caller's damage itself is reduced: 90 over 3 linked actors leaves 30 here, and 30 is what
  // the others are told.
  damage /= static_cast<float>(linked);
  PostLinkEffect(_averageLinkBuffKey, damage);
}

void BuffManager::NotifyImplicationLinkedActorsGetDamage(float damage) {
  // A linked carrier's reaction may register or drop links meanwhile.
  const auto keys = ImplicationLinkBuffsDic.Keys();
  for (const int key : keys) {
    const EffectRow* found = ImplicationLinkBuffsDic.Find(key);
    if (!found || found->size() < 2) continue;
    // Copied because a reaction to the post may replace or remove the stored row.
    const EffectRow row = *found;
    // A row without a third number passes on damage only. Direction 1 forwards hits and 2 forwards
    // heals, so a ratio of 0.3 and direction 1 turn a hit of 200 into 60 for the linked actors,
    // while a heal of 100 is not passed on.
    const int direction = row.size() < 3 ? 1 : static_cast<int>(std::trunc(row[2]));
    const bool passes = (direction == 1 && damage > 0) || (direction == 2 && damage < 0);
    if (passes) PostLinkEffect(key, static_cast<float>(row[1]) * damage);
  }
}

// Does nothing without a row of at least three numbers. Otherwise one random living enemy that
// carries a buff with the row's tag takes the amount with its sign reversed, so a heal here hurts
// and a hit here heals.
void BuffManager::StrikeTaggedEnemy(const std::optional<EffectRow>& row, float damage) {
  if (!row || row->size() < 3 || !_actor) return;
  const int tag = static_cast<int>(std::trunc((*row)[1]));
  const double ratio = (*row)[2];
  std::vector<BuffCarrier*> candidates = _actor->LivingEnemies();
  // Walks backwards so that erasing an entry does not shift those still to be checked.
  for (std::size_t i = candidates.size(); i-- > 0;) {
    BuffManager* manager = candidates[i] ? candidates[i]->GetBuffManager() : nullptr;
    if (!manager || !manager->CheckHaveBuffType(tag)) candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(i));
  }
  if (candidates.empty()) return;
  const int pick = zarn::engine::Random::Simulation().Range(0, static_cast<int>(candidates.size()));
  // At a ratio of 0.5, a heal of 101 arrives as -101 and becomes 51 damage; a hit of 101 becomes
  // -50, a heal of 50, because rounding goes upward in both cases.
  float amount = static_cast<float>(std::ceil(-(ratio * damage)));
  candidates[static_cast<std::size_t>(pick)]->GetDamage(amount, _actor, 0, 0);
}

void BuffManager::AttackEnemyAtBeCured(float damage) { StrikeTaggedEnemy(AttackEnemyBeCured, damage); }

void BuffManager::CureEnemyAtBeAttacked(float damage) { StrikeTaggedEnemy(CureEnemyBeAttacked, damage); }

// --- ending buffs

template <class Pick> void BuffManager::StopBuffs(Pick&& ends, int count) {
  // Counts only the buffs that match; a count of 0 means no limit. Buffs started by these stops
  // are not in the snapshot and stay.
  int ended = 0;
  // A snapshot of the keys, in storage taken out of the member while in use
  // so that a stop that ends other buffs gets storage of its own.
  std::vector<BuffKeyPair> keys = std::move(_keySnapshot);
  AllBuffs.KeysInto(keys);
  for (const BuffKeyPair& key : keys) {
    auto* live = AllBuffs.Find(key);
    if (!live) continue;  // ended meanwhile
    const auto buff = *live;
    if (!ends(*buff)) continue;
    buff->StopWork();
    if (count > 0 && ++ended >= count) break;
  }
  keys.clear();
  _keySnapshot = std::move(keys);
}

void BuffManager::DispelBuff(BodTypes disPelType, int count) {
  StopBuffs(
      [&](const SingleBuff& buff) {
        // Both must hold: the item allows dispelling, and its kind is the one asked for.
        return buff.GetBuffItem()->CanBeDispel && buff.GetBuffItem()->Bod == static_cast<int>(disPelType);
      },
      count > 0 ? 1 : 0);
}

void BuffManager::DispelSomeBuffs(const EffectRow& effects) {
  // One snapshot for every listed id: a buff that an ending starts is not
  // dispelled by a later id of the row.
  auto snapshot = AllBuffs.Keys();
  // The ids start at index 1. Buffs with a listed id end whoever gave them.
  for (std::size_t i = 1; i < effects.size(); ++i) {
    // Kept as a double, so an id outside the range of int simply matches nothing instead of being
    // converted.
    const double id = std::trunc(effects[i]);
    for (auto key = snapshot.begin(); key != snapshot.end();) {
      auto* live = AllBuffs.Find(*key);
      if (!live || (*live)->KeyPair().buffId != id) {
        ++key;
        continue;
      }
      const auto buff = *live;
      buff->StopWork();
      // The key leaves the snapshot, so an id repeated in the row does not stop the same pair
      // again if it has restarted.
      key = snapshot.erase(key);
    }
  }
}

// Ignores CanBeDispel, so it also ends debuffs that DispelBuff leaves alone. It reads nothing from
// the event, so each listening manager clears its own debuffs.
void BuffManager::OnClearActorDebuff(const std::any*, ZarnEventArgs*) {
  StopBuffs([](const SingleBuff& buff) { return buff.GetBuffItem()->Bod == static_cast<int>(BodTypes::Debuff); }, 0);
}

void BuffManager::ClearAllBuffs() {
  // Ending a buff may start another one on this actor; those end too, for a
  // few rounds, so that no running buff is dropped without being stopped.
  for (int round = 0; round < 8 && !AllBuffs.empty(); ++round) {
    StopBuffs([](const SingleBuff&) { return true; }, 0);
  }
  if (!AllBuffs.empty()) {
    zarn::engine::Log::Error("actor {}: buffs keep starting while all are cleared; {} dropped",
                             _actor ? _actor->ActorId() : 0, AllBuffs.size());
  }
  // Whatever is left after the eight rounds is dropped without StopWork; the bound keeps buffs
  // that restart each other from looping forever.
  AllBuffs.Clear();
}

void BuffManager::OnActorIsDead(const std::any*, ZarnEventArgs* e) {
  BuffBattleServices& services = BattleServices();
  if (services.CurrentBattleType() == 0 || !e || !_actor) return;
  const int* actorId = e->Data().Get(ArgKeys::actorId);
  if (!actorId) return;
  BuffCarrier* dead = services.GetActorByActorId(*actorId);
  if (!dead) return;
  const bool self = dead->ActorId() == _actor->ActorId();
  // The trigger is relative to this actor: Trigger_By_PlayerDead is sent for any other death on
  // its own side, whichever side that is.
  SkillTriggerCondition trigger = SkillTriggerCondition::Trigger_By_EnemyDead;
  if (self) {
    trigger = SkillTriggerCondition::Trigger_By_After_MySelfDead;
  } else if (dead->IsSameSide(*_actor)) {
    trigger = SkillTriggerCondition::Trigger_By_PlayerDead;
  }
  // The triggers come before the clearing below, since buffs that react to their carrier's own
  // death must still be live to hear them.
  CheckBuffByTriggerCondition(trigger);
  // Tells this actor's buffs that the dead actor may have been their giver; each buff judges by
  // the caster id.
  InterruptBuffsByType(InterruptBuffType::Interrupt_By_Caster_Dead, nullptr, dead->ActorId(), 0);
  if (self) ClearAllBuffs();
  // On its own death the actor passes itself, which the callee ignores, so only the deaths of
  // others lead to a recount.
  AttributeChangeByHeroDieOrBirth(self ? _actor : dead, true);
}

void BuffManager::OnActorIsBirth(const std::any*, ZarnEventArgs* e) {
  const int* actorId = e ? e->Data().Get(ArgKeys::actorId) : nullptr;
  if (!actorId) return;
  // The look-up may yield null for an unknown id; the callee accepts that and raises no flag.
  AttributeChangeByHeroDieOrBirth(BattleServices().GetActorByActorId(*actorId), false);
}

void BuffManager::OnBattleModeQuit() {
  // Buffs are stopped before the registries are emptied, so that a stopping buff still finds its
  // own entries there.
  ClearAllBuffs();
  ResetData();
}

// Empties the registries but stops no buff, so live buffs must have ended first. The constructor
// also calls it to set the starting values.
void BuffManager::ResetData() {
  CanImmuneBuffs.Clear();
  CanImmuneBuffIds.Clear();
  ImplicationLinkBuffsDic.Clear();
  _reboundBuffKeys.clear();
  _extraAttackBuffKeys.clear();
  ExtraSkillEffectParamDic.Clear();
  _averageLinkBuffKey = -1;
  // Stored 124 rows belong to one battle; they would raise the next one's damage.
  ChangeAllDamageAttrEffects.Clear();
  // The hero's copy is rewritten only if there was a share to drop. During construction the list
  // is empty, so the actor is not asked for its hero.
  if (!_damageShares.empty()) {
    _damageShares.clear();
    MirrorDamageShare();
  }
  AttackEnemyBeCured.reset();
  CureEnemyBeAttacked.reset();
}

}  // namespace ZarnGamePlay
