#pragma once
// The scene component of one battle unit: its identity (side, battle id,
// kind, owner), its life state and checkpoint-battle sub-state bits, its hero,
// its avatar with animator and body-part locators, its locked and default
// targets, and its attack timing. Birth and death of the avatar, its looks
// and shadows are in ActorAvatar.cpp; walking, the skill self-rotation, the
// knock-up and the whirlwind in ActorMotions.cpp. Subclasses (client,
// summoned, server-driven units, position markers) replace the virtual slots.
// Main thread only.
#include "battle/actors/ActorBuffState.h"
#include "battle/actors/ActorServices.h"
#include "platform/engine/Component.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zarn::engine {
class Animator;
class MaterialRecorder;
class CharacterController;
class CapsuleVolume;
class Transform;
}  // namespace zarn::engine

namespace ZarnNotification {
class ZarnEventArgs;
}

namespace ZarnGamePlay {

class ActorSkillManager;
class FindAttackTargetsAI;
class Hero;
class Skill;
class SkillBehaviour;
class SkillCaster;

enum class ActorType : std::int32_t { None = 0, Actor = 1, Summon = 2, Trap = 3 };

// The avatar's parts as its template holds them: shadow casters, the body
// and accessory material consoles, and the body-part locators (indexed by
// Actor::Locators).
class ComponentLocator : public zarn::engine::Component {
public:
  static constexpr int kLocatorCount = 7;
  // Objects with a skinned mesh renderer below the avatar, then those with a
  // mesh renderer.
  std::vector<zarn::engine::SceneObject*> shadowCasters;
  zarn::engine::MaterialRecorder* bodyMaterialConsole = nullptr;       // may be null
  zarn::engine::MaterialRecorder* accessoryMaterialConsole = nullptr;  // may be null
  std::array<zarn::engine::Transform*, kLocatorCount> BodyPartsLocator{};

  // Fills shadowCasters from the avatar's children (inactive ones too).
  void CollectShadowCasters();
  // Walks the children of `part` depth-first and stores "head", "body",
  // "foot", "head_2", "body_2", "foot_2" at 1 to 6 (a later match wins).
  void CollectBodyPartsLocator(zarn::engine::Transform& part);
  // Registers a planar shadow for every active caster (models shown outside
  // battle; in battle the battle flow registers them).
  void AddAvatarShadow();
  void DeleteAvatarShadow();
  [[nodiscard]] const std::vector<int>& PlanarShadowCasterIDs() const noexcept { return _planarShadowCasterIDs; }

protected:
  // Collects the shadow casters of a template's avatar.
  void OnCreated() override;

private:
  std::vector<int> _planarShadowCasterIDs;
};

class Actor : public zarn::engine::Component {
public:
  // Takes the unit's working storage (target lists, aura attributes, its
  // caster view and buff state) as it is built, so that a unit built before
  // the battle and activated in it takes nothing from the heap then.
  Actor();

  enum class States : std::int32_t { None = 0, Born = 1, StandBy = 2, Patrolling = 3, InCheckPointBattle = 4, Dying = 5, Dead = 6, Pose = 7 };
  enum class InCheckPointBattleState : std::int32_t {
    None = 0,
    Idle = 1,
    FindTarget = 2,
    MovingTowardTarget = 4,
    MovingAroundTarget = 8,
    StopAroundTarget = 16,
    GoToBattlePosition = 32,
    NormalAttacking = 64,
    SkillAttacking = 128,
    InAttackinterval = 256,
    StrategyMoving = 512,
    MovingToTargetPosition = 1024,
  };
  enum class WindState : std::int32_t { None = 0, WindIng = 1, WindEnd = 2 };
  enum class Locators : std::int32_t {
    None = 0, Head_Bone = 1, Body_Bone = 2, Foot_Bone = 3, Head = 4, Body = 5, Foot = 6,
    Owner_Local_Pos = 7, Owner_Nearby_Pos = 8, Target_Local_Pos = 9, Target_Nearby_Pos = 10,
  };
  using AvatarCallback = std::function<void(Actor*)>;

