#pragma once
// What the actors need of the modules above them: the battle flow (camp lists,
// teams, the running module and mode, the death bookkeeping, shadows, the
// battle's random stream), the HUD (status bars), the actor's skill manager,
// its movement components, the panel manager and the avatar source (the
// object pool). The start-up library hands the implementations to
// Actor::SetServices; these defaults describe no battle:
// empty camps, module None, no HUD, skills ready at once, no movement, no
// panels, avatars from the object pool, looks from the records; planar
// shadows go to the engine's shadow recorder; skills from the actor's own
// skill manager component.
#include "battle/actors/ActorDamageTypes.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/RandomStream.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "records/vocabulary/BuffEnum.h"
#include "records/vocabulary/HeroEnum.h"
#include "records/vocabulary/SkillEnum.h"

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::engine {
class Component;
class SceneObject;
class Transform;
}  // namespace zarn::engine

namespace ZarnGamePlay {

class Actor;
class LocatingActorPool;
class Hero;
class Skill;
class WarHead;
class WarHeadEventRelay;

using ActorList = std::vector<Actor*>;

class ActorBattleServices {
public:
  virtual ~ActorBattleServices() = default;
  // The actors of `side` (relative to the point of view `view`), in camp order.
  [[nodiscard]] virtual const ActorList& GetBattleCampTargetsBySide(BattleSide view, BattleSide side) const { return Empty(); }
  // The actors that buffs pushed into the precedence lists, likewise.
  [[nodiscard]] virtual const ActorList& GetPrecedenceCampTargets(BattleSide view, BattleSide side) const { return Empty(); }
  [[nodiscard]] virtual const ActorList& PlayerTeam() const { return Empty(); }
  [[nodiscard]] virtual const ActorList& EnemyTeam() const { return Empty(); }
  [[nodiscard]] virtual const ActorList& SummonTeam() const { return Empty(); }
  [[nodiscard]] virtual const ActorList& HostageTeam() const { return Empty(); }
  // The units the battle's level brings, all its waves together, known from
  // its loading (0 when unknown): what a unit's lists make room for at once.
  [[nodiscard]] virtual std::size_t UnitsPlanned() const { return 0; }
  [[nodiscard]] virtual Actor* CurrentBossActor() const { return nullptr; }
  [[nodiscard]] virtual Actor* TeamSoulActor() const { return nullptr; }
  // The battle module number (PVP_Normal 13, ...); 0 outside battle.
  [[nodiscard]] virtual int CurrentBattleModule() const { return 0; }
  [[nodiscard]] virtual bool IsBattleModeB() const { return false; }
  // The battle type is not None (a battle runs, as opposed to a shown model).
  [[nodiscard]] virtual bool InBattle() const { return false; }
  // Allied players' units are shown.
  [[nodiscard]] virtual bool CanRendererAlliance() const { return true; }
  // The running map is the teaching map.
  [[nodiscard]] virtual bool IsTeachMap() const { return false; }
  [[nodiscard]] virtual bool IsLastSection() const { return false; }
  // The battle type is one the client simulates (PVE or PLOT).
  [[nodiscard]] virtual bool IsClientBattle() const { return false; }
  // The client battle's state is not None (a fight is under way).
  [[nodiscard]] virtual bool BattleStateRuns() const { return false; }
  // The player is choosing a skill target; the guide of that choice runs.
  [[nodiscard]] virtual bool IsChoosingTarget() const { return false; }
  [[nodiscard]] virtual bool IsInChooseTargetGuide() const { return false; }
  // Ends the manual target choice on `target`.
  virtual void EndChooseSkillTarget(Actor& target) {}
  // Tells the server of a press on the unit (server-driven battles).
  virtual void OnClickActorRequest(int actorId) {}
  [[nodiscard]] virtual zarn::engine::Vector3 TeamCenterPosition() const { return {}; }
  // The map level asks for a boss introduction and the battle is no replay.
  [[nodiscard]] virtual bool NeedBossIntroduce() const { return false; }
  // The actor of an id among every camp; null when none.
  [[nodiscard]] virtual Actor* GetActorByActorId(int actorId) const;
  // The shared stream of the battle's random draws.
  [[nodiscard]] virtual zarn::engine::RandomStream& Random() {
    static zarn::engine::RandomStream stream;
    return stream;
  }
  // The death bookkeeping of the battle flow: summon and camp lists, player
  // hero and hostage death counts, star rules.
  virtual void OnActorSetToDead(Actor& actor) {}
  // The teaching battle's reaction to a death.
  virtual void OnActorDead() {}
  // Registers one planar shadow per active caster of the actor's avatar
  // (SkinMeshRenders), replacing the ids in PlanarShadowCasterIDs.
  virtual void AddShadowToSingleActor(Actor& actor);
  // Removes every planar shadow in the actor's PlanarShadowCasterIDs and
  // empties the list.
  virtual void DeleteSingleActorShadow(Actor& actor);
  // Plays a sound once (no loop, volume 1, music not paused).
  virtual void PlayAudioById(int audioId) {}
  // The client battle's state is CheckPointBattle: skill effects deliver buffs.
  [[nodiscard]] virtual bool IsCheckPointBattle() const { return false; }
  // The player's choice between manual (1) and automatic (2) skill release; 0 none.
  [[nodiscard]] virtual int CurrentOperationMode() const { return 0; }
  // The actors a locked-target buff fixed for a skill effect id; null when none.
  [[nodiscard]] virtual const ActorList* LockedSkillEffectTargets(int skillEffectId) const { return nullptr; }
  // The battle's floating-number table lets a hit of `attacker` (may be
  // null) on `target` show its number.
  [[nodiscard]] virtual bool CanShowFloating(const Actor* attacker, const Actor& target) const { return true; }
  // Re-evaluates the level's star rules of a BattleStarRuleTypes value.
  virtual void RefreshBattleStarByRuleType(int ruleType) {}
  // The battle mode: 0 none, 1 mode A, 2 mode B.
  [[nodiscard]] virtual int CurrentBattleMode() const { return IsBattleModeB() ? 2 : 0; }
  // The battle type is PVE (ranged skills then place every bullet themselves).
  [[nodiscard]] virtual bool IsPVEBattle() const { return false; }
  // A client battle manager exists and is not in story mode: skill timelines advance.
  [[nodiscard]] virtual bool SkillTimelinesRun() const { return false; }
  // The forward axis of the battle direction.
  [[nodiscard]] virtual zarn::engine::Vector3 BattleDirectionForward() const { return {0, 0, 1}; }
  // The main camera's yaw in degrees.
  [[nodiscard]] virtual float MainCameraYaw() const { return 0; }
  // Map-task counts of started and of interrupted skills.
  virtual void AddStartSkillCount(const Skill& skill) {}
  virtual void AddInterruptCount(const Skill& skill) {}
  // The battle type (PVE 1, PVP 3, RPVP 4, ...); 0 outside battle.
  [[nodiscard]] virtual int CurrentBattleType() const { return 0; }
  // The patrol paths of the client battle: the way points of path
  // `pathIndex`, the way point object `index` of it, and the guide point of
  // formation place `posIndex` at way point `wayPointIndex` for `side` (its
  // tag names the formation row). None outside a client battle.
  [[nodiscard]] virtual int PatrolWayPointCount(int pathIndex) const { return 0; }
  [[nodiscard]] virtual zarn::engine::Transform* PatrolWayPoint(int pathIndex, int index) const { return nullptr; }
  [[nodiscard]] virtual zarn::engine::Transform* PlayerPositionGuide(int pathIndex, int wayPointIndex, int posIndex,
                                                                     BattleSide side) const {
    return nullptr;
  }
  // The skill whose target the player is choosing (null when none).
  [[nodiscard]] virtual std::shared_ptr<Skill> CastingSkill() const { return nullptr; }
  // The team soul slides the team around the boss.
  [[nodiscard]] virtual bool TeamSoulIsSliding() const { return false; }

