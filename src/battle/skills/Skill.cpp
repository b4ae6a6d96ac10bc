/*
 * Runs a skill's cool-down, charges and events, and answers what it is worth and whether it is
 * unlocked. _cdTimer counts up towards CurrentCD, and LeftCD is the rest, floored at 0.
 * InitSkillData prepares the skill for a battle, SetToCDState starts a cycle, OnFrame advances it
 * and SetSkillToReady ends it by adding a charge. The frame hook is joined during a battle while a
 * cycle runs, and the battle quit event lets go of hook and caster.
 */
#include "battle/skills/Skill.h"

#include "battle/skills/SkillBattleServices.h"
#include "battle/skills/SkillOwner.h"
#include "net/data/DataCenterManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "records/StaticConfigManager.h"
#include "records/heroes/HeroQualityItem.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/SceneBehaviourSimulator.h"
#include "shell/ZarnEventArgs.h"

#include <algorithm>
#include <exception>

namespace ZarnGamePlay {

using ZarnDaemon::SceneBehaviourSimulator;
using ZarnNotification::ArgKeys;
using ZarnNotification::EventHandler;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;
using ZarnNotification::ZarnEventArgs;

namespace {

// One slot shared by the skills. It starts with default services and is never null, so
// BattleServices can dereference it unchecked.
std::shared_ptr<SkillBattleServices>& ServicesSlot() {
  static std::shared_ptr<SkillBattleServices> services = std::make_shared<SkillBattleServices>();
  return services;
}

}  // namespace

void Skill::SetBattleServices(std::shared_ptr<SkillBattleServices> services) {
  ServicesSlot() = services ? std::move(services) : std::make_shared<SkillBattleServices>();
}

// Don't keep the reference across SetBattleServices, which may destroy the object behind it.
SkillBattleServices& Skill::BattleServices() { return *ServicesSlot(); }

Skill::Skill(int id) : InstanceDataObject(id, -1) {}

Skill::~Skill() {
  // A skill dropped while cooling must not leave its handler on the hook.
  if (_isAddUpdate) SceneBehaviourSimulator::Unsubscribe(this);
}

void Skill::LoadData() {
  InstanceDataObject::LoadData();
  // The record id starts out equal to the instance id. A later SetItem changes Item alone, so
  // events and lookups go on using the first id.
  _itemId = _instanceID;
  ItemIDToString = std::to_string(_instanceID);
  SetItem(_instanceID);
}

void Skill::SetItem(int id) {
  Item = StaticConfigManager::GetInstance().GetSkillItemByItemID(id);
  InitSkillInfo();
}

// Copies the record's parameters into the skill, where intensive rows can change them without
// touching the record. Changes made before are overwritten; the level stays and shapes the
// cool-downs.
void Skill::InitSkillInfo() {
  IsReady = false;
  _cdTimer = 0;
  OriginationBulletKey = 0;
  CastCount = 1;
  _isReconnectServerBattle = false;
  RefreshSkillCD();
  EffectCount = Item->EffectCount;
  EffectInterval = Item->EffectInterval;
  TargetCount = Item->TargetCount;
  InterruptCount = Item->InterruptCount;
  ReleaseCount = 1;
  StartEffect = Item->StartEffect;
  CommonEffect = Item->CommonEffect;
  WarheadDisEffect = Item->WarheadDisEffect;
  CdReadyEffect = Item->CdRedayEffect;
}

std::shared_ptr<Hero> Skill::Owner() const { return _owner ? _owner->GetHero() : nullptr; }

void Skill::SetOwner(std::shared_ptr<SkillOwner> owner) {
  _owner = std::move(owner);
  if (_owner) SetSkillMod(_owner->CharacterQuality());
}

void Skill::SetSkillMod(int heroQuality) {
  // A quality of 0, which the hero's owner object reports once the hero is gone, keeps the factors
  // found before.
  if (heroQuality == 0) return;
  const HeroQualityItem quality = StaticConfigManager::GetInstance().GetHeroQualityItemByItemID(heroQuality);
  if (const auto* mod = quality->SkillMod.Find(static_cast<int>(Item->PosType))) SkillMod = *mod;
}

void Skill::SetLevel(int level) {
  _level = level;
  RefreshSkillCD();
}

void Skill::RefreshSkillCD() {
  if (_level != 0) {
    // The record's time holds for level 1 and shrinks with each further level: 10 with a growth
    // rate of 0.5 gives 9 at level 3. Level 0 is handled apart, as the formula would lengthen the
    // time there.
    SkillCD = Item->CDTime - Item->CDTimeGrowRate * static_cast<float>(_level - 1);
    SkillInitCD = Item->InitTime - Item->InitTimeGrowRate * static_cast<float>(_level - 1);
  } else {
    SkillCD = Item->CDTime;
    SkillInitCD = Item->InitTime;
  }
  CurrentCD = SkillInitCD;
}

// --- battle use

void Skill::InitSkillData(int actorId) {
  // InitSkillData can run for several battles, and the flag keeps the quit handler from being
  // added twice.
  if (!_isSubscribed) {
    NotificationCenter::GetInstance().AddEventHandler(Events::BATTLE_MODE_QUIT,
                                                      EventHandler::Bind<&Skill::OnBattleModeQuit>(shared_from_this()));
    _isSubscribed = true;
  }
  ActorId = actorId;
  // A strong reference: the skill keeps its caster alive until the battle quits.
  _actor = BattleServices().GetActorByActorId(actorId);
  CastCount = 1;
  CalculateSingTime();
  CalculateGuideTime();
  CalculateActionDuartion();
  InterruptCount = Item->InterruptCount;
  IsReady = false;
  LeftCD = 0;
  _cdTimer = 0;
  OriginationBulletKey = 0;
  // No charge and not ready: the skill waits for SetToCDState to start its first cycle.
  ReleaseCount = 0;
  _isInCheckPointBattle = true;
  if (Item->ReleaseType == SkillReleaseTypes::JobSkill) {
    if (_owner) _owner->SetJobSkillActionDuration(ActionDuration);
  }
}

void Skill::OnBattleModeQuit(const std::any*, ZarnEventArgs*) {
  // Lets the caster go, so a skill that lives on after the battle doesn't hold it.
  _actor.reset();
  _isInCheckPointBattle = false;
  LeaveFrameHook();
  if (_isSubscribed) {
    NotificationCenter::GetInstance().RemoveEventHandler(Events::BATTLE_MODE_QUIT,
                                                         EventHandler::Bind<&Skill::OnBattleModeQuit>(shared_from_this()));
    _isSubscribed = false;
  }
}

float Skill::GetCurrentCD(float time) const {
  const float reduction = _owner ? _owner->ChangeSkillCdPercent() : 0.0f;
  // The reduction is a fraction: 0.2 turns 10 seconds into 8. Without an owner the time stays as
  // it is.
  return (1.0f - reduction) * time;
}

// The place of the stored value depends on the owner: team soul, player's hero or enemy. An owner
// of no such kind, a missing value or a failed read gives nullopt, and ConfigCDTime then uses the
// initial cool-down.
std::optional<float> Skill::StoredCrusadeCD() const {
  if (!_owner) return std::nullopt;
  std::string path;
  if (_owner->IsTeamSoul()) {
    path = "crusadeData&&artifactInfo&&" + ItemIDToString + "&&cd";
  } else if (_owner->Side() == BattleSide::Player) {
    path = "crusadeData&&herosInfo&&" + std::to_string(_owner->InstanceID()) + "&&skills&&" + ItemIDToString;
  } else if (_owner->Side() == BattleSide::Enemy) {
    path = "crusadeData&&sceneInfo&&" + std::to_string(BattleServices().CrusadeGridID()) + "&&data&&enemyInfo&&" +
           std::to_string(_owner->CrusadeIndex()) + "&&skills&&" + ItemIDToString;
  }
  if (path.empty()) return std::nullopt;
  try {
    const zarn::io::JsonNode node = DataCenterManager::GetInstance().GetUserDataByKey(path);
    if (!node) return std::nullopt;
    if (const auto value = node.AsDouble()) return static_cast<float>(*value);
    if (const auto value = node.AsInt64()) return static_cast<float>(*value);
    zarn::engine::Log::Warning("skill {}: stored crusade cool-down at {} is not a number", ItemIDToString, path);
    return std::nullopt;
  } catch (const std::exception& error) {
    zarn::engine::Log::Warning("skill {}: stored crusade cool-down unreadable ({})", ItemIDToString, error.what());
    return std::nullopt;
  }
}

void Skill::ConfigCDTime(bool isInitCD) {
  if (!isInitCD) {
    CurrentCD = GetCurrentCD(SkillCD);
    return;
  }
  const BattleModules module = BattleServices().CurrentBattleModule();
  if (module == BattleModules::PVE_Crusade_Monster || module == BattleModules::PVE_Crusade_Hero) {
    if (const auto stored = StoredCrusadeCD()) {
      CurrentCD = GetCurrentCD(SkillCD);
      // The stored value is the time left in hundredths of a second. With a CurrentCD of 12 and
      // 450 stored, the timer moves on by 7.5 and leaves 4.5.
      _cdTimer += CurrentCD - *stored * 0.01f;
      return;
    }
  }
  CurrentCD = GetCurrentCD(SkillInitCD);
}

void Skill::SetToCDState(bool isInitCD) {
  bool eventIsInit = isInitCD;
  // SetServerBattleCDTimer has already set CurrentCD and the timer, so this one call keeps them,
  // takes no charge and reports a regular cool-down.
  if (_isReconnectServerBattle) {
    _isReconnectServerBattle = false;
    eventIsInit = false;
  } else if (isInitCD) {
    ReleaseCount = 0;
    _cdTimer = 0;
    ConfigCDTime(true);
  } else {
    // Charges never go below 0, whatever a caller releases.
    ReleaseCount = std::max(ReleaseCount - 1, 0);
    // With one charge the cycle starts over; with more, the cycle already
    // running for the next charge goes on.
    if (MaxReleaseCount() <= 1) _cdTimer = 0;
    ConfigCDTime(false);
    if (!Item->TriggerGuide.empty()) BattleServices().TriggerGuideBySkill(Item->TriggerGuide);
  }
  // A cool-down of no length makes the skill ready at once, without a cool-down event.
  if (CurrentCD <= 0) {
    SetSkillToReady();
    return;
  }
  IsReady = false;
  // Comes before the event, which carries LeftCD to its listeners.
  RefreshLeftCD();
  PostCDEvent(eventIsInit);
  if (_isInCheckPointBattle) JoinFrameHook();
}

void Skill::OnFrame() {
  // Story mode stops the clock, but the hook stays, so the cool-down goes on from the same point
  // afterwards.
  if (!BattleServices().IsStoryMode()) _cdTimer += zarn::engine::Time::DeltaTime();
  RefreshLeftCD();
  if (LeftCD <= 0) SetSkillToReady();
}

void Skill::SetSkillToReady() {
  IsReady = true;
  _cdTimer = 0;
  ++ReleaseCount;
  // With room for 3 charges and 1 held, this makes 2 and starts the next cycle from 0. At the
  // third the count stays at the maximum and the hook is left, as nothing is left to cool.
  if (ReleaseCount < MaxReleaseCount()) {
    ConfigCDTime(false);
    if (_isInCheckPointBattle) JoinFrameHook();
  } else {
    ReleaseCount = MaxReleaseCount();
    LeaveFrameHook();
  }
  InterruptCount = Item->InterruptCount;
  PostSkillEvent(Events::SKILL_IS_READY);

  // A copy: the events above may end the battle and drop the caster.
  const std::shared_ptr<SkillCaster> caster = _actor;
  if (!caster) return;
  // Such a skill casts itself: it breaks off the caster's attack and becomes its current skill,
  // unless the caster cannot cast.
  if (Item->ReleaseType == SkillReleaseTypes::ImmediatePassiveSkill && !caster->CanNotCast()) {
    caster->StopSkillAttack();
    caster->SetCurrentSkill(shared_from_this());
    ExpediteSpeed = caster->GetAttackSpeed();
    if (caster->IsInCheckPointBattle()) {
      caster->SetSkillCastCount(1);
      caster->TurnOnFindTarget();
    }
  }
  if (BattleServices().IsClientBattle() && CdReadyEffect) caster->HandleEffectItems(*CdReadyEffect, *this);
}

void Skill::SetReleaseCount(int value) {
  // Keeps the count between 0 and the maximum. The cool-down clock is not touched.
  ReleaseCount = std::max(std::min(value, MaxReleaseCount()), 0);
  if (ReleaseCount >= 1) {
    IsReady = true;
    PostSkillEvent(Events::SKILL_IS_READY);
  }
}

void Skill::DisableSkillTimer() { LeaveFrameHook(); }

void Skill::ChangeSkillLeftCD(int valueType, float value) {
  float change = 0;
  // Type 1 is a time in seconds and type 2 a share of CurrentCD: 0.25 of 8 seconds is 2. A
  // positive change shortens the wait and a negative one lengthens it.
  if (valueType == 1) change = value;
  else if (valueType == 2) change = value * CurrentCD;
  ChangeSkillLeftCD(change);
}

void Skill::ChangeSkillLeftCD(float changeCDTime) {
  // A skill holding all its charges has no running cool-down: moving its clock
  // either way would show the HUD a cool-down that never runs.
  if (IsReady && ReleaseCount >= MaxReleaseCount()) return;
  // The timer may fall below 0: with CurrentCD 8 and the timer at 3, a change of -5 leaves 10
  // seconds. If nothing is left, the next OnFrame makes the skill ready.
  _cdTimer += changeCDTime;
  RefreshLeftCD();
  PostCDEvent(false);
}

void Skill::SetServerBattleCDTimer(float leftTime) {
  _isReconnectServerBattle = true;
  // The time comes in milliseconds. If the initial cool-down is long enough to contain it, that
  // cycle is taken, otherwise the regular one: with 5 and 12, 3 seconds left put the timer at 2 of
  // 5, and 8 left put it at 4 of 12.
  const float left = leftTime / 1000.0f;
  const float initial = GetCurrentCD(SkillInitCD);
  const float regular = GetCurrentCD(SkillCD);
  CurrentCD = initial >= left ? initial : regular;
  _cdTimer = CurrentCD - left;
}

void Skill::AddInterruptCount(int count) {
  InterruptCount = std::max(InterruptCount + count, 0);
  if (Item->InterruptCount >= 2) PostSkillEvent(Events::SKILL_ADD_INTERRUPT_COUNT);
}

void Skill::ResetInterruptCount() { InterruptCount = Item->InterruptCount; }

void Skill::SendStartSkillEffect(const std::vector<std::shared_ptr<SkillCaster>>& targets) {
  if (StartEffect.empty() || !_actor) return;
  // The local copy keeps the caster alive through the loop, even if sending a buff ends the battle
  // and clears _actor.
  const std::shared_ptr<SkillCaster> caster = _actor;
  for (const auto& target : targets) {
    if (target) caster->SendStartSkillBuff(*this, *target);
  }
}

void Skill::RefreshLeftCD() { LeftCD = GetCurrentLeftCD(); }

float Skill::GetCurrentLeftCD() const { return std::max(CurrentCD - _cdTimer, 0.0f); }

// --- queries

int Skill::OwnerStarLevel() const {
  return _owner ? _owner->StarLevel() : 0;
}

bool Skill::IsUnlock() const {
  switch (UnlockType) {
    case UnlockTypes::HeroStarLevel: return OwnerStarLevel() >= UnlockStarLevel;
    case UnlockTypes::ExclusiveEquipment: return UnlockStarLevel < 1;
    // A skill without an unlock rule is open from the start.
    default: return true;
  }
}

bool Skill::IsUnlockByNextStarLeve() const {
  switch (UnlockType) {
    case UnlockTypes::HeroStarLevel: return OwnerStarLevel() + 1 >= UnlockStarLevel;
    case UnlockTypes::ExclusiveEquipment: return UnlockStarLevel <= 1;
    default: return true;
  }
}

float Skill::BattlePoint() const {
  if (!SkillMod || SkillMod->size() < 2) return 0;
  // The two factors are the points at level 1 and the gain per level: 100 and 20 give 140 at level
  // 3.
  return (*SkillMod)[0] + (*SkillMod)[1] * static_cast<float>(_level - 1);
}

float Skill::BattleFuturePoint() const {
  if (!SkillMod || SkillMod->size() < 2) return 0;
  int level = _level;
  const auto next = LevelByStar.find(_level + 1);
  // Counts the next level if the very next star brings it and the skill is already unlocked. At
  // level 2 with LevelByStar[3] = 5, an owner at star 4 gets the points of level 3, one at star 3
  // those of level 2.
  if (next != LevelByStar.end() && next->second == OwnerStarLevel() + 1) {
    if (_owner && _owner->IsSkillUnlocked(_instanceID)) level = _level + 1;
  }
  return (*SkillMod)[0] + (*SkillMod)[1] * static_cast<float>(level - 1);
}

// --- hook and events

void Skill::JoinFrameHook() {
  if (_isAddUpdate) return;
  _isAddUpdate = true;
  // The hook holds the skill weakly so that it doesn't keep a dropped skill alive; the lock keeps
  // it alive while OnFrame runs.
  std::weak_ptr<Skill> weak = weak_from_this();
  SceneBehaviourSimulator::Subscribe(this, [weak] {
    if (auto skill = weak.lock()) skill->OnFrame();
  });
}

void Skill::LeaveFrameHook() {
  if (!_isAddUpdate) return;
  _isAddUpdate = false;
  SceneBehaviourSimulator::Unsubscribe(this);
}

void Skill::PostCDEvent(bool isInitCD) {
  // The arguments live on this stack frame, so a handler must copy what it needs before it
  // returns.
  ZarnEventArgs args;
  args.Data().Add(ArgKeys::skillId, _instanceID);
  args.Data().Add(ArgKeys::actorId, ActorId);
  args.Data().Add(ArgKeys::leftCDTime, LeftCD);
  args.Data().Add(ArgKeys::isInitCD, isInitCD);
  NotificationCenter::GetInstance().PostNotification(Events::SKILL_IS_CD, nullptr, &args);
}

void Skill::PostSkillEvent(std::string_view name) {
  ZarnEventArgs args;
  args.Data().Add(ArgKeys::skillId, _instanceID);
  args.Data().Add(ArgKeys::actorId, ActorId);
  NotificationCenter::GetInstance().PostNotification(name, nullptr, &args);
}

}  // namespace ZarnGamePlay