  // Room kept in the lists of locked targets, taken when the unit is created.
  static constexpr std::size_t kLockedTargetRoom = 20;
  // The smallest attack speed; keeps the attack interval finite.
  static constexpr float kMinAttackSpeed = 0.05f;
  // Seconds a unit waits in Dying for its death animation when the avatar has
  // no death clip.
  static constexpr float kDefaultDeathFallback = 3.0f;
  // Walking speed of Move.
  static constexpr float kMoveSpeed = 5.5f;
  // The contact layer of the units' bodies. Bodies want no contacts with one
  // another (nothing on a unit reacts to them, and a melee crowd would make
  // every pair of its units one); triggers and warheads still want them.
  static constexpr int kBodyContactLayer = 2;

  // The services of every actor (the start-up library sets them).
  static void SetServices(ActorServices services);
  // Inline: every unit asks for them several times a step.
  [[nodiscard]] static ActorServices& Services() {
    static ActorServices services = DefaultServices();
    return services;
  }

  // --- identity and accessors
  BattleSide Side = BattleSide::AllSide;
  States State = States::None;
  ActorType Type = ActorType::None;
  Actor* Owner = nullptr;
  bool CanBeChoosed = false;
  int ActorId = 0;
  bool IsMyActor = false;
  bool IsDisplayDeadFx = true;
  bool IsAlliance = false;
  bool InTeamFormation = false;
  bool IsInBattlePostion = false;
  // The buffs silence the unit (mirrored from its cast counter).
  bool CanNotCastSkill = false;
  float SortDataForFloat = 0;
  zarn::engine::Vector3 OldLocalScale{};
  // The skill being performed or prepared.
  std::shared_ptr<Skill> CurrentSkill;
  // The actor as its skills see it, made on first use and kept for the actor's life.
  [[nodiscard]] const std::shared_ptr<SkillCaster>& CasterView();
  // The avatar's shadow casters and the planar shadows registered for them.
  std::vector<zarn::engine::SceneObject*> SkinMeshRenders;
  std::vector<int> PlanarShadowCasterIDs;
  // What this actor's auras add to the player team's and to the enemy team's
  // attributes, by attribute index (sized by its skill manager).
  std::vector<float> PlayerAuraAttributes;
  std::vector<float> EnemyAuraAttributes;

  [[nodiscard]] const std::shared_ptr<Hero>& GetHero() const noexcept { return _hero; }
  void SetHero(std::shared_ptr<Hero> hero) { _hero = std::move(hero); }
  [[nodiscard]] zarn::engine::SceneObject* Avatar() const noexcept { return _avatar; }
  [[nodiscard]] zarn::engine::Animator* ActorAnimator() const noexcept { return _animator; }
  [[nodiscard]] bool IsDead() const noexcept { return _isDead; }
  [[nodiscard]] bool IsInstantiated() const noexcept { return _isInstantiated; }
  // Damage is taken only while true; never for a unit without character.
  [[nodiscard]] bool CanBeAttack() const { return _canBeAttack && !IsTeamSoulUnit(); }
  void SetActorCanBeAttack(bool state) noexcept { _canBeAttack = state; }
  [[nodiscard]] int MaterialPreset() const noexcept { return _originalMaterialPreset; }
  [[nodiscard]] int SpecialEffectPreset() const noexcept { return _originalSpecialEffectPreset; }

  // The unit's buff counters; null for a unit without buffs.
  [[nodiscard]] ActorBuffState* BuffState() const noexcept { return _buffState.get(); }
  void SetBuffState(std::shared_ptr<ActorBuffState> state) { _buffState = std::move(state); }
  // The sibling target search (looked up on first use).
  [[nodiscard]] FindAttackTargetsAI* GetFindAttackTargetsAI() const;

  // A unit whose hero has no character record (the team soul): it takes no
  // damage and is never a damage target.
  [[nodiscard]] bool IsTeamSoulUnit() const;