  // --- summoned, thief and escorted units (the defaults of the paths, the
  // summon spot, the escape count and the player's id log once that they
  // were used)
  // The client battle's state (BattleStates: 4 Patrolling, 5 CheckPointBattle); 0 none.
  [[nodiscard]] virtual int ClientBattleState() const { return 0; }
  // Adds the actor to its side's camp lists so that target searches find it.
  virtual void InsertTargetToBattleCamp(Actor& actor) {}
  // The spot of a summon beside its living owner; the owner's place by default.
  [[nodiscard]] virtual zarn::engine::Vector3 GetSummonActorPosition(const Actor& owner) const;
  // The way points of thief path `index` and of the escort path (empty when none).
  [[nodiscard]] virtual std::vector<zarn::engine::Transform*> BattleThiefPath(int index) const;
  [[nodiscard]] virtual std::vector<zarn::engine::Transform*> BattleStratagemPath() const;
  // Counts one escaped thief.
  virtual void AddEscapeThiefCount();

  // --- the team soul: turning the player team around the boss in mode B
  [[nodiscard]] virtual float ClockwiseTeamMoveSpeed() const { return 0; }
  [[nodiscard]] virtual float AnticlockwiseTeamMoveSpeed() const { return 0; }
  // The player team's own drift speed.
  [[nodiscard]] virtual float InitialMovepeed() const { return 0; }
  virtual void MoveTeamInBattleModeB(float speed) {}
  virtual void StopMoveTeamInModeB() {}
  // A checkpoint fight runs, or a server-run team battle has started.
  [[nodiscard]] virtual bool CanMoveTeamInBattle() const { return false; }
  // The local player's user id (0 when nobody is signed in).
  [[nodiscard]] virtual int LocalPlayerUID() const;
  // The object a ray from the main camera through the screen point meets; null for none.
  [[nodiscard]] virtual zarn::engine::SceneObject* CastSceneRay(zarn::engine::Vector2 pointer) const { return nullptr; }

protected:
  static const ActorList& Empty() {
    static const ActorList empty;
    return empty;
  }
};

// The actor's overhead widgets.
class ActorHud {
public:
  virtual ~ActorHud() = default;
  // Binds a status bar to the actor; `done` runs once it is ready.
  virtual void InitStatusInfoBar(Actor& actor, std::function<void()> done) { done(); }
  // Makes the actor's entry ahead of its birth (a spare unit of the battle's
  // reserve), so that binding its widgets during the battle allocates none.
  virtual void ReserveWidgetsFor(Actor& actor) {}
  virtual void RemoveStatusInfoBar(Actor& actor) {}
  // Shows the skill name and icon over the actor while it releases the skill.
  virtual void ShowPerformingSkillName(Actor& actor, const Skill& skill) {}
  // A boss's skill with its icon and the seconds until it is ready.
  virtual void ShowBossSkillsTime(const std::string& icon, float seconds) {}
  // A swapped big or small skill takes the old one's button.
  virtual void ChangeSkillButton(int oldId, const std::shared_ptr<Skill>& skill) {}
  // The actor holds a status bar; its hit-point and shield sliders.
  [[nodiscard]] virtual bool HasStatusInfoBar(const Actor& actor) const { return false; }
  virtual void SetHPProgressValue(Actor& actor) {}
  virtual void SetSheildProgressValue(Actor& actor) {}
  // Restarts the display timer of the actor's hit-point bar.
  virtual void SetHPDisplay(Actor& actor) {}
  // The actor holds a floating-number widget; its numbers and hints.
  [[nodiscard]] virtual bool HasNumberFloating(const Actor& actor) const { return false; }
  virtual void DamageShow(Actor& actor, float damage, BattleSide side, DamageResultTypes resultType,
                          BuffEffectType effectType) {}
  virtual void BlockDamageShow(Actor& actor, float damage) {}
  virtual void ShieldAbsorbDamageShow(Actor& actor, int damage) {}
  virtual void ShowImmuneHint(Actor& actor, ImmuneTextType type) {}
  virtual void ShowBuffHint(Actor& actor, const std::string& text) {}
  // The interrupt hint over the actor's numbers, and a boss's perfect-interrupt hint on the HUD.
  virtual void ShowInterruptHint(Actor& actor) {}
  virtual void ShowPerfectHint() {}
  // The floating numbers hidden for `seconds`, or shown again; the status bar shown or hidden.
  virtual void HideNumberFloating(Actor& actor, float seconds) {}
  virtual void ShowNumberFloating(Actor& actor) {}
  virtual void HPDisplay(Actor& actor, bool shown) {}
  // The chat bubble over the actor's head, kept inside the screen or not, and its end.
  virtual void ShowChatBubble(Actor& actor, const std::string& text, bool restrictInScreen) {}
  virtual void DisableChatBubble(Actor& actor) {}
  // A buff icon over the actor (or its layers updated), on the battle panel
  // for a boss; every icon of a buff removed. `time` is the buff's duration,
  // `attackerId` its giver's actor id.
  virtual void ShowBuffIcon(Actor& actor, int buffKey, const std::string& path, float time, int attackerId, int layerCount,
                            int iconIndex) {}
  virtual void RemoveBuffIcon(Actor& actor, int buffKey) {}
  // The alpha of the status bar and of the floating numbers; false when the actor has none.
  virtual bool SetStatusBarAlpha(Actor& actor, float alpha) { return false; }
  virtual bool SetNumberFloatingAlpha(Actor& actor, float alpha) { return false; }
  // The dice display of a pooled dice object of the dice boss: one die rolls
  // and ends on `pips` (or first on fake pips).
  virtual void StartRollingDice(zarn::engine::SceneObject& dice, int pips, bool needFake) {}
  // The cast bar of the actor's current skill.
  virtual void ShowPlayerSkillBar(Actor& actor) {}
};

// The actor's skill manager as the actor core uses it. The base forwards to
// the ActorSkillManager on the actor's object; an actor without one has no
// skills and its set-up completes at once.
class ActorSkills {
public:
  virtual ~ActorSkills() = default;
  // Prepares the skill behaviours of the actor; `done` runs once they are ready.
  virtual void InitActorSkills(Actor& actor, std::function<void()> done);
  virtual void StoreSkillBehavioursToPool(Actor& actor);
  virtual void DisableAuraSkills(Actor& actor);
  // Re-binds the skill behaviours to a replaced avatar.
  virtual void ChangeActorAvatar(Actor& actor);
  // Releases the skills that `condition` triggers.
  virtual void CheckSkillByTriggerCondition(Actor& actor, SkillTriggerCondition condition);
  // The actor's skills, its buff-given skills and its job (normal attack) skill.
  [[nodiscard]] virtual std::vector<std::shared_ptr<Skill>> Skills(const Actor& actor) const;
  [[nodiscard]] virtual std::vector<std::shared_ptr<Skill>> BuffSkills(const Actor& actor) const;
  [[nodiscard]] virtual std::shared_ptr<Skill> JobSkill(const Actor& actor) const;
  // What a skill asks of its caster's skill manager and skill effects (the
  // defaults, without a skill manager, log once and do nothing).
  virtual void SetSkillCastCount(Actor& actor, int count);
  // The start effects of `skill` on one target.
  virtual void SendStartSkillBuff(Actor& actor, Skill& skill, Actor& target);
  // Effect ids started with the caster as locked target.
  virtual void HandleEffectItems(Actor& actor, const std::vector<int>& effectIds, Skill& skill);
};

// The performances of skill actions: the SkillBehaviour that each action
// template of a skill carries, bound to its actor (SkillBehaviour.cpp).
class ActorSkillPerformances {
public:
  virtual ~ActorSkillPerformances() = default;
  virtual void Bind(zarn::engine::SceneObject& behaviour, Actor& actor);
  // Starts the performance and its attack job at once (no casting phases);
  // `started`, when given, runs between the two (the skill's start effects).
  virtual void PerformAtOnce(zarn::engine::SceneObject& behaviour, const std::shared_ptr<Skill>& skill, const ActorList& targets,
                             const std::function<void()>& started = {});
  virtual void Reset(zarn::engine::SceneObject& behaviour);
};

// One warhead placed by a ranged skill action: its template, start pose,
// attacker object, skill, launch point, aimed point and rotation of a
// non-homing flight, guidance, explosion index and target.
struct WarheadLaunch {
  std::string Template;
  zarn::engine::Vector3 Position;
  zarn::engine::Quaternion Rotation = zarn::engine::Quaternion::Identity();
  bool Visible = true;
  zarn::engine::SceneObject* Attacker = nullptr;
  std::shared_ptr<Skill> CurrentSkill;
  zarn::engine::Transform* LaunchPointTrans = nullptr;
  zarn::engine::Vector3 OldTargetPos;
  zarn::engine::Quaternion CalculateRotation = zarn::engine::Quaternion::Identity();
  bool IsGuidance = true;
  int ExplosionFlag = 0;
  Actor* AttackTarget = nullptr;
  // A bullet the server fired: its key and the server's rotation values
  // replace the template's (ServerBullet set).
  bool ServerBullet = false;
  int BulletKey = 0;
  int RotateValueInServer = 0;
  int RevolutionValueInServer = 0;
};

// The projectiles that ranged actions launch (warheads/ActorWarheads.cpp):
// the template from the avatar source at the placed pose, filled in and
// started by its launcher. It also keeps the warheads that the server steers
// in server-driven battles, by bullet key.
class ActorWarheads {
public:
  virtual ~ActorWarheads() = default;
  virtual void Launch(const WarheadLaunch& launch);

