/*
 * Runs one skill effect as a small state machine driven by OnFrame. StartWork resets the state and
 * reads the record; the effect then acts at once or stays unready until its particle arrives or
 * its progress fills. Once ready, a timer carries it through delay, start, effect and end buffs,
 * while buff lists and range questions go to the caster's SkillEffectManager. Effects that check
 * movement also listen for events until StopWork. A shared_ptr must own the effect before
 * StartWork, since callbacks and subscriptions are built from that owner.
 */
#include "battle/actors/SingleSkillEffect.h"

#include "battle/actors/Actor.h"
#include "battle/actors/ActorBuffCarrier.h"
#include "battle/actors/SkillEffectManager.h"
#include "battle/heroes/Hero.h"
#include "battle/heroes/buffs/BuffBattleServices.h"
#include "battle/heroes/buffs/BuffManager.h"
#include "battle/heroes/buffs/SingleBuff.h"
#include "battle/skills/BuffGivingSkill.h"
#include "battle/skills/Skill.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "records/StaticConfigManager.h"
#include "records/buffs/BuffItem.h"
#include "shell/CtrlUtilities.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

#include <algorithm>
#include <cmath>

namespace ZarnGamePlay {

using zarn::engine::Log;
using zarn::engine::Quaternion;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;
using ZarnNotification::ArgKeys;
using ZarnNotification::EventHandler;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;

namespace {

constexpr const char* kSpreadState = "Ani_Spread_State";
constexpr const char* kProgressState = "Ani_Progress_State";

// The change of the progress percent in one step of `dt` over a fill time of
// `t` seconds; a time of 0 or less fills (or empties) the whole range at once.
float ProgressStep(float dt, float t) { return t > 0 ? dt / t : 2.0f; }

}  // namespace

SingleSkillEffect::~SingleSkillEffect() { Unsubscribe(); }

SkillEffectManager* SingleSkillEffect::Manager() const {
  Actor* caster = _actorHandle.Get();
  return caster ? caster->GetComponent<SkillEffectManager>() : nullptr;
}

SceneObject* SingleSkillEffect::WarHeadObject() const { return _warHeadSceneObject.Get(); }

bool SingleSkillEffect::IsAuraSkill() const {
  return _currentSkill && _currentSkill->Item->ReleaseType == SkillReleaseTypes::AuraSkill;
}

void SingleSkillEffect::StartWork(Actor* caster, int effectId, Actor* lockedTarget, std::shared_ptr<Skill> currentSkill,
                                  SceneObject* warHeadGo, const Vector3& locatorPosition, int attackCount) {
  ++_generation;
  // The id is kept beside the handle because buff keys are built from it, and StopWork must still
  // name the buffs to delete after the caster is gone.
  _casterId = caster ? caster->ActorId : 0;
  _actorHandle = caster;
  _effectId = effectId;
  _lockedHandle = lockedTarget;
  _currentSkill = std::move(currentSkill);
  _warHeadSceneObject = warHeadGo;
  _locatorPosition = locatorPosition;
  _animator.Reset();
  _timer = 0;
  _effectTimer = 0;
  _interval = 0;
  _isSpreading = false;
  _spreadTime = 0;
  _progressEffectState = ProgressEffectState::None;
  _progressPercent = 0;
  _isReady = false;
  _needDestroyParticle = false;
  _isEffectExcuted = false;
  _isEndBuffsSent = false;
  _effectIndex = 0;
  _effectiveTimes = 0;
  _attackCount = attackCount;
  _isStop = false;
  _isCheckEffectByActorMoveStart = true;
  // Comes last because it may already take the first step, or stop the effect when the record
  // cannot be read; a field reset after it would wipe out that result.
  ConfigSkillEffect();
}

void SingleSkillEffect::ConfigSkillEffect() {
  try {
    _effectItem = StaticConfigManager::GetInstance().GetSkillEffectItemByItemID(_effectId);
  } catch (const std::exception& error) {
    Log::Error("skill effect {} cannot be read ({}); the effect ends", _effectId, error.what());
    // Replaced before StopWork, which reads the record and could otherwise post deletions for the
    // buffs of the previous use.
    _effectItem = SkillEffectItem();
    StopWork();
    return;
  }
  Actor* caster = Caster();
  _effectDuration = _effectItem->EffectDuration;
  _effectCount = _effectItem->EffectCount;
  // Extras from the caster's buff manager go in before the interval is worked out: 2 deliveries in
  // 4 seconds plus 1 and 2 give 3 in 6, so one every 2 seconds.
  if (const ActorBuffCarrier* carrier = ActorBuffCarrier::Of(caster)) {
    if (const auto* extra = carrier->Manager()->ExtraSkillEffectParamDic.Find(_effectId)) {
      _effectCount += extra->EffectCount;
      _effectDuration += static_cast<float>(extra->EffectDuration);
    }
  }
  _interval = _effectCount != 0 ? _effectDuration / static_cast<float>(_effectCount) : 0.0f;
  if (_effectItem->IsCheckEffectByActorMove) Subscribe();

  const int skinId = caster && caster->GetHero() ? caster->GetHero()->SkinId() : 0;
  const std::string url = _effectItem.ParticleURLBySkin(skinId);
  if (url.empty()) {
    if (!_effectItem->IsProgressEffectType) {
      _isReady = true;
      OnFrame(0);  // the first step at once; the frame's time is counted by the manager's step
    }
    return;
  }
  PlaceParticle(url);
}

// The first place that applies wins: projectile, non-zero locator position, caster's foot if the
// skill asks for it, locked target's foot. Only the yaw of a projectile or target is taken over,
// so a tilted projectile still leaves the particle upright.
void SingleSkillEffect::PlaceParticle(const std::string& url) {
  Actor* caster = Caster();
  Vector3 position;
  Quaternion rotation = Quaternion::Identity();
  if (SceneObject* warHead = WarHeadObject()) {
    position = warHead->GetTransform().Position();
    rotation = Quaternion::YawOnly(warHead->GetTransform().Rotation());
  } else if (!(_locatorPosition == Vector3::Zero())) {
    position = _locatorPosition;
  } else if (_currentSkill && _currentSkill->Item->EffectLocatorIsAttacker && caster) {
    const zarn::engine::Transform* foot = caster->GetActorPartByIndex(static_cast<int>(Actor::Locators::Foot));
    position = foot ? foot->Position() : caster->GetTransform().Position();
    if (Actor* target = _lockedHandle.Get())
      rotation = ZarnAux::CtrlUtilities::LookRotationForXZ(target->GetTransform().Position(), caster->GetTransform().Position());
  } else if (Actor* target = _lockedHandle.Get()) {
    const zarn::engine::Transform* foot = target->GetActorPartByIndex(static_cast<int>(Actor::Locators::Foot));
    position = foot ? foot->Position() : target->GetTransform().Position();
    rotation = Quaternion::YawOnly(target->GetTransform().Rotation());
  }
  ActorAvatarSource* source = Actor::Services().Avatars.get();
  if (!source) {
    Log::Error("skill effect {}: no template source for its particle {}", _effectId, url);
    return;
  }
  // The answer may come after this effect was stopped, reused or destroyed. The weak pointer keeps
  // a pending request from holding the effect alive, and the generation tells a later use of the
  // same object apart.
  const std::weak_ptr<SingleSkillEffect> self = weak_from_this();
  const std::uint64_t generation = _generation;
  source->Instantiate(url, position, rotation, nullptr, caster ? caster->CanBeRenderer() : true,
                      [self, generation](SceneObject* particle) {
                        const auto effect = self.lock();
                        if (effect && effect->_generation == generation && !effect->_isStop) {
                          effect->OnParticleArrived(particle);
                        } else if (particle) {
                          if (ActorAvatarSource* back = Actor::Services().Avatars.get()) back->Store(particle, 0);
                        }
                      });
}

void SingleSkillEffect::OnParticleArrived(SceneObject* particle) {
  if (!particle) return;
  _warHeadSceneObject = particle;
  // Marks the particle as the effect's own to give back; a projectile passed to StartWork does not
  // set this and is left alone.
  _needDestroyParticle = true;
  _animator = particle->GetComponent<zarn::engine::Animator>();
  const SkillEffectItemData& item = *_effectItem;
  // Freezes the spread animation at the starting share of the limit: size 2 with limit 8 stands at
  // 0.25. RefreshSpreadEffectState picks the later poses, so the speed stays 0.
  if (item.CanChangeRangeValue && item.ChangeRangeValueParams && item.ChangeRangeValueParams->size() > 2) {
    const auto& params = *item.ChangeRangeValueParams;
    const float limit = params[2];
    if (auto* animator = _animator.Get()) {
      animator->Play(kSpreadState, -1, limit != 0 ? GetRangeValue(0) / limit : 1.0f);
      animator->SetSpeed(0);
    }
  }
  if (item.IsProgressEffectType) {
    ShowProgress(0, 0);
    return;
  }
  _isReady = true;
  OnFrame(0);
}

// The timer moves on only at the end of a step, so time 0 already counts: with no delay, no
// duration and one delivery, the first ready step sends start, effect and end buffs and ends the
// effect. The repeated stop checks keep an effect that was stopped while handing out buffs from
// going further.
void SingleSkillEffect::OnFrame(float dt) {
  if (_isStop) return;
  const SkillEffectItemData& item = *_effectItem;
  const float delay = item.DelayTime;
  if (!_isReady) {
    RefreshProgressEffectState(dt);
    if (_isStop || _isReady) return;
    // Waiting runs on the same timer: with a delay of 1 and a duration of 5, an effect still
    // unready at 6 seconds ends without sending a buff.
    if (_timer - delay >= _effectDuration) {
      DoDestroyJob();
      return;
    }
    _timer += dt;
    return;
  }
  if (!_isEffectExcuted && _timer >= delay) {
    _isEffectExcuted = true;
    if (!item.StartBuffs.empty()) DoSendBuffJob(item.StartBuffs, false);
  }
  if (_isStop) return;
  if (_isEffectExcuted) {
    if (!item.IsCheckEffectByActorMove) {
      SendEffectBuffs(dt);
    } else if (_isCheckEffectByActorMoveStart) {
      // An effect that checks movement sends its effect buffs once when it starts to act; from
      // then on CheckIsInEffectRange gives and takes them as actors move.
      _isCheckEffectByActorMoveStart = false;
      if (!item.EffectBuffs.empty()) DoSendBuffJob(item.EffectBuffs, true);
    }
    if (_isStop) return;
    if (!item.EndBuffs.empty() && !_isEndBuffsSent && _timer - delay >= _effectDuration) {
      _isEndBuffsSent = true;
      DoSendBuffJob(item.EndBuffs, false);
    }
    if (_isStop) return;
    RefreshSpreadEffectState();
    if (_isStop) return;
  }
  if (_timer - delay >= _effectDuration) {
    DoDestroyJob();
    return;
  }
  _timer += dt;
  // Counts only while the area may spread, so a paused spread keeps its size and later goes on
  // from there.
  if (_isSpreading) _spreadTime += dt;
}

// For 3 deliveries in 6 seconds the interval is 2: mode 1 makes them due at 0, 2 and 4 seconds,
// mode 2 at 2, 4 and 6. In other modes each step delivers until the count is used up.
float SingleSkillEffect::GetEffectInterval() const {
  switch (_effectItem->EffectTimer) {
    case 1: return _interval * static_cast<float>(_effectIndex);
    case 2: return _interval * static_cast<float>(_effectIndex + 1);
    default: return 0;
  }
}

void SingleSkillEffect::SendEffectBuffs(float dt) {
  const SkillEffectItemData& item = *_effectItem;
  if (item.EffectBuffs.empty() || _effectIndex >= _effectCount) return;
  // At most one delivery goes out per step, so after a long frame the overdue ones follow on the
  // next steps, unless the effect ends first.
  if (_effectTimer >= GetEffectInterval()) {
    ++_effectIndex;
    DoSendBuffJob(item.EffectBuffs, true);
  }
  _effectTimer += dt;
}

bool SingleSkillEffect::IsEffectTimesEnough(int count) const {
  return _effectItem->CanEffectTimes == 0 || count < _effectItem->CanEffectTimes;
}

bool SingleSkillEffect::CountEffectiveTime() {
  ++_effectiveTimes;
  return !IsEffectTimesEnough(_effectiveTimes);
}

void SingleSkillEffect::DoSendBuffJob(const std::vector<int>& buffs, bool isEffectBuff) {
  if (IsAuraSkill()) {
    HandleAuraBuffs(buffs);
    return;
  }
  if (!Actor::Services().Battle->IsCheckPointBattle()) return;
  HandleCommonBuffs(buffs, isEffectBuff);
}

void SingleSkillEffect::HandleCommonBuffs(const std::vector<int>& buffs, bool isEffectBuff) {
  if (SkillEffectManager* manager = Manager()) manager->HandleCommonBuffs(*this, buffs, isEffectBuff);
}

void SingleSkillEffect::HandleAuraBuffs(const std::vector<int>& buffs) {
  SkillEffectManager* manager = Manager();
  if (!manager || !_currentSkill) return;
  for (const int buffId : buffs) manager->HandleAuraSkillEffect(buffId, _effectItem->TargetSide, _currentSkill->Level());
}

float SingleSkillEffect::RawRangeValue(int index) const {
  const auto& values = _effectItem->RangeValue;
  return index >= 0 && static_cast<std::size_t>(index) < values.size() ? values[static_cast<std::size_t>(index)] : 0.0f;
}

// Only the index in the first parameter changes, by the second parameter per second of spreading,
// up to the third. Size 2 with growth 1.5 and limit 8 is 5 after 2 seconds and 8 from 4 seconds
// on. With negative growth the limit is a lower bound.
float SingleSkillEffect::GetRangeValue(int index) const {
  const SkillEffectItemData& item = *_effectItem;
  const float raw = RawRangeValue(index);
  if (!item.CanChangeRangeValue || !item.ChangeRangeValueParams || item.ChangeRangeValueParams->size() < 3) return raw;
  const auto& params = *item.ChangeRangeValueParams;
  if (index != static_cast<int>(params[0])) return raw;
  const float growth = params[1];
  const float limit = params[2];
  const float value = raw + growth * _spreadTime;
  return growth > 0 ? std::min(value, limit) : std::max(value, limit);
}

// Type 0 spreads without condition, 1 while the manager finds no target and 2 while it finds one;
// other types do not spread. The list's emptiness is read before the list is handed back.
bool SingleSkillEffect::CanSpread() {
  const int stop = _effectItem->StopChangeRangeType;
  if (stop == 0) return true;
  if (stop != 1 && stop != 2) return false;
  SkillEffectManager* manager = Manager();
  if (!manager) return false;
  ActorList targets = manager->ConfirmAttackTargets(*this);
  const bool found = !targets.empty();
  manager->StoreActorList(std::move(targets));
  return stop == 1 ? !found : found;
}

void SingleSkillEffect::RefreshSpreadEffectState() {
  const SkillEffectItemData& item = *_effectItem;
  if (!item.CanChangeRangeValue || !item.ChangeRangeValueParams || item.ChangeRangeValueParams->size() < 3) return;
  zarn::engine::Animator* animator = _animator.Get();
  if (!CanSpread()) {
    _isSpreading = false;
    if (animator) animator->SetSpeed(0);
    return;
  }
  _isSpreading = true;
  const auto& params = *item.ChangeRangeValueParams;
  const int index = static_cast<int>(params[0]);
  const float growth = params[1];
  const float limit = params[2];
  const float value = GetRangeValue(index);
  const float raw = RawRangeValue(index);
  // Growing uses the share of the limit, so 5 of 8 gives 0.625; shrinking uses the share lost, so
  // 6 down to 3 gives 0.5. A zero divisor leaves 1, which counts as fully spread.
  float position = 1.0f;
  if (growth > 0) {
    if (limit != 0) position = value / limit;
  } else if (raw != 0) {
    position = 1.0f - value / raw;
  }
  if (position >= 1.0f) {
    if (animator) animator->SetSpeed(1);
    if (params.size() > 4 && params[4] == 1) DoDestroyJob();
    return;
  }
  if (animator) {
    animator->Play(kSpreadState, -1, position);
    animator->SetSpeed(0);
  }
}

void SingleSkillEffect::ShowProgress(float speed, float normalizedTime) {
  if (zarn::engine::Animator* animator = _animator.Get()) {
    animator->Play(kProgressState, -1, normalizedTime);
    animator->SetSpeed(speed);
  }
}

// A side must exceed the limit, not just reach it. With limit 1, two of the own side give Forward,
// or Pause in the two-sided modes once an opponent is there; a single own actor gives None.
// Reverse needs no own actor, two others and the inversion mode.
SingleSkillEffect::ProgressEffectState SingleSkillEffect::CurrentProgressSituation() {
  SkillEffectManager* manager = Manager();
  if (!manager || !WarHeadObject()) return ProgressEffectState::None;
  const SkillEffectItemData& item = *_effectItem;
  const int otherSide = item.TargetSide == 2 ? 1 : 2;
  ActorList own = manager->ConfirmRangeTargets(*this, item.TargetSide, true);
  ActorList other = manager->ConfirmRangeTargets(*this, otherSide, true);
  const int a = static_cast<int>(own.size());
  const int b = static_cast<int>(other.size());
  manager->StoreActorList(std::move(own));
  manager->StoreActorList(std::move(other));
  const int limit = item.LowerLimitCount;
  const auto mode = static_cast<ProgressEffectType>(item.ProgressMode);
  if (mode == ProgressEffectType::OneSide) return a > limit ? ProgressEffectState::Forward : ProgressEffectState::None;
  if (a > limit) return b == 0 ? ProgressEffectState::Forward : ProgressEffectState::Pause;
  if (a > 0) return ProgressEffectState::None;
  return b > limit && mode == ProgressEffectType::BothSideCanInversion ? ProgressEffectState::Reverse : ProgressEffectState::None;
}

void SingleSkillEffect::RefreshProgressEffectState(float dt) {
  const SkillEffectItemData& item = *_effectItem;
  if (!item.IsProgressEffectType || _isReady) return;
  ProgressEffectState state = CurrentProgressSituation();
  // With neither side pushing, the progress drifts back towards 0: 0.4 is drained by Reverse and
  // -0.4 raised by Forward. The tolerance lets a tiny float remainder count as 0. Pause, in
  // contrast, holds the value.
  if (state == ProgressEffectState::None) {
    if (std::fabs(_progressPercent) < 0.000001f) state = ProgressEffectState::None;
    else state = _progressPercent > 0 ? ProgressEffectState::Reverse : ProgressEffectState::Forward;
  }
  _progressEffectState = state;
  // In inversion mode separate times apply at or below 0, where Reverse fills the other side's
  // progress and Forward drains it. A step of 0.1 seconds with a time of 5 moves it by 0.02.
  const bool inversion = static_cast<ProgressEffectType>(item.ProgressMode) == ProgressEffectType::BothSideCanInversion;
  switch (state) {
    case ProgressEffectState::Reverse: {
      const float t = inversion && _progressPercent <= 0 ? item.ProgressForwardTimeInversion : item.ProgressReverseTime;
      _progressPercent -= ProgressStep(dt, t);
      ShowProgress(0, _progressPercent);
      // At -1 the other side has filled its half, and the effect ends without having acted.
      if (_progressPercent <= -1) DoDestroyJob();
      break;
    }
    case ProgressEffectState::Forward: {
      const float t = inversion && _progressPercent <= 0 ? item.ProgressReverseTimeInversion : item.ProgressForwardTime;
      _progressPercent += ProgressStep(dt, t);
      if (_progressPercent >= 1) {
        ShowProgress(1, 0.99f);
        _progressEffectState = ProgressEffectState::EffectExcuted;
        // Set before the nested step: an unready OnFrame would come back to this function, find
        // the progress full and call itself again and again.
        _isReady = true;
        OnFrame(0);
      } else {
        ShowProgress(0, _progressPercent);
      }
      break;
    }
    default: break;
  }
}

// An actor inside is offered each effect buff it lacks. Outside, a buff is stopped only if this
// effect's skill gave it, because the key holds just caster and buff id, and another skill of the
// same caster may have given the same buff.
void SingleSkillEffect::CheckIsInEffectRange(int actorId) {
  const SkillEffectItemData& item = *_effectItem;
  if (_isStop || !_isReady || !_isEffectExcuted || !item.IsCheckEffectByActorMove) return;
  SkillEffectManager* manager = Manager();
  BuffCarrier* found = BuffManager::BattleServices().GetActorByActorId(actorId);
  auto* carrier = dynamic_cast<ActorBuffCarrier*>(found);
  Actor* actor = carrier ? carrier->GetActor() : nullptr;
  if (!manager || !actor || !Caster()) return;
  const bool inside = manager->CheckActorIsInEffectRange(*this, *actor);
  for (const int buffId : item.EffectBuffs) {
    SingleBuff* live = carrier->Manager()->FindBuffByKey(BuffManager::GenerateBuffKey(_casterId, buffId));
    if (live) {
      const auto* giver = dynamic_cast<const BuffGivingSkill*>(live->Skill().get());
      if (!inside && giver && &giver->Given() == _currentSkill.get()) live->StopWork();
    } else if (inside) {
      if (const std::optional<BuffItem> buff = SkillEffectManager::ReadBuffItem(buffId, _effectId))
        manager->OfferBuff(*actor, *buff, *this, 1);
    }
  }
}

void SingleSkillEffect::OnCheckIsInEffectRange(const std::any*, ZarnNotification::ZarnEventArgs* e) {
  if (!e) return;
  if (const int* actorId = e->Data().Get(ArgKeys::actorId)) CheckIsInEffectRange(*actorId);
}

void SingleSkillEffect::Subscribe() {
  if (_isEventAdded) return;
  NotificationCenter& center = NotificationCenter::GetInstance();
  const auto self = shared_from_this();
  center.AddEventHandler(Events::CHECK_IS_IN_EFFECT_RANGE, EventHandler::Bind<&SingleSkillEffect::OnCheckIsInEffectRange>(self));
  center.AddEventHandler(Events::ACTOR_IS_BIRTH, EventHandler::Bind<&SingleSkillEffect::OnCheckIsInEffectRange>(self));
  _isEventAdded = true;
}

// Also runs from the destructor, where shared_from_this would throw; the pointer made below
// carries only the address and owns nothing. The events must match those in Subscribe, or a
// handler would stay behind.
void SingleSkillEffect::Unsubscribe() {
  if (!_isEventAdded) return;
  _isEventAdded = false;
  NotificationCenter& center = NotificationCenter::GetInstance();
  // The handlers are keyed by receiver address and method; a weak owner is not needed to remove them.
  const std::shared_ptr<SingleSkillEffect> self(std::shared_ptr<SingleSkillEffect>{}, this);
  center.RemoveEventHandler(Events::CHECK_IS_IN_EFFECT_RANGE, EventHandler::Bind<&SingleSkillEffect::OnCheckIsInEffectRange>(self));
  center.RemoveEventHandler(Events::ACTOR_IS_BIRTH, EventHandler::Bind<&SingleSkillEffect::OnCheckIsInEffectRange>(self));
}

// Leaves a placed particle where it is. Only an effect that checks movement asks for its effect
// buffs to be deleted. The stop flag is set before those notifications, so a call that comes back
// during one returns at once.
void SingleSkillEffect::StopWork() {
  if (_isStop) return;
  Unsubscribe();
  _isReady = false;
  _isStop = true;
  _isEffectExcuted = false;
  if (!_effectItem->IsCheckEffectByActorMove) return;
  ZarnNotification::ZarnEventArgs args;
  for (const int buffId : _effectItem->EffectBuffs) {
    args.Data().Clear();
    args.Data().Add(ArgKeys::buffKey, BuffManager::GenerateBuffKey(_casterId, buffId));
    args.Data().Add(ArgKeys::skillId, _currentSkill ? _currentSkill->Item->ItemID : 0);
    NotificationCenter::GetInstance().PostNotification(Events::DELETE_BUFF, nullptr, &args);
  }
}

void SingleSkillEffect::DoDestroyJob() {
  // The particle is released even if the effect was stopped earlier, since only StopWork returns
  // early on a second call.
  StopWork();
  if (!_needDestroyParticle) return;
  _needDestroyParticle = false;
  SceneObject* particle = _warHeadSceneObject.Get();
  _warHeadSceneObject.Reset();
  if (!particle) return;
  if (_effectItem->NeedDispappearedEffect) ZarnAux::CtrlUtilities::PlayDispappearedEffect(*particle);
  else if (ActorAvatarSource* source = Actor::Services().Avatars.get()) source->Store(particle, 0);
}

// Unlike DoDestroyJob, it neither stops the effect nor plays the disappearing effect, so a caller
// that wants the effect ended must stop it too.
void SingleSkillEffect::ClearParticle() {
  if (!_needDestroyParticle) return;
  _needDestroyParticle = false;
  SceneObject* particle = _warHeadSceneObject.Get();
  _warHeadSceneObject.Reset();
  if (particle)
    if (ActorAvatarSource* source = Actor::Services().Avatars.get()) source->Store(particle, 0);
}

}  // namespace ZarnGamePlay