  // --- derived values
  [[nodiscard]] float ActorRadius() const noexcept { return _colliderRadius * _currentScalingSize; }
  [[nodiscard]] float ActorHeight() const;
  [[nodiscard]] float ActorSpeed() const;
  [[nodiscard]] BattleSide GetOppositeSide() const noexcept {
    return Side == BattleSide::Player ? BattleSide::Enemy : BattleSide::Player;
  }
  [[nodiscard]] bool CanBeRenderer() const;

  // --- sub-state bits
  virtual void TurnOnBattleState(InCheckPointBattleState state);
  virtual void TurnOffBattleState(InCheckPointBattleState state);
  [[nodiscard]] bool IsTurnedOn(InCheckPointBattleState state) const noexcept {
    return (static_cast<int>(_inCheckPointBattleState) & static_cast<int>(state)) != 0;
  }
  void TurnOffAllBattleState(InCheckPointBattleState exceptState);
  [[nodiscard]] InCheckPointBattleState BattleStateBits() const noexcept { return _inCheckPointBattleState; }

  // --- life state
  virtual void SetActorState(States newState) { State = newState; }
  virtual void CheckActorState();
  virtual void StartStandby();
  void StartStandByForTeach();
  void InitActorData();
  // Moves the position locator around the boss while circling (each physics step).
  virtual void RefreshPositionLocator();

  // --- targets
  void SetLockedTargets(const ActorList& targets);
  [[nodiscard]] const ActorList& GetLockedTargets() const noexcept { return _lockedTargets; }
  [[nodiscard]] Actor* GetDefaultAttackTarget() const noexcept { return _defaultAttackTarget; }
  void SetActorDefaultTarget(Actor* target) noexcept { _defaultAttackTarget = target; }
  void ConfirmDefaultAttackTarget();
  void ForcetRefreshDefaultAttackTarget();

  // --- attack timing (the speed never below kMinAttackSpeed)
  [[nodiscard]] float GetAttackSpeed() const;
  [[nodiscard]] float GetAttackInterval() const;
  void SetAttackIntervalLimits(float minBonus, float maxBonus) noexcept {
    _minAttackIntervalBonus = minBonus;
    _maxAttackIntervalBonus = maxBonus;
  }

  // --- motions: walking, skill self-rotation, knock-up and whirlwind
  // Walks to `position`; `callBack` runs on arrival.
  void Move(const zarn::engine::Vector3& position, std::function<void()> callBack);
  // Starts the current skill's self-rotation when its record asks for one.
  void RotateAttackerBySkill();
  // One physics step of the self-rotation.
  void InSelfRotation();
  // Turns toward the default target (frame time x 5, snapping within 3 degrees).
  void RotationToDefault();
  // Starts a knock-up of `time` seconds, or lengthens the running one.
  void SoarInAir(float time);
  // One physics step of the knock-up.
  void SoarFlying();
  // Back to the height before the knock-up; the knock-up ends.
  void StopSoarFly();
  // Counts whirlwind effects (+1 or -1); the unit spins while any is active.
  void Wind(int addCount);
  // Where a follow-target self-rotation turns to.
  [[nodiscard]] virtual zarn::engine::Vector3 GetRotateTargetPos() const;
  [[nodiscard]] bool IsSelfRotating() const noexcept { return _isSelfRotating; }
  [[nodiscard]] bool IsSoaring() const noexcept { return _isSoar; }
  [[nodiscard]] WindState CurrentWindState() const noexcept { return _windState; }
  [[nodiscard]] const zarn::engine::Quaternion& AttackRotation() const noexcept { return _attackRotation; }
  // Turns toward the first locked target while attacking (physics step x 5).
  void RotationToTarget();

