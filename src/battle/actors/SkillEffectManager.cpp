/*
 * Runs the skill effects of one actor: it starts them from a skill's effect lists, steps them
 * every frame, finds who they reach and hands their buffs to the receivers' buff managers. Running
 * effects sit in _effects; finished ones and used actor lists go back to idle pools for reuse. A
 * delivery confirms its targets by side, area and count, then offers the buffs receiver by
 * receiver. Deliveries and notifications can change _effects in the middle of a walk, so the loops
 * copy, move out or search again. Aura skills bypass all this and add directly to the actor's
 * attribute bonuses.
 */
#include "battle/actors/SkillEffectManager.h"

#include "battle/actors/Actor.h"
#include "battle/actors/ActorBuffCarrier.h"
#include "battle/actors/EffectAreaShapes.h"
#include "battle/actors/FindAttackTargetsAI.h"
#include "battle/heroes/buffs/BuffManager.h"
#include "battle/skills/BuffGivingSkill.h"
#include "battle/skills/Skill.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "records/StaticConfigManager.h"
#include "shell/CtrlUtilities.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

#include <algorithm>
#include <array>
#include <span>

namespace ZarnGamePlay {

ZARN_COMPONENT(SkillEffectManager);

using zarn::engine::Log;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;
using ZarnNotification::ArgKeys;
using ZarnNotification::EventHandler;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;

namespace {

// The first target rule of an effect (empty when it has none).
std::span<const int> FirstRule(const SkillEffectItemData& item) {
  // The span points into the record, so it must not outlive the item it was read from.
  if (item.TargetType.empty()) return {};
  return item.TargetType.front();
}

int FirstRuleCode(const SkillEffectItemData& item) {
  const auto rule = FirstRule(item);
  return rule.empty() ? 0 : rule.front();
}

}  // namespace

// An unreadable buff is logged and left out by the callers, so the other buffs of the same effect
// still arrive. The effect id serves the message alone.
std::optional<BuffItem> SkillEffectManager::ReadBuffItem(int buffId, int effectId) {
  try {
    return StaticConfigManager::GetInstance().GetBuffItemByItemID(buffId);
  } catch (const std::exception& error) {
    Log::Error("skill effect {} lists buff {}, which cannot be read ({}); not delivered", effectId, buffId, error.what());
    return std::nullopt;
  }
}

SkillEffectManager::SkillEffectManager() {
  _candidates.reserve(kCandidateCapacity);
  // A unit runs a few effects at a time: their storage is taken when it is
  // built rather than at its first skills in the fight.
  _effects.reserve(kWarmCapacity);
  _idleEffects.reserve(kWarmCapacity);
  _idleLists.reserve(kWarmCapacity);
  _buffItems.reserve(kWarmCapacity);
  for (std::size_t i = 0; i < kWarmEffects; ++i) {
    StoreEffect(std::make_shared<SingleSkillEffect>());
    ActorList list;
    list.reserve(kCandidateCapacity);
    StoreActorList(std::move(list));
  }
}

void SkillEffectManager::OnCreated() {
  // The actor is taken from the same scene object and may be missing, which is why later methods
  // test it before use.
  _actor = GetComponent<Actor>();
  _effects.clear();
}

void SkillEffectManager::OnActivated() {
  NotificationCenter& center = NotificationCenter::GetInstance();
  center.AddEventHandler(Events::BATTLE_MODE_QUIT, EventHandler::Bind<&SkillEffectManager::OnStopAllEffects>(this));
  center.AddEventHandler(Events::CLEAR_ALL_BATTLE_EFFECT, EventHandler::Bind<&SkillEffectManager::OnStopAllEffects>(this));
  center.AddEventHandler(Events::REMOVE_SKILL_EFFECT, EventHandler::Bind<&SkillEffectManager::OnRemoveSkillEffect>(this));
}

// Each removal must name the same event, method and object as its registration in OnActivated. A
// binding left behind would still call this manager after it was switched off.
void SkillEffectManager::OnDeactivated() {
  NotificationCenter& center = NotificationCenter::GetInstance();
  center.RemoveEventHandler(Events::BATTLE_MODE_QUIT, EventHandler::Bind<&SkillEffectManager::OnStopAllEffects>(this));
  center.RemoveEventHandler(Events::CLEAR_ALL_BATTLE_EFFECT, EventHandler::Bind<&SkillEffectManager::OnStopAllEffects>(this));
  center.RemoveEventHandler(Events::REMOVE_SKILL_EFFECT, EventHandler::Bind<&SkillEffectManager::OnRemoveSkillEffect>(this));
}

void SkillEffectManager::OnFrame() {
  if (_effects.empty()) return;
  Step(zarn::engine::Time::DeltaTime());
}

void SkillEffectManager::SendSkillBuff(const std::shared_ptr<Skill>& currentSkill, Actor* lockedTarget, int explosionFlag,
                                       SceneObject* warHeadGo, SkillEffectiveTimeTypes effectType, int attackCount) {
  if (!Actor::Services().Battle->IsClientBattle() || !currentSkill || !lockedTarget) return;
  const Skill::EffectLists* lists = nullptr;
  switch (effectType) {
    case SkillEffectiveTimeTypes::StartPerformingSkill: lists = &currentSkill->StartEffect; break;
    case SkillEffectiveTimeTypes::Warhead_Disappear: lists = &currentSkill->WarheadDisEffect; break;
    case SkillEffectiveTimeTypes::Common: lists = &currentSkill->CommonEffect; break;
    default: Log::Error("skill {}: effect list type {} is not valid", currentSkill->Item->ItemID, static_cast<int>(effectType)); return;
  }
  if (lists->empty()) return;
  // An index outside the lists falls back to the first one: with two lists, 1 picks the second,
  // while 2 and -1 both pick the first.
  const std::size_t index =
      explosionFlag >= 0 && static_cast<std::size_t>(explosionFlag) < lists->size() ? static_cast<std::size_t>(explosionFlag) : 0;
  HandleEffectItems((*lists)[index], lockedTarget, currentSkill, warHeadGo, Vector3::Zero(), attackCount);
}

void SkillEffectManager::HandleEffectItems(const std::vector<int>& effects, Actor* lockedTarget,
                                           const std::shared_ptr<Skill>& currentSkill, SceneObject* warHeadGo,
                                           const Vector3& locatorPosition, int attackCount) {
  // A starting effect may change the skill's lists: walk a copy, on the stack
  // for the usual short list.
  std::array<int, 16> shortCopy{};
  std::vector<int> longCopy;
  // The view points at whichever buffer was filled. Up to 16 ids stay on the stack, 17 go to the
  // vector, and both buffers outlive the loop.
  std::span<const int> ids;
  if (effects.size() <= shortCopy.size()) {
    std::copy(effects.begin(), effects.end(), shortCopy.begin());
    ids = std::span<const int>(shortCopy.data(), effects.size());
  } else {
    longCopy = effects;
    ids = longCopy;
  }
  for (const int id : ids) {
    std::shared_ptr<SingleSkillEffect> effect = TakeEffect();
    // The effect is listed before it starts, so a stop or removal set off by its own start already
    // finds it. The local pointer keeps it alive if that happens.
    _effects.push_back(effect);
    effect->StartWork(_actor, id, lockedTarget, currentSkill, warHeadGo, locatorPosition, attackCount);
  }
}

void SkillEffectManager::Step(float dt) {
  for (std::size_t i = 0; i < _effects.size();) {
    // This copy keeps the effect alive while its own step may take it out of the list.
    const std::shared_ptr<SingleSkillEffect> effect = _effects[i];
    // An effect that has already stopped is not stepped again, but it still goes through the
    // removal below.
    if (!effect->IsStop()) effect->OnFrame(dt);
    // A step may start, end or remove effects (events of its deliveries):
    // find this one again; one removed meanwhile was already given back.
    std::size_t at = i;
    if (at >= _effects.size() || _effects[at] != effect) {
      const auto found = std::find(_effects.begin(), _effects.end(), effect);
      // The index stays where it is, because the slot now holds another effect. If B removes
      // itself from A, B, C at index 1, C moves there and is stepped next.
      if (found == _effects.end()) continue;
      at = static_cast<std::size_t>(found - _effects.begin());
    }
    if (!effect->IsStop()) {
      i = at + 1;
      continue;
    }
    _effects.erase(_effects.begin() + static_cast<std::ptrdiff_t>(at));
    StoreEffect(effect);
    // The erase moved the following effect into this slot, so the index must not advance. Effects
    // started during the pass are appended and still get their first step in it, as the size is
    // read again every round.
    i = at;
  }
}

std::shared_ptr<SingleSkillEffect> SkillEffectManager::TakeEffect() {
  // The pool has no upper limit: when it is empty a new effect is made, and that one joins the
  // pool once it is stored.
  if (_idleEffects.empty()) return std::make_shared<SingleSkillEffect>();
  std::shared_ptr<SingleSkillEffect> effect = std::move(_idleEffects.back());
  _idleEffects.pop_back();
  return effect;
}

void SkillEffectManager::StoreEffect(std::shared_ptr<SingleSkillEffect> effect) { _idleEffects.push_back(std::move(effect)); }

// The list comes back empty with its room kept. The borrower should return it through
// StoreActorList, or that storage is lost to the pool.
ActorList SkillEffectManager::TakeList() {
  if (_idleLists.empty()) {
    ActorList list;
    list.reserve(kCandidateCapacity);
    return list;
  }
  ActorList list = std::move(_idleLists.back());
  _idleLists.pop_back();
  return list;
}

// The list is passed by value, so callers must move it in; a plain copy would put new storage into
// the pool and drop the old.
void SkillEffectManager::StoreActorList(ActorList list) {
  list.clear();
  _idleLists.push_back(std::move(list));
}

void SkillEffectManager::StopAll() {
  // The running effects are moved out first, so whatever their stopping sets off can change
  // _effects without disturbing this walk. The clear then gives the moved-from vector a definite
  // empty state.
  const auto effects = std::move(_effects);
  _effects.clear();
  for (const auto& effect : effects) {
    effect->StopWork();
    effect->ClearParticle();
    StoreEffect(effect);
  }
}

void SkillEffectManager::OnStopAllEffects(const std::any*, ZarnNotification::ZarnEventArgs*) { StopAll(); }

void SkillEffectManager::OnRemoveSkillEffect(const std::any*, ZarnNotification::ZarnEventArgs* e) {
  if (!e || !_actor) return;
  const int* actorId = e->Data().Get(ArgKeys::actorId);
  const int* effectId = e->Data().Get(ArgKeys::effectId);
  // The notification goes to every registered manager, so the actor id decides whether this one is
  // meant.
  if (!actorId || !effectId || *actorId != _actor->ActorId) return;
  const bool* needEffect = e->Data().Get(ArgKeys::isNeedEffect);
  // With the flag set, effects that have not acted yet stay. A missing flag counts as false and
  // removes every effect with the id.
  const bool keepUnacted = needEffect && *needEffect;
  std::vector<std::shared_ptr<SingleSkillEffect>> removed;
  // The matches are collected first and ended after the erase is complete, because ending an
  // effect may change _effects, which must not happen while erase_if walks it.
  std::erase_if(_effects, [&](const std::shared_ptr<SingleSkillEffect>& effect) {
    if (effect->EffectId() != *effectId || (keepUnacted && !effect->IsEffectExcuted())) return false;
    removed.push_back(effect);
    return true;
  });
  for (const auto& effect : removed) {
    effect->DoDestroyJob();
    StoreEffect(effect);
  }
}

// --- areas

ActorList SkillEffectManager::ConfirmAttackTargets(const SingleSkillEffect& effect) {
  ActorList output = TakeList();
  const SkillEffectItemData& item = *effect.EffectItem();
  // Without a range at most one actor can result, the caster or the locked target. Other range
  // types go through the candidate search and the shape filter.
  if (item.RangeType == static_cast<int>(BuffEffectRangeType::None)) {
    FindTargetsInNoneRange(output, FirstRuleCode(item), static_cast<BattleSide>(item.TargetSide), effect.LockedTarget());
  } else {
    ConfirmTargetsByRangeType(output, effect, item.TargetSide, false);
  }
  return output;
}

// The side comes from the caller rather than from the record, and noCountLimit skips the final
// choice by rule and count, leaving everyone inside the area.
ActorList SkillEffectManager::ConfirmRangeTargets(const SingleSkillEffect& effect, int side, bool noCountLimit) {
  ActorList output = TakeList();
  ConfirmTargetsByRangeType(output, effect, side, noCountLimit);
  return output;
}

void SkillEffectManager::FindTargetsInNoneRange(ActorList& output, int code, BattleSide side, Actor* lockedTarget) {
  FindAttackTargetsAI* search = _actor ? _actor->GetFindAttackTargetsAI() : nullptr;
  if (!search) return;
  const bool myself = code == static_cast<int>(FindAttackTargetTypes::Myself);
  Actor* target = myself ? _actor : lockedTarget;
  if (!target || target->IsDead() || !search->CanSelectActor(target, false)) return;
  // The side is relative to the caster's point of view (its own, or the
  // charmer's while charmed): Player its own side, Enemy the other one.
  const bool ownSide = target->Side == search->PointOfView();
  // The rule Myself is exempt from the side test. Otherwise Player rejects a target of the other
  // side and Enemy one of its own; further values restrict nothing.
  if (!myself && ((side == BattleSide::Player && !ownSide) || (side == BattleSide::Enemy && ownSide))) return;
  output.push_back(target);
}

void SkillEffectManager::ConfirmTargetsByRangeType(ActorList& output, const SingleSkillEffect& effect, int side,
                                                   bool noCountLimit) {
  const SkillEffectItemData& item = *effect.EffectItem();
  // Targets that the battle has locked for this effect replace the whole search: neither shape nor
  // count is applied to them.
  if (const ActorList* locked = Actor::Services().Battle->LockedSkillEffectTargets(item.ItemID)) {
    output.assign(locked->begin(), locked->end());
    return;
  }
  FindAttackTargetsAI* search = _actor ? _actor->GetFindAttackTargetsAI() : nullptr;
  if (!search) return;
  const int code = FirstRuleCode(item);
  const BattleSide relative = static_cast<BattleSide>(side);
  const ActorList& found =
      code == static_cast<int>(FindAttackTargetTypes::Precedence_Hatred) ||
              code == static_cast<int>(FindAttackTargetTypes::Precedence_Farthest_Distance)
          ? search->ConfirmPrecedenceCandidates(relative, false, -1, false)
          : search->ConfirmCandidates(relative, false, -1, true, item.ItemID, false);
  // The result belongs to the search, so it is copied before filtering. The member keeps its
  // storage from one search to the next.
  _candidates.assign(found.begin(), found.end());
  FilterByShape(output, _candidates, effect);
  if (noCountLimit || output.empty()) return;
  // The search picks among the actors left in the area by the first rule. TargetCount 3 with 8
  // actors inside asks for 3; a TargetCount of 0 asks for MAX_COUNT, so it sets no limit of its
  // own.
  search->FindSkillEffectTargets(FirstRule(item), output, item.TargetCount == 0 ? FindAttackTargetsAI::MAX_COUNT : item.TargetCount);
}

namespace {

// The origin of an effect's area by RangePoint: 1 the locked target, 2 the
// caster, 3 the projectile or particle; none otherwise or when it is missing.
std::optional<EffectAreaOrigin> OriginOf(const SingleSkillEffect& effect) {
  const zarn::engine::Transform* t = nullptr;
  switch (effect.EffectItem()->RangePoint) {
    case 1:
      if (Actor* locked = effect.LockedTarget()) t = &locked->GetTransform();
      break;
    case 2:
      if (Actor* caster = effect.Caster()) t = &caster->GetTransform();
      break;
    case 3:
      if (SceneObject* object = effect.WarHeadObject()) t = &object->GetTransform();
      break;
    default: break;
  }
  if (!t) return std::nullopt;
  return EffectAreaOrigin{t->Position(), t->Rotation()};
}

bool IsShaped(int rangeType) {
  // This relies on the enum order: the kinds from Circle_InSide to Annulus count as areas, and a
  // kind placed outside that span would be treated as shapeless.
  return rangeType >= static_cast<int>(BuffEffectRangeType::Circle_InSide) &&
         rangeType <= static_cast<int>(BuffEffectRangeType::Annulus);
}

// One search's view of an effect's area: its shape, origin and sizes.
struct Area {
  BuffEffectRangeType type = BuffEffectRangeType::None;
  std::optional<EffectAreaOrigin> origin;
  EffectAreaSizes sizes;

