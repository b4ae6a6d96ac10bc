#pragma once
// One running skill effect of a caster: a pooled plain object that waits out
// its delay, sends its start buffs, sends its repeated buffs at their interval
// (or to actors entering and leaving its area), sends its end buffs and ends
// after its duration. It may place a particle first, grow its area over time
// (spread) or fill up before it acts (progress). Who receives a buff list is
// the caster's SkillEffectManager's business.
//
// A pooled effect keeps its fields, so StartWork sets every one again; a
// particle that arrives after the effect was reused is handed back unused.
// Stopping twice does nothing the second time. Main thread only.
#include "battle/actors/ActorServices.h"
#include "platform/engine/Vector3.h"
#include "records/skills/SkillEffectItem.h"
#include "shell/EventHandler.h"

#include <any>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace zarn::engine {
class Animator;
class SceneObject;
}  // namespace zarn::engine

namespace ZarnNotification {
class ZarnEventArgs;
}

namespace ZarnGamePlay {

class Actor;
class Skill;
class SkillEffectManager;

// Which effect list of a skill is meant.
enum class SkillEffectiveTimeTypes : std::int32_t { None = 0, Common = 1, Warhead_Disappear = 2, StartPerformingSkill = 3 };

class SingleSkillEffect : public std::enable_shared_from_this<SingleSkillEffect> {
public:
  enum class ProgressEffectState : std::int32_t { None = 0, Forward = 1, Reverse = 2, EffectExcuted = 3, Pause = 4 };
  enum class ProgressEffectType : std::int32_t { OneSide = 0, BothSideCanInversion = 1, BothSidePause = 2 };

  SingleSkillEffect() = default;
  ~SingleSkillEffect();
  SingleSkillEffect(const SingleSkillEffect&) = delete;
  SingleSkillEffect& operator=(const SingleSkillEffect&) = delete;

  // Sets the effect up for `caster` and configures it from the effect record;
  // an effect without particle (and not a progress effect) takes its first
  // step at once.
  void StartWork(Actor* caster, int effectId, Actor* lockedTarget, std::shared_ptr<Skill> currentSkill,
                 zarn::engine::SceneObject* warHeadGo, const zarn::engine::Vector3& locatorPosition, int attackCount);
  // One step of `dt` game seconds.
  void OnFrame(float dt);
  void StopWork();
  // Stops and lets a placed particle disappear (or go back to the pool).
  void DoDestroyJob();
  // A placed particle goes back to the pool at once.
  void ClearParticle();

  // The current size at that index of the record's RangeValue (0 when
  // missing); the spreading index grows with the spread time up to its limit.
  [[nodiscard]] float GetRangeValue(int index) const;
  // The raw record size at that index (0 when missing).
  [[nodiscard]] float RawRangeValue(int index) const;
  // CanEffectTimes is 0 or `count` is below it.
  [[nodiscard]] bool IsEffectTimesEnough(int count) const;
  // Seconds after acting when the next repeated delivery falls due.
  [[nodiscard]] float GetEffectInterval() const;

  // Movement checks: the actor of the id left or entered the area.
  void CheckIsInEffectRange(int actorId);

  // --- what the area and delivery read
  [[nodiscard]] int EffectId() const noexcept { return _effectId; }
  [[nodiscard]] const SkillEffectItem& EffectItem() const noexcept { return _effectItem; }
  // Null once the actor is gone.
  [[nodiscard]] Actor* Caster() const noexcept { return _actorHandle.Get(); }
  [[nodiscard]] Actor* LockedTarget() const noexcept { return _lockedHandle.Get(); }
  [[nodiscard]] const std::shared_ptr<Skill>& CurrentSkill() const noexcept { return _currentSkill; }
  // The projectile that started the effect, or its particle once placed.
  [[nodiscard]] zarn::engine::SceneObject* WarHeadObject() const;
  [[nodiscard]] int AttackCount() const noexcept { return _attackCount; }
  [[nodiscard]] bool IsStop() const noexcept { return _isStop; }
  [[nodiscard]] bool IsEffectExcuted() const noexcept { return _isEffectExcuted; }
  [[nodiscard]] bool IsReady() const noexcept { return _isReady; }
  [[nodiscard]] float Interval() const noexcept { return _interval; }
  [[nodiscard]] int EffectCount() const noexcept { return _effectCount; }
  [[nodiscard]] float EffectDuration() const noexcept { return _effectDuration; }
  [[nodiscard]] int EffectiveTimes() const noexcept { return _effectiveTimes; }
  [[nodiscard]] ProgressEffectState ProgressState() const noexcept { return _progressEffectState; }
  [[nodiscard]] float ProgressPercent() const noexcept { return _progressPercent; }

  // A repeated delivery reached one receiver; true once CanEffectTimes is reached.
  bool CountEffectiveTime();

private:
  void ConfigSkillEffect();
  void PlaceParticle(const std::string& url);
  void OnParticleArrived(zarn::engine::SceneObject* particle);
  void SendEffectBuffs(float dt);
  void DoSendBuffJob(const std::vector<int>& buffs, bool isEffectBuff);
  void HandleCommonBuffs(const std::vector<int>& buffs, bool isEffectBuff);
  void HandleAuraBuffs(const std::vector<int>& buffs);
  void RefreshSpreadEffectState();
  [[nodiscard]] bool CanSpread();
  void RefreshProgressEffectState(float dt);
  [[nodiscard]] ProgressEffectState CurrentProgressSituation();
  void ShowProgress(float speed, float normalizedTime);
  [[nodiscard]] bool IsAuraSkill() const;
  [[nodiscard]] SkillEffectManager* Manager() const;
  void Subscribe();
  void Unsubscribe();
  void OnCheckIsInEffectRange(const std::any* sender, ZarnNotification::ZarnEventArgs* e);

  zarn::engine::Handle<Actor> _actorHandle;
  int _casterId = 0;
  int _effectId = 0;
  zarn::engine::Handle<Actor> _lockedHandle;
  std::shared_ptr<Skill> _currentSkill;
  zarn::engine::Handle<zarn::engine::SceneObject> _warHeadSceneObject;
  zarn::engine::Vector3 _locatorPosition;
  zarn::engine::Handle<zarn::engine::Animator> _animator;
  float _timer = 0;
  float _effectTimer = 0;
  float _interval = 0;
  bool _isSpreading = false;
  float _spreadTime = 0;
  ProgressEffectState _progressEffectState = ProgressEffectState::None;
  float _progressPercent = 0;
  bool _isReady = false;
  bool _needDestroyParticle = false;
  bool _isEffectExcuted = false;
  bool _isEndBuffsSent = false;
  int _effectIndex = 0;
  int _effectiveTimes = 0;
  int _attackCount = 0;
  bool _isStop = true;
  bool _isEventAdded = false;
  float _effectDuration = 0;
  int _effectCount = 0;
  bool _isCheckEffectByActorMoveStart = false;
  // Raised by every StartWork, so a particle of an earlier use is not taken.
  std::uint64_t _generation = 0;
  SkillEffectItem _effectItem;
};

}  // namespace ZarnGamePlay