  // --- skill performance and attack range (ActorCombatMotions.cpp)
  // Degrees per physics step of circling the boss (sign: the sense).
  float AroundDirection = 0;
  // The unit's place around the boss in battle mode B.
  zarn::engine::Transform* PositionLocator = nullptr;
  // Seconds of the pause after circling.
  static constexpr float kStopAroundInterval = 0.5f;
  // Seconds between the effect-range checks while circling.
  static constexpr float kEffectCheckInterval = 0.1f;
  virtual void StartAroundTarget(float direction);
  virtual void StartSlideMoveAroundTarget(float direction);
  virtual void StopAroundTarget();
  // The step action of the pause after circling.
  virtual void InStopAroundTarget();
  // Stores the place around the boss relative to the team centre `centerPos`.
  void RecordPosInfoToCenter(const zarn::engine::Vector3& centerPos);
  void DoMoveAroundJob();
  void DoSlideAroundJob();
  void NeedSingleEffectCheckSelf();
  void NotifySingleEffectCheckSelf();
  [[nodiscard]] bool IsAroundingTarget() const noexcept { return _isAroundingTarget; }
  [[nodiscard]] float AroundAngle() const noexcept { return _aroundAngle; }
  [[nodiscard]] float AroundRadius() const noexcept { return _aroundRadius; }
  // The row name of the unit in its formation ("FrontRow", "BackRow", ...).
  std::string FormationSequence;
  // Mode B tests the attack range too.
  bool UseAttackRangeInModeB = false;
  // The interruption at this moment is a perfect one (shown by the hint).
  bool IsValideInterruptCurrentSkill = false;
  // Row limits of a long-range unit: distance to the enemy front along the battle direction.
  static constexpr float kMiddleToFront = 4.5f;
  static constexpr float kMiddleAToFront = 7.0f;
  static constexpr float kMiddleBToFront = 9.5f;
  static constexpr float kBackToFront = 12.5f;
  [[nodiscard]] SkillBehaviour* CurrentSkillBehaviour() const noexcept { return _currentSkillBehaviour.Get(); }
  void StartNormalAttack();
  // Performs CurrentSkill's action `index` on the locked targets.
  void StartPerformingSkill(int index);
  void OnAttackAnimationEvent();
  void OnMultiAttackAnimationEvent();
  void OnActorHitRunStart() noexcept { _isHintAndRun = true; }
  void OnActorHitRunEnd();
  // Stops the current performance; CurrentSkill stays set.
  virtual void StopSkillAttack();
  void EventForSkillIsInterrupting();
  [[nodiscard]] bool IsPerformingSkill() const noexcept { return _isStartPerforming; }
  [[nodiscard]] bool IsInAttackRange(const Actor* target, float range);
  [[nodiscard]] bool CheckInAttackRange(const Actor* target, float range);
  [[nodiscard]] bool IsInAttackRangeByShort(const Actor* target, float range) const;
  // The distance to the default target along the battle direction, one decimal.
  [[nodiscard]] float GetSelf2EnemyDistance() const;
  // Skill timings, divided by the expedite speed when the record allows it.
  [[nodiscard]] float GetSkillReleaseRate(const Skill& skill) const;
  [[nodiscard]] float GetSkillSingDurationRate(const Skill& skill) const;
  [[nodiscard]] float GetSkillGuideDurationRate(const Skill& skill) const;
  [[nodiscard]] float GetSkillEffectIntervalRate(const Skill& skill) const;
  [[nodiscard]] float GetSkillFirstHitPointsTime(const Skill& skill) const;
  [[nodiscard]] float GetSkillValideInterruptTime(const Skill& skill) const;
  void SetAnimatorAttackSpeed(float speed);
  // Playback speed 1 becomes 2, any other becomes 1.
  void SetAnimatorSpeed();
  // "Direction" 1, -1 or 0 by the sign of `direction`.
  void SetAnimatorMoveDirection(float direction);
  // Unless a performance runs, the hit-and-run animation ends.
  void DoStopAroundJob();

  // --- abnormal states, interruption and avatar changes (ActorAbnormal.cpp)
  virtual void AddAbnormalState(const std::string& actionName) { _abnormalActionName = actionName; }
  void StartAbnormalAction();
  virtual void RemoveAbnormalState();
  void EndAbnormalAction();
  virtual void GetSkillInterrupted();
  virtual void GetSkillInterruptedForce();
  void ShowInterruptHint();
  void ChangeActorToSheep(int id);
  void OnChangeSheepEnd();
  void ChangeActorAvatar(const std::string& url);
  void ChangeHeroAvatarCallBack(Actor* actor);
  // Multiplies the avatar's size by `scale`.
  void ChangeAvatarScale(float scale);
  // Takes the avatar's body capsule (if it has one) and puts it on the
  // bodies' contact layer.
  void TakeBodyCapsule(zarn::engine::SceneObject& avatar);
  void SetAvatarStage(int stage) noexcept { _avatarStage = stage; }
  [[nodiscard]] int AvatarStage() const noexcept { return _avatarStage; }
  [[nodiscard]] float CurrentScalingSize() const noexcept { return _currentScalingSize; }