  explicit Area(const SingleSkillEffect& effect) : type(static_cast<BuffEffectRangeType>(effect.EffectItem()->RangeType)) {
    // This kind accepts every candidate without measuring, so it needs neither origin nor sizes.
    if (type == BuffEffectRangeType::EveryOne) return;
    origin = OriginOf(effect);
    // The sizes stay unset without an origin, and Holds then rejects every candidate, so an effect
    // whose locked target or projectile is gone reaches nobody.
    if (!origin) return;
    for (int i = 0; i < 4; ++i) {
      sizes.v[static_cast<std::size_t>(i)] = effect.GetRangeValue(i);
      sizes.rv[static_cast<std::size_t>(i)] = effect.RawRangeValue(i);
    }
    sizes.length = sizes.v[1];
    // A rectangle whose raw length is 0 reaches from the caster to the origin: with the locked
    // target 4 away as origin the length is 4. The raw value is tested, since it shows what the
    // record left open.
    if (type == BuffEffectRangeType::Rectangle && sizes.rv[1] == 0 && effect.Caster())
      sizes.length = ZarnAux::CtrlUtilities::DistanceForXZ(effect.Caster()->GetTransform().Position(), origin->position);
  }

  [[nodiscard]] bool Holds(const Actor& candidate) const {
    if (type == BuffEffectRangeType::EveryOne) return true;
    if (!origin) return false;
    const Vector3 target = candidate.GetTransform().Position();
    switch (type) {
      case BuffEffectRangeType::Circle_InSide: return EffectAreaShapes::InCircle(*origin, target, sizes);
      case BuffEffectRangeType::Circle_OutSide: return EffectAreaShapes::OutCircle(*origin, target, sizes);
      case BuffEffectRangeType::Annulus: return EffectAreaShapes::InAnnulus(*origin, target, sizes);
      case BuffEffectRangeType::FanShape: return EffectAreaShapes::InFan(*origin, target, sizes);
      case BuffEffectRangeType::Rectangle: return EffectAreaShapes::InRectangle(*origin, target, sizes);
      default: return false;
    }
  }
};

}  // namespace

void SkillEffectManager::FilterByShape(ActorList& output, const ActorList& candidates, const SingleSkillEffect& effect) {
  // A shapeless range takes just the first candidate, so the order delivered by the search decides
  // who is hit.
  if (!IsShaped(effect.EffectItem()->RangeType)) {
    if (!candidates.empty()) output.push_back(candidates.front());
    return;
  }
  // The area is built once, so all candidates are measured against the same origin and sizes.
  const Area area(effect);
  for (Actor* candidate : candidates)
    if (candidate && area.Holds(*candidate)) output.push_back(candidate);
}

bool SkillEffectManager::CheckActorIsInEffectRange(const SingleSkillEffect& effect, Actor& actor) {
  // The first two rules are settled by identity, whatever the distance. TargetCamp_Except_Target
  // merely rules out the caster and leaves the rest to the area test, which fails for a shapeless
  // range.
  switch (FirstRuleCode(*effect.EffectItem())) {
    case static_cast<int>(FindAttackTargetTypes::Myself): return &actor == _actor;
    case static_cast<int>(FindAttackTargetTypes::Default_Target): return _actor && &actor == _actor->GetDefaultAttackTarget();
    case static_cast<int>(FindAttackTargetTypes::TargetCamp_Except_Target):
      if (&actor == _actor) return false;
      break;
    default: break;
  }
  return IsShaped(effect.EffectItem()->RangeType) && Area(effect).Holds(actor);
}

// --- delivery

bool SkillEffectManager::IsSkillEffectImmuned(const Actor& receiver, SkillEffectTypes type) const {
  const ActorBuffCarrier* carrier = ActorBuffCarrier::Of(&receiver);
  // A receiver without a buff carrier counts as not immune here; OfferBuff then passes it over for
  // the same lack.
  return carrier && carrier->Manager()->IsSkillEffectImmuned(type);
}

void SkillEffectManager::OfferBuff(Actor& receiver, const BuffItem& buff, SingleSkillEffect& effect, int targetCount) {
  ActorBuffCarrier* carrier = ActorBuffCarrier::Of(&receiver);
  ActorBuffCarrier* attacker = ActorBuffCarrier::Of(_actor);
  // Both ends need a carrier: the receiver's manager takes the buff, and the caster's carrier is
  // passed along as its source.
  if (!carrier || !attacker) return;
  SceneObject* object = effect.WarHeadObject();
  carrier->Manager()->HandleBuffEffect(static_cast<SkillEffectTypes>(effect.EffectItem()->SkillEffectType), buff, attacker,
                                       BuffGivingSkill::Of(effect.CurrentSkill()), targetCount,
                                       object ? object->GetTransform().Position() : Vector3::Zero(), effect.AttackCount());
}

void SkillEffectManager::HandleCommonBuffs(SingleSkillEffect& effect, const std::vector<int>& buffs, bool isEffectBuff) {
  // Ending the effect during the delivery may drop the list's reference to it. This one keeps it
  // valid until the method returns.
  const std::shared_ptr<SingleSkillEffect> keep = effect.shared_from_this();
  ActorList receivers = ConfirmAttackTargets(effect);
  // With nobody to serve, the borrowed list goes back and a blockable projectile is left to fly
  // on.
  if (receivers.empty()) {
    StoreActorList(std::move(receivers));
    return;
  }
  if (SceneObject* object = effect.WarHeadObject(); object && Actor::Services().Projectiles->IsCanBeBlocked(*object))
    Actor::Services().Projectiles->DestoryObj(*object);
  const auto effectType = static_cast<SkillEffectTypes>(effect.EffectItem()->SkillEffectType);
  const int count = static_cast<int>(receivers.size());
  // Taken out of the member while in use, so a delivery started from inside gets storage of its own.
  std::vector<BuffItem> items = std::move(_buffItems);
  items.clear();
  // The records are read once ahead of the receivers, so an unreadable buff is logged once per
  // delivery and not once per receiver.
  for (const int buffId : buffs)
    if (std::optional<BuffItem> buff = ReadBuffItem(buffId, effect.EffectId())) items.push_back(std::move(*buff));
  for (Actor* receiver : receivers) {
    // Buffs given to an earlier receiver may have stopped the effect, and the remaining receivers
    // are then not served.
    if (effect.IsStop()) break;
    if (!receiver || IsSkillEffectImmuned(*receiver, effectType)) continue;
    const bool sameSide = _actor && receiver->Side == _actor->Side;
    for (const BuffItem& buff : items) {
      const int side = buff->EffectSide;
      // EffectSide 1 leaves out receivers on the caster's side and 2 those on the other; any other
      // value reaches both. A missing caster makes everyone count as the other side.
      if ((side == 1 && sameSide) || (side == 2 && !sameSide)) continue;
      OfferBuff(*receiver, buff, effect, count);
    }
    // Every served receiver of a repeated delivery counts; the one that
    // reaches CanEffectTimes ends the effect before the next is served.
    if (isEffectBuff && effect.CountEffectiveTime()) {
      effect.DoDestroyJob();
      break;
    }
  }
  // The records are released, but the vector's room returns to the member for the next delivery.
  items.clear();
  _buffItems = std::move(items);
  StoreActorList(std::move(receivers));
}

// --- auras

int SkillEffectManager::SkillEffectSide(int targetSide) const {
  // The relative side is mirrored for a caster that is not the player's: 1 stays 1 for a player
  // actor and becomes 2 for others, while other values give 2 and 1.
  const bool player = _actor && _actor->Side == BattleSide::Player;
  if (player) return targetSide == 1 ? 1 : 2;
  return targetSide == 1 ? 2 : 1;
}

// Removal subtracts what the addition added, so it must come with the same buff, side and level or
// a remainder stays in the bonuses.
void SkillEffectManager::HandleAuraSkillEffect(int buffId, int targetSide, int level, bool isAdd) {
  if (!_actor) return;
  const std::optional<BuffItem> buff = ReadBuffItem(buffId, 0);
  if (!buff) return;
  std::vector<float>& bonus = SkillEffectSide(targetSide) == 1 ? _actor->EnemyAuraAttributes : _actor->PlayerAuraAttributes;
  const float sign = isAdd ? 1.0f : -1.0f;
  for (const auto& row : (*buff)->Effects) {
    // A row needs at least three values: the second is the attribute index, the third the base
    // amount, and an optional fourth the growth per level.
    if (row.size() < 3) continue;
    const int index = static_cast<int>(row[1]);
    // Negative indexes are dropped before the cast below, which would turn them into huge unsigned
    // numbers.
    if (index < 0) continue;
    if (static_cast<std::size_t>(index) >= bonus.size()) {
      Log::Error("aura buff {}: attribute index {} is out of range; row skipped", buffId, index);
      continue;
    }
    double value = row[2];
    // Growth starts at level 2: base 10 with growth 2 gives 10 at level 1 and 10 + 3 * 2 = 16 at
    // level 4.
    if (row.size() >= 4) value += (level - 1) * row[3];
    bonus[static_cast<std::size_t>(index)] += sign * static_cast<float>(value);
  }
}

void SkillEffectManager::InsertAuraSkill(const Skill& skill, bool isAdd) {
  // Just the first common list is applied, and skills of other release types are left alone.
  if (skill.Item->ReleaseType != SkillReleaseTypes::AuraSkill || skill.CommonEffect.empty()) return;
  for (const int effectId : skill.CommonEffect.front()) {
    SkillEffectItem item;
    try {
      item = StaticConfigManager::GetInstance().GetSkillEffectItemByItemID(effectId);
    } catch (const std::exception& error) {
      Log::Error("aura skill {}: effect {} cannot be read ({})", skill.Item->ItemID, effectId, error.what());
      // One unreadable effect is skipped and the remaining effects of the aura still apply.
      continue;
    }
    // The start, effect and end buffs are applied together at once, since an aura here has no
    // running effect that would time them.
    for (const auto* list : {&item->StartBuffs, &item->EffectBuffs, &item->EndBuffs})
      for (const int buffId : *list) HandleAuraSkillEffect(buffId, item->TargetSide, skill.Level(), isAdd);
  }
}

}  // namespace ZarnGamePlay