  // Replaces any entry under the key.
  void RegisterControlled(int key, WarHead& warhead);
  // Removes the entry when it still maps to this warhead.
  void ForgetControlled(int key, const WarHead& warhead);
  // The server's new targets for a steered warhead; an empty list also drops its entry.
  void ChangeBulletTarget(int key, const std::vector<int>& actorIds);
  [[nodiscard]] WarHead* ControlledBullet(int key) const;
  [[nodiscard]] std::size_t ControlledCount() const noexcept { return _needControlBullets.size(); }
  // A server battle's data begins.
  void ClearControlled() noexcept { _needControlBullets.clear(); }
  // The battle events of the live warheads, made at first use.
  [[nodiscard]] const std::shared_ptr<WarHeadEventRelay>& EventRelay();
  // A copy of `url` from the avatar source for the launch `generation` of
  // `warhead`, handed to `arrived` while that launch lasts; a copy that
  // arrives after its end goes straight back to the pool.
  void SpawnFor(const WarHead& warhead, std::uint64_t generation, const std::string& url, const zarn::engine::Vector3& pos,
                const zarn::engine::Quaternion& rot, zarn::engine::SceneObject* parent, bool visible,
                std::function<void(zarn::engine::SceneObject*)> arrived);
  // Whether `owner` still wants the copy it asked for at its `generation`.
  using StillWanted = bool (*)(const zarn::engine::Component& owner, std::uint64_t generation);
  // The same for any component: `arrived` is called only while `owner` lives
  // and `wanted` holds, so it may keep a plain pointer to its owner; a copy
  // nobody wants goes back to the pool. Nothing is allocated once the slots
  // have grown to the most copies that wait at once and `arrived` is small.
  void SpawnFor(const zarn::engine::Component& owner, StillWanted wanted, std::uint64_t generation, const std::string& url,
                const zarn::engine::Vector3& pos, const zarn::engine::Quaternion& rot, zarn::engine::SceneObject* parent,
                bool visible, std::function<void(zarn::engine::SceneObject*)> arrived);

private:
  // A launch waiting for its template copy. The copy's callback carries only
  // the slot and its generation, small enough for the callback's own
  // storage, so that a launch from a warm pool allocates nothing; slots are
  // reused.
  struct PendingLaunch {
    std::uint32_t Generation = 0;
    bool Waiting = false;
    zarn::engine::Handle<zarn::engine::SceneObject> Attacker;
    std::shared_ptr<Skill> CurrentSkill;
    zarn::engine::Handle<zarn::engine::SceneObject> LaunchPoint;
    bool HadLaunchPoint = false;
    zarn::engine::Vector3 OldTargetPos;
    zarn::engine::Quaternion CalculateRotation = zarn::engine::Quaternion::Identity();
    bool IsGuidance = true;
    int ExplosionFlag = 0;
    zarn::engine::Handle<Actor> AttackTarget;
    bool ServerBullet = false;
    int BulletKey = 0;
    int RotateValueInServer = 0;
    int RevolutionValueInServer = 0;
  };
  // The copy of pending launch `slot` has arrived: it is filled in and started,
  // or, for a launch that is no longer waiting, given back.
  void Arrive(std::uint32_t slot, std::uint32_t generation, zarn::engine::SceneObject* copy);
  struct PendingSpawn {
    std::uint32_t Generation = 0;
    bool Waiting = false;
    zarn::engine::Handle<zarn::engine::Component> Owner;
    StillWanted Wanted = nullptr;
    std::uint64_t OwnerGeneration = 0;
    std::function<void(zarn::engine::SceneObject*)> Arrived;
  };
  void Spawned(std::uint32_t slot, std::uint32_t generation, zarn::engine::SceneObject* copy);