  // --- the battle behaviour of the actor kinds that fight on their own
  // (ClientActor); nothing here.
  // Walks the patrol path from way point `wayPointIndex` at formation place
  // `posIndex`; `callBackFunc` runs at the last way point.
  virtual void StartPatrolling(int pathIndex, int posIndex, std::function<void()> callBackFunc, int wayPointIndex) {}
  // The same walk, whose callback runs only while `guard`'s object lives, so
  // that the callback may reach that object by a plain pointer and be stored
  // without an allocation. By default the guard goes into the callback.
  virtual void StartPatrolling(int pathIndex, int posIndex, std::function<void()> callBackFunc, int wayPointIndex,
                               zarn::engine::Handle<const zarn::engine::detail::Tracked> guard);
  // Starts the fight of a section.
  virtual void StartCheckPointBattle() {}
  // Re-forms the team around the boss (StrategyMovingModes value).
  virtual void StartStrategyMoving(int mode) {}
  // Brings the actor back to a fresh life; `callBack` once it is ready.
  virtual void ResetState(AvatarCallback callBack) {}
  // Asks for the next order in a section's fight.
  virtual void AdjustActorBehaviour() {}
  // The motions buffs impose: a charge, a push back, a teleport to `target`, a new normal attack.
  virtual void SetActorToCharge(int buffKey) {}
  virtual void SetActorBeatBackState(float distance) {}
  virtual void SetActorToTeleSport(float value, Actor* target) {}
  virtual void SetActorResetNormalAttack() {}

  // Handler of the skill-release event; the subclasses release the skill.
  virtual void onSkillRelease(const std::any* sender, ZarnNotification::ZarnEventArgs* e) {}

  // --- the manual choice of a skill target
  // Marks the unit as one the player may tap as the skill's target.
  virtual void SetCanBeChoosedState(bool state) { CanBeChoosed = state; }
  // Releases the current skill on the chosen target (the actor kinds do).
  virtual void ReleaseSkillToChoosedTarget(Actor& target) {}
  virtual void HighLightActorByColor(BattleSide side) {}

  // --- other queries
  [[nodiscard]] bool CheckIsPlayerHero() const;
  [[nodiscard]] std::shared_ptr<Skill> GetSkillByID(int id) const;
  [[nodiscard]] virtual zarn::engine::Transform* GetActorPartByIndex(int index) const;