  std::map<int, zarn::engine::Handle<WarHead>> _needControlBullets;
  std::shared_ptr<WarHeadEventRelay> _events;
  std::vector<PendingLaunch> _pending;
  std::vector<std::uint32_t> _freePending;
  std::vector<PendingSpawn> _spawns;
  std::vector<std::uint32_t> _freeSpawns;
  std::uint32_t _launchGeneration = 0;
};

// The projectiles of the battle as skill effects see them (warheads/ActorWarheads.cpp).
class ActorProjectiles {
public:
  virtual ~ActorProjectiles() = default;
  // The projectile object is stopped by the first receivers it reaches.
  [[nodiscard]] virtual bool IsCanBeBlocked(zarn::engine::SceneObject& projectile) const;
  virtual void DestoryObj(zarn::engine::SceneObject& projectile);
};

// The unit's movement components (walking to a point, the arrival stop).
class ActorLocomotion {
public:
  virtual ~ActorLocomotion() = default;
  // The movement components take the new avatar's animator and character.
  virtual void InitData(Actor& actor) {}
  // Walks toward `point` at `speed`; `callBack` runs on arrival or on an
  // arrival stop, until the next move or RemoveCallBack replaces it.
  virtual void Move(Actor& actor, const zarn::engine::Vector3& point, float speed, std::function<void()> callBack) {}
  // Ends the arrival move (its stored callback runs).
  virtual void StopArrival(Actor& actor) {}
  // Forgets the stored arrival callback.
  virtual void RemoveCallBack(Actor& actor) {}
  // Steers toward `point` at the unit's speed (circling), and the end of it.
  virtual void SimpleMove(Actor& actor, const zarn::engine::Vector3& point) {}
  virtual void StopSimpleMove(Actor& actor) {}
};

// The panel manager as the actors use it.
class ActorPanels {
public:
  virtual ~ActorPanels() = default;
  // Opens a named tip panel outside the panel stack.
  virtual void ShowTipPanel(const std::string& panelName, std::vector<std::any> args) {}
};

// Where avatars come from and go back to (the object pool).
class ActorAvatarSource {
public:
  using Ready = std::function<void(zarn::engine::SceneObject*)>;
  virtual ~ActorAvatarSource() = default;
  // A copy of the template at `url`, parented to `parent`, to `ready`: at once
  // when one is idle, later once loaded, never when it cannot be loaded.
  virtual void Instantiate(const std::string& url, const zarn::engine::Vector3& pos, const zarn::engine::Quaternion& rot,
                           zarn::engine::SceneObject* parent, bool visible, Ready ready) = 0;
  // Returns a copy after `delay` seconds (0: at once).
  virtual void Store(zarn::engine::SceneObject* object, float delay) = 0;

  // The copy Instantiate would hand to `ready` at once, set up the same way,
  // returned instead; null (nothing loaded) when none is at hand, and the
  // caller asks Instantiate. A unit born mid-battle takes its widgets this way
  // without making a callback. By default none is at hand.
  virtual zarn::engine::SceneObject* TakeIdle(std::string_view url, const zarn::engine::Vector3& pos,
                                              const zarn::engine::Quaternion& rot, zarn::engine::SceneObject* parent,
                                              bool visible) {
    return nullptr;
  }
};

// The avatar of a hero: template path, size and colour code.
struct AvatarLook {
  std::string TemplateURL;
  float ScalingSize = 1.0f;
  int AvatarColor = 0;  // 0: the hero's own look
  // Character record facts of the death.
  std::string DeadParticleFX;
  int Quality = 0;
  int DeathAudio = 0;
  int InitialState = 0;
};

struct ActorServices {
  std::shared_ptr<ActorBattleServices> Battle = std::make_shared<ActorBattleServices>();
  std::shared_ptr<ActorHud> Hud = std::make_shared<ActorHud>();
  std::shared_ptr<ActorSkills> Skills = std::make_shared<ActorSkills>();
  std::shared_ptr<ActorProjectiles> Projectiles = std::make_shared<ActorProjectiles>();
  std::shared_ptr<ActorSkillPerformances> Performances = std::make_shared<ActorSkillPerformances>();
  std::shared_ptr<ActorWarheads> Warheads = std::make_shared<ActorWarheads>();
  std::shared_ptr<ActorLocomotion> Movement = std::make_shared<ActorLocomotion>();
  std::shared_ptr<ActorPanels> Panels = std::make_shared<ActorPanels>();
  std::shared_ptr<ActorAvatarSource> Avatars;  // unset: PoolAvatarSource
  // The position markers of the battle; the battle flow returns them at its end.
  std::shared_ptr<LocatingActorPool> Markers;
  // The look of a hero record id; unset: AvatarLookFromRecords.
  std::function<AvatarLook(const Actor& actor, int itemId)> LookOf;
};

}  // namespace ZarnGamePlay