  // --- avatar, birth and death (ActorAvatar.cpp)
  void InstantiateAvatar(int itemId, bool needRefreshRadius, AvatarCallback callBack, bool needBirthParticleFX);
  void ChangeAvatar(const std::string& url, bool needRefreshRadius, AvatarCallback callBack);
  void InitAvatarData();
  void StoreAvatar();
  // The actor's own object is its avatar, as on a showcase model that got a
  // bare actor: its frame events come to this actor.
  void BindOwnAvatar() { BindAvatar(&Object()); }
  void SetActorToDead();
  // Fills the arguments of the unit's death event ahead of its death (before
  // its fight starts), so that dying posts them without allocating; arguments
  // filled before that still describe the unit are kept.
  void PrepareDeathArgs();
  // --- made ahead of a later birth (ActorAvatar.cpp)
  // Called on a spare unit of the battle's reserve before the battle's clock
  // starts: makes ahead what a birth and a death would otherwise allocate
  // during the battle (the death event's arguments with room for the unit's
  // name and tag, room for the avatar among the object's children; a
  // ClientActor adds its two locators). A unit born without it makes them when
  // it needs them.
  virtual void ReserveForBirth();
  // The reserve destroys a spare that was never born: what ReserveForBirth
  // made outside the unit's own object goes too.
  virtual void DropReservedForBirth() {}
  void ActorIsDying();
  void ActorIsDissolving();
  virtual void OnActorDead();
  virtual void ActorIsDead();
  virtual void OnActorBirth() { _isBirth = true; }
  // The HUD bound the actor's floating-number widget.
  virtual void LoadFloatingNumberSuccess() {}
  void OnActorIntroduceStart();
  // The boss introduction ends: 0.5 s later the boss's introduction panel.
  void OnActorIntroduceEnd();
  void AddShadow();
  // Material presets of the avatar's consoles (0 the plain look) and the soft
  // silhouette (special effect 1 on, 0 off); nothing without an avatar.
  void ChangeActorColor(int colorId);
  void ResetActorColor();
  void ChangeActorSpecialEffect(int specialId);
  void ResetSpecialEffect();
  // Applies the avatar's own presets after a set-up.
  void AdjustActorMaterial();
  // Coins falling from an enemy's head (1.5 s).
  void DisplayCoinDropParticleFX();
  // The unit falls off the field: dead, and its avatar drops 5 units in 1 s.
  void SetActorDrop();
  void DisplayDeathParticleFX();
  void PlayDeathAudio();
  void OnRetargetDefaultTarget(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void OnChangeAllianceRenderState(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void DestorySelf();
  // Colour code of a map-enemy record: below 1,000,000 a plain colour id with
  // no special effect; from 1,000,000 on (code - 1e6) / 1000 and (code - 1e6) % 1000.
  [[nodiscard]] static std::pair<int, int> SplitAvatarColor(int code) noexcept;

  // Seconds the unit waits in Dying for the death animation's event.
  [[nodiscard]] float DeathFallbackSeconds() const;

  // --- target hints, the click-shield button and the big-skill flash (ActorHints.cpp)
  static constexpr const char* kClickButtonTemplate = "ZarnTemplates/UI/BattleUI/Boss_Skill_ClickButton";
  static constexpr const char* kLockTargetCircle = "ZarnTemplates/Auxiliary/lock_target_circle";
  static constexpr const char* kSkillLightTemplate = "ZarnTemplates/Auxiliary/shanguang";
  static constexpr float kCastHintSeconds = 1.5f;
  static constexpr float kSkillLightSeconds = 1.0f;
  static constexpr int kSkillLightAudio = 3001;
  // A boss marks its targets with a circle for the skill's action time; a
  // player hero's small or big skill shows a cast hint under itself and an
  // ant line to every other target; other actors show nothing.
  void NoticeLockedTargets();
  void NoticeTargetsByBoss();
  void NoticeTargetsByPlayer();
  // The template at `url` on this actor, back to the pool after `duration`.
  void ShowBeLockedHint(const std::string& url, float duration);
  void ShowAntLine(Actor& target, float duration);
  // The button of a click shield over this actor, for `attacker`.
  void ShowClickSkillButton(Actor* attacker);
  void DestroyClickSkillButton();
  [[nodiscard]] zarn::engine::SceneObject* ClickSkillButton() const noexcept { return _clickSkillButton.Get(); }
  // The flash of a big skill.
  virtual void PlaySkillEffect() { ShowSkillLight(); }
  void ShowSkillLight();
  void ChangeParticlesLayer(int layer);
  // The cast bar of a skill with a sing or guide duration.
  void ShowSkillProgress();
  // Whether a skill released without its casting phases shows its name over
  // the actor: no actor shows one.
  [[nodiscard]] bool CanShowSkillName(const Skill&) const noexcept { return false; }

  // --- damage, shields and death (ActorDamage.cpp)
  // Takes `damage` (positive hurts, negative heals) from `attacker` (may be
  // null): the shields absorb, the pre-death triggers fire, NotDie keeps the
  // unit at 1, the hit points, bar and number change, then the unit dies by
  // its death modes or plays its hit reaction. On return `damage` holds what
  // reached the hit points. Ignored without hero, while the unit cannot be
  // attacked (a unit without character never can) and once it is dead.
  virtual void GetDamage(float& damage, Actor* attacker, DamageResultTypes damageResultType, BuffEffectType buffEffectType);
  // Dies by the first of the character record's death modes that holds.
  void CheckActorDeadState(Actor* attacker);
  void ActorBeHit();
  [[nodiscard]] bool IsBeHitting() const noexcept { return _isBeHitting; }
  [[nodiscard]] bool CanShowFloating(const Actor* attacker) const;
  void ShowDamageFloatingNumber(float damage, DamageResultTypes damageResultType, Actor* attacker,
                                BuffEffectType buffEffectType);
  void ShowShieldAbsorbDamage(float damage, const Actor* attacker);
  void ShowBlockDamageFloatingNumber(float damage);
  void ShowImmuneBuffFloating(int effectId);
  void ShowBuffEffectFloating(const std::string& effectName);
  // The status bar's shield and hit-point sliders.
  void SetProgressValue();
  void SetHpProgressValue();
  // Seconds a summon or trap lives (0: no limit) and has left; the battle ended for the unit.
  [[nodiscard]] float SurvivalTime() const noexcept { return _survivalTime; }
  [[nodiscard]] float LeftSurvivalTime() const noexcept { return _leftSurvivalTime; }
  void SetLeftSurvivalTime(float seconds) noexcept { _leftSurvivalTime = seconds; }
  void SetCurrentBattleEnd(bool ended) noexcept { _isCurrentBattleEnd = ended; }
  // Seconds since the last attack of the running attack interval.
  void SetIntervalTimecounter(float seconds) noexcept { _intervalTimecounter = seconds; }

protected:
  // What the services are until the start-up library sets them.
  static ActorServices DefaultServices();
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;
  void OnPhysicsStep() override;

  // Binds the avatar's components and animator; shared by both set-ups.
  void BindAvatar(zarn::engine::SceneObject* avatar);
  // Each character material console of the avatar (inactive parts too).
  template <class F> void ForEachPresetConsole(F&& f) const;
  // An avatar callback that runs arrived only while this actor lives; an
  // avatar arriving after the actor was destroyed goes back to the source.
  [[nodiscard]] ActorAvatarSource::Ready WhileAlive(ActorAvatarSource::Ready arrived);
  void FinishInstantiate(const AvatarCallback& callBack);
  // Sets up an avatar that came for InstantiateAvatar (at once from the
  // source's idle copies, or later through its callback), then its status
  // bar and skills; callBack runs once both are in.
  void AvatarArrived(zarn::engine::SceneObject* avatar, bool needRefreshRadius, AvatarCallback callBack,
                     bool needBirthParticleFX);
  zarn::engine::Routine WaitForSetDissolvingState();
  zarn::engine::Routine WaitForDeleteShadow();
  zarn::engine::Routine WaitForDeathEvent(float seconds);
  zarn::engine::Routine WaitForShowIntroducePanel();
  zarn::engine::Routine DropAvatar();
  zarn::engine::Routine StartWind();
  zarn::engine::Routine OnActorBeHitEnd();
  // The shields of the hero take their part of `damage` (ActorDamage.cpp).
  void RefreshSheildData(float& damage, BuffEffectType buffEffectType, const Actor* attacker);
  void GetSheildDamage(float& damage, const Actor* attacker);
  void GetCountSheildDamage(float& damage);

  zarn::engine::Animator* _animator = nullptr;
  int _animatorHitRunLayerIndex = 0;
  zarn::engine::CharacterController* _controller = nullptr;
  zarn::engine::CapsuleVolume* _capsuleCollider = nullptr;
  mutable FindAttackTargetsAI* _findAttackTargetsAI = nullptr;
  ComponentLocator* _componentLocator = nullptr;
  std::shared_ptr<ActorBuffState> _buffState;
  InCheckPointBattleState _inCheckPointBattleState = InCheckPointBattleState::None;
  bool _isMovingToTarget = false;
  bool _isDying = false;
  bool _isDissolving = false;
  bool _isDead = false;
  bool _isBeHitting = false;
  bool _isSelfRotating = false;
  bool _isStartPerforming = false;
  bool _isSlideMove = false;
  bool _isAroundingTarget = false;
  float _stopAroundTimer = 0;
  float _aroundAngle = 0;
  float _aroundRadius = 0;
  float _effectCheckTimer = 0;
  bool _isHintAndRun = false;
  std::string _abnormalActionName;
  zarn::engine::Handle<SkillBehaviour> _currentSkillBehaviour;
  float _selfRotateSpeed = 0;
  float _selfRotateDir = 0;
  float _selfRotateTimer = 0;
  zarn::engine::Quaternion _attackRotation = zarn::engine::Quaternion::Identity();
  // Knock-up: vertical acceleration, heights and times.
  float _accelerated = -10;
  float _originalPositionY = 0;
  float _soarTime = 0;
  float _totalShuFuTime = 0;
  float _currentY = 0;
  float _originalSoarY = 0;
  float _soarHighY = 0;
  float _halfTime = 0;
  float _soarV0 = 0;
  bool _isSoar = false;
  WindState _windState = WindState::None;
  int _rotateCount = 0;
  bool _isInstantiated = false;
  bool _canBeAttack = true;
  bool _isBirth = false;
  float _dissolvingInterval = 0.5f;
  float _colliderRadius = 0;
  float _currentScalingSize = 0;
  float _maxAttackIntervalBonus = 0;
  float _minAttackIntervalBonus = 0;
  int _avatarStage = 0;
  int _originalMaterialPreset = 0;
  int _originalSpecialEffectPreset = 0;
  const std::array<zarn::engine::Transform*, ComponentLocator::kLocatorCount>* _transformLocator = nullptr;
  ActorList _lockedTargets;
  std::shared_ptr<SkillCaster> _casterView;
  // Storage reused for the caster views of the locked targets when a skill starts.
  std::vector<std::shared_ptr<SkillCaster>> _targetCasters;
  ActorList _hintTargets;  // NoticeTargetsByPlayer's copy of the locked targets
  std::shared_ptr<ZarnNotification::ZarnEventArgs> _deathArgs;  // from PrepareDeathArgs, for the next death
  Actor* _defaultAttackTarget = nullptr;
  zarn::engine::SceneObject* _avatar = nullptr;
  std::shared_ptr<Hero> _hero;
  AvatarLook _look;
  zarn::engine::RoutineHandle _deathFallback;
  bool _deathEventSeen = false;
  float _beHitTime = 0.8f;
  float _intervalTimecounter = 0;
  float _survivalTime = 0;
  float _leftSurvivalTime = 0;
  zarn::engine::Handle<zarn::engine::SceneObject> _clickSkillButton;
  bool _clickSkillButtonRequested = false;
  zarn::engine::Handle<zarn::engine::SceneObject> _skillLightParticleFx;
  bool _isCurrentBattleEnd = false;
  // The skill manager on the actor's object, found once (ActorSkillManager::Of
  // runs several times a frame for every actor).
  friend class ActorSkillManager;
  mutable zarn::engine::Handle<ActorSkillManager> _skillManager;

  // --- the avatar's set-up and the death arguments' storage (ActorAvatar.cpp)
  // An avatar's set-up waits for its status bar and its skills; both report
  // to these, with the number of the set-up they belong to, so that their
  // callbacks hold a pointer and a number only (small enough for the
  // callbacks' own storage). A later set-up raises the number.
  void AvatarPartReady(std::uint32_t setUp, bool statusBar);
  AvatarCallback _avatarReadyCallBack;
  std::uint32_t _avatarSetUp = 0;
  bool _avatarStatusBarReady = false;
  bool _avatarSkillsReady = false;
  // The arguments of the last death, kept to be filled again for the next.
  std::shared_ptr<ZarnNotification::ZarnEventArgs> _usedDeathArgs;
};

constexpr Actor::InCheckPointBattleState operator|(Actor::InCheckPointBattleState a, Actor::InCheckPointBattleState b) noexcept {
  return static_cast<Actor::InCheckPointBattleState>(static_cast<int>(a) | static_cast<int>(b));
}

}  // namespace ZarnGamePlay
