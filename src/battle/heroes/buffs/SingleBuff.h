#pragma once
// One buff on one actor. The carrier's BuffManager takes an instance from the
// pool, fills it (manager, record, key, carrier, giver) and starts it; from
// then on it runs its record: it applies the effect rows on a timetable (or
// when its conditions hold, or when its trigger fires), each row through the
// handler its code's category and code pick, undoes its lasting rows when it
// ends or restacks, presents icons, particles and sounds, and reacts to six
// events. When it ends it leaves its manager and goes back to the pool.
//
// Lasting rows count once per instance: a state, counter, list or
// registration row applies on the first application since the start or the
// last restack, and an attribute row undoes exactly the total it added, so a
// buff with several timed applications leaves nothing behind. A buff stopped
// in the middle of its own application applies no further rows and goes back
// to the pool only when the outermost application has ended.
#include "battle/heroes/buffs/BuffEventIndex.h"
#include "battle/heroes/buffs/BuffKey.h"
#include "battle/heroes/buffs/BuffTypeDic.h"
#include "platform/engine/Handle.h"
#include "platform/engine/OrderedDictionary.h"
#include "platform/engine/Vector3.h"
#include "records/buffs/BuffItem.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ZarnNotification {
class ZarnEventArgs;
}

namespace zarn::engine {
class LineDrawer;
class SceneObject;
class Transform;
}  // namespace zarn::engine

namespace ZarnGamePlay {

class BuffBattleServices;
class BuffCarrier;
class BuffManager;
class BuffSkill;

class SingleBuff : public std::enable_shared_from_this<SingleBuff> {
public:
  using DirectHandler = void (SingleBuff::*)(const EffectRow& row, int index);
  using LastingHandler = void (SingleBuff::*)(const EffectRow& row, bool isAdd);
  using SpecialHandler = void (SingleBuff::*)(const EffectRow& row);

  SingleBuff();
  virtual ~SingleBuff();
  SingleBuff(const SingleBuff&) = delete;
  SingleBuff& operator=(const SingleBuff&) = delete;

  // --- filled by the manager before StartWork, in this order
  void SetBuffManager(BuffManager* manager) noexcept { _buffManager = manager; }
  void SetBuffItem(const BuffItem& item) { _buffItem = item; }
  void SetBuffKey(BuffKeyPair pair, int buffKey) noexcept { _keyPair = pair, _buffKey = buffKey; }
  void SetActor(BuffCarrier* actor) noexcept { _actor = actor; }
  void SetAttacker(BuffCarrier* attacker) noexcept { _attacker = attacker; }

  [[nodiscard]] BuffManager* GetBuffManager() const noexcept { return _buffManager; }
  [[nodiscard]] const BuffItem& GetBuffItem() const noexcept { return _buffItem; }
  [[nodiscard]] int BuffKey() const noexcept { return _buffKey; }
  [[nodiscard]] const BuffKeyPair& KeyPair() const noexcept { return _keyPair; }
  [[nodiscard]] BuffCarrier* Actor() const noexcept { return _actor; }
  [[nodiscard]] BuffCarrier* Attacker() const noexcept { return _attacker; }
  [[nodiscard]] int LayerCount() const noexcept { return _layerCount; }
  void SetLayerCount(int layers) noexcept { _layerCount = layers < 1 ? 1 : layers; }
  [[nodiscard]] SkillEffectTypes SkillEffectType() const noexcept { return _skillEffectType; }
  [[nodiscard]] const std::shared_ptr<BuffSkill>& Skill() const noexcept { return _skill; }
  [[nodiscard]] int SkillLevel() const;
  [[nodiscard]] bool IsStarting() const noexcept { return _isStarting; }
  [[nodiscard]] bool IsOnFrameHook() const noexcept { return _isAddUpdate; }
  [[nodiscard]] int EffectiveCount() const noexcept { return _effectiveCount; }
  [[nodiscard]] int EffectIndex() const noexcept { return _effectIndex; }
  [[nodiscard]] float EffectDuration() const noexcept { return _effectDuration; }
  [[nodiscard]] float TotalEffectTimer() const noexcept { return _totalEffectTimer; }
  [[nodiscard]] bool IsEffective(int key) const;

  // --- lifecycle
  void StartWork(SkillEffectTypes skillEffectType, std::shared_ptr<BuffSkill> currentSkill, int targetsCount,
                 zarn::engine::Vector3 warHeadPos, int attackCount);
  // Restacks with `layerCount` more layers (negative lowers). A change that
  // would leave fewer than 1 layer ends the buff instead.
  void ChangeLayerCount(SkillEffectTypes skillEffectType, std::shared_ptr<BuffSkill> currentSkill, int targetsCount,
                        zarn::engine::Vector3 warHeadPos, int attackCount, int layerCount, bool isClearTime);
  void AddBuffLayer(int layerCount);
  // Ends the buff; a second call does nothing.
  void StopWork();
  void SetStartState(bool state) noexcept { _isStarting = state; }
  // The per-frame step, with the frame's game time.
  void OnFrame(float deltaTime);

  // --- application
  void EffectToTarget();
  void ImmediateAllEffect();
  void HandleDirectBuffEffect(const EffectRow& row, int index);
  void HandleAbnormalBuffEffect(const EffectRow& row, bool isAdd);
  void HandleTimingBuffEffect(const EffectRow& row, bool isAdd, int index);
  void HandleAttributeBuffEffect(const EffectRow& row, bool isAdd, int index);
  void HandleSpecialBuffEffect(const EffectRow& row);

  // --- damage formula terms for the damage application in progress; 0 between applications
  enum class FormulaTerm : int {
    CriticalChance = 1, CriticalEffect = 2, DamageBonus = 3, PhyThrough = 4, SpeThrough = 5, HitChance = 6, CureBonus = 7,
  };
  // Adds bufflayer x ((level - 1) x growthValue + baseValue) to term `attrType`
  // (an unknown term changes nothing).
  void ChangeFormulaAttr(int attrType, double baseValue, double growthValue, int level, int bufflayer);
  void ClearFormulaAttrData() noexcept;
  [[nodiscard]] float FormulaAttr(FormulaTerm term) const noexcept;

  // --- events (the event index calls these)
  virtual void OnBuffTriggered(ZarnNotification::ZarnEventArgs* e);
  void OnBuffInterrupt(ZarnNotification::ZarnEventArgs* e);
  // Linked damage: a hit on another carrier of this key passes its share to
  // this carrier, and the link line shows between the two.
  virtual void OnLinkEffect(ZarnNotification::ZarnEventArgs* e);
  void OnExtendBuffTime(ZarnNotification::ZarnEventArgs* e);
  void OnDevourEffect(ZarnNotification::ZarnEventArgs* e);
  void OnDeleteBuff(ZarnNotification::ZarnEventArgs* e);

  // --- presentation
  void ShowBuffIcon();
  void RemoveBuffIcon();
  void ShowBuffEffectFloating();
  void PlayBuffParticleFx(const TextRows* urlArray2d, bool isLasting);
  void ClearParticleFx(bool isForceClear);
  // Shows `layer` on the lasting particles that have layer children.
  void PlayParticleByLayerCount(int layer);
  // Moves the lasting particles to the carrier's body parts again (after its avatar was swapped).
  void ChangeHeroCharacter();
  // The link line: shown for another 0.3 s from the actor hit to the carrier.
  void PlayLinkEffect(int sourceActorId);
  void UpdateLinkEffectBetweenTargets(float deltaTime);
  void ClearLinkEffect();
  [[nodiscard]] bool IsLinkEffectShown() const noexcept { return _isNeedPlayLinkEffect; }
  [[nodiscard]] zarn::engine::SceneObject* LinkEffect() const noexcept { return _linkEffect.Get(); }
  // Lasting particle objects that exist now, in the order they arrived.
  [[nodiscard]] std::vector<zarn::engine::SceneObject*> LastingParticles() const;
  void PlayEffectAudio(int id, bool isBuffStartAudio);
  void StopPlayingAudioes();

  // --- damage and healing (SingleBuffDamage.cpp). The damage application of
  // codes 101 to 108 passes the amount, in a fixed order, through the formula
  // terms, the hit rolls, life steal and the reactive buffs, the carrier's
  // damage share, transfer, average link and reflection, the triggers, the
  // implication links and finally the carrier's own intake (its shields).
  virtual void HandleDamageEffect(const EffectRow& row, int index);
  // The final signed amount of a damage or healing row (negative heals) and
  // its DamageResultTypes value (0 normal, 2 miss, 3 block, 4 critical).
  [[nodiscard]] float CalculateSkillDamage(const EffectRow& row, int& resultType);
  // A final amount to the carrier's hooks that strike or heal an enemy.
  void CheckAttackEnemy(int effectType, float damage);
  void HandleLifeSteal(const EffectRow& row, int index);
  void HandleChangeAllDamageAttr(const EffectRow& row, int index);
  void HandleChangeCurrentDamageAttr(const EffectRow& row, int index);
  void HandleDamageRebounce(const EffectRow& row, bool isAdd);
  void HandleDamageTransfer(const EffectRow& row, bool isAdd);
  void HandleDamageShare(const EffectRow& row, bool isAdd);
  void HandleImplicationDamageLink(const EffectRow& row, bool isAdd);
  void HandleAverageDamageLink(const EffectRow& row, bool isAdd);
  void HandleReboundBuff(const EffectRow& row, bool isAdd);
  void HandleExtraAttackBuff(const EffectRow& row, bool isAdd);
  void HandleChangeFormulaAttrByBuffType(const EffectRow& row, bool isAdd);
  void HandleAttackEnemyByCure(const EffectRow& row, bool isAdd);
  void HandleCureEnemyByGetDamage(const EffectRow& row, bool isAdd);

  // --- abnormal and gain states, interruptions and target control
  // (SingleBuffControl.cpp). A state row raises the carrier's counters when
  // applied and lowers them when undone; the bookkeeping around every such
  // row counts it per code, clamps the movement, attack, cast and
  // invincibility counters at 0, mirrors the cast counter to the actor's
  // silence flag with its two events, and stops the player team's circling
  // when a player hero of battle mode B can no longer move.
  void RefreshActorAbnormalState(bool isAdd, const std::string& action);
  void HandleSheepEffect(int id);
  void HandleAbnormalStun(const EffectRow& row, bool isAdd);
  void HandleAbnormalSheep(const EffectRow& row, bool isAdd);
  void HandleAbnormalBlind(const EffectRow& row, bool isAdd);
  void HandleAbnormalFreeze(const EffectRow& row, bool isAdd);
  void HandleAbnormalSleep(const EffectRow& row, bool isAdd);
  void HandleAbnormalWind(const EffectRow& row, bool isAdd);
  void HandleAbnormalFear(const EffectRow& row, bool isAdd) {}
  void HandleAbnormalSilence(const EffectRow& row, bool isAdd);
  void HandleAbnormalFetter(const EffectRow& row, bool isAdd);
  void HandleAbnormalBurning(const EffectRow& row, bool isAdd) {}
  void HandleAbnormalCharm(const EffectRow& row, bool isAdd);
  void HandleAbnormalDisarm(const EffectRow& row, bool isAdd);
  void HandleAbnormalStrikeToFly(const EffectRow& row, bool isAdd);
  void HandleAbnormalImmobile(const EffectRow& row, bool isAdd);
  void HandleAbnormalSoarInAir(const EffectRow& row, bool isAdd);
  void HandleAbnormalPoison(const EffectRow& row, bool isAdd) {}
  void HandleAbnormalPetrify(const EffectRow& row, bool isAdd);
  void HandleAbnormalInvincible(const EffectRow& row, bool isAdd);
  void HandleAbnormalInvisible(const EffectRow& row, bool isAdd) {}
  void HandleNotDie(const EffectRow& row, bool isAdd);
  virtual void HandleSkillInterrupt(const EffectRow& row, int index);
  virtual void HandleSkillInterruptForce(const EffectRow& row, int index);
  virtual void HandleSkillInterruptById(const EffectRow& row, int index);
  void HandleResetNormalAttack(const EffectRow& row, int index);
  void HandleActorBeTaunt(const EffectRow& row, int index);
  void HandlePushPrecedenceTargets(const EffectRow& row, bool isAdd);
  void HandleFilterSkillByType(const EffectRow& row, bool isAdd);
  void HandleNotSelectedByAutoRelease(const EffectRow& row, bool isAdd);
  void HandleNotSelectable(const EffectRow& row, bool isAdd);
  void HandleCanNotSelectedByRandom(const EffectRow& row, bool isAdd);

  // --- attributes, shields and immunities (SingleBuffAttributes.cpp). Every
  // lasting row takes back exactly what it gave; a row that would divide by
  // a step, a change or a maximum of 0 does nothing.
  void HandleChangeAtrributesByHeroNum(const EffectRow& row, bool isAdd);
  virtual void HandleChangeAttributesByHP(const EffectRow& row, bool isAdd);
  void HandleTriggerNewEffectByHPOrCKLChange(const EffectRow& row, bool isAdd);
  virtual void HandleChangeTeamAttributes(const EffectRow& row, bool isAdd);
  void HandleRotationBulletAndActor(const EffectRow& row, bool isAdd);
  virtual void HandleCKLEffect(const EffectRow& row, int index);
  void HandleActorInitHpPercent(const EffectRow& row, int index);
  virtual void HandleShieldEffect(const EffectRow& row, bool isAdd);
  void HandleCountShield(const EffectRow& row, bool isAdd);
  void HandleClickShield(const EffectRow& row, bool isAdd);
  void HandleShieldForSuckCure(const EffectRow& row, bool isAdd);
  void HandleClickDamageGrow(const EffectRow& row, int index);
  void HandleImmuneGivenBuffs(const EffectRow& row, bool isAdd);
  void HandleImmuneBuffById(const EffectRow& row, bool isAdd);

  // --- further virtual handlers a server-driven buff overrides
  virtual void HandleDevour(const EffectRow& row, int index);
  virtual void HandleCutDownBuffLayer(const EffectRow& row, int index);
  virtual void HandleCutDownBuffLayerAndAddBuff(const EffectRow& row, int index);
  virtual void HandleChangeBuffLayerLayerByAttr(const EffectRow& row, int index);
  virtual void HandleResetSkillCD(const EffectRow& row, int index);
  virtual void HandleChangeActorStage(const EffectRow& row, int index);
  virtual void HandleActorDrop(const EffectRow& row, int index);
  virtual void HandleItemFlyToUI(const EffectRow& row, int index);
  virtual void HandleChangeSkillCD(const EffectRow& row, int index);
  virtual void HandleChangeSkillCDByType(const EffectRow& row, int index);
  virtual void HandleNPCMove(const EffectRow& row, bool isAdd);
  virtual void HandleMoveToTargetPos(const EffectRow& row, bool isAdd);
  virtual void HandleMoveWithinBounds(const EffectRow& row, bool isAdd);
  virtual void HandleBeMarked(const EffectRow& row, bool isAdd);
  virtual void HandleTelesportEffect(const EffectRow& row);
  virtual void HandleTransferSingle(const EffectRow& row);
  virtual void HandleTransferTeam(const EffectRow& row);
  virtual void HandleRotationBulletAngle(const EffectRow& row);
  virtual void HandlePlayDeadFXToggle(const EffectRow& row);
  virtual void HandleUseAttackRangeInModeB(const EffectRow& row);

  // --- skills, layers and other buffs (SingleBuffSkillEffects.cpp)
  void HandleDispelOneBuff(const EffectRow& row, int index);
  void HandleDispelAllBuff(const EffectRow& row, int index);
  void HandleDispelOneDeBuff(const EffectRow& row, int index);
  void HandleDispelAllDeBuff(const EffectRow& row, int index);
  void HandleDispelSomeDeBuff(const EffectRow& row, int index);
  void HandleSkillCastCount(const EffectRow& row, int index);
  void HandleRemoveSkillEffect(const EffectRow& row, int index);
  void HandleChangeSkill(const EffectRow& row, bool isAdd);
  void HandleChangeSkillParam(const EffectRow& row, bool isAdd);
  void HandleExtraSkillEffectParam(const EffectRow& row, bool isAdd);
  void HandleTriggerNewEffect(const EffectRow& row);
  void HandleExtendBuffTime(const EffectRow& row);
  void HandleTriggerNewEffectByType(const EffectRow& row);

  // --- movement, summons and scene effects (SingleBuffSceneEffects.cpp)
  void HandleActorToBeDie(const EffectRow& row, int index);
  void HandleClearEnergyBall(const EffectRow& row, int index);
  void HandleShowEnergyBall(const EffectRow& row, int index);
  void HandleLockedTarget(const EffectRow& row, bool isAdd);
  void HandleChangeColor(const EffectRow& row, bool isAdd);
  void HandleChangeAavatar(const EffectRow& row, bool isAdd);
  void HandleChatBubble(const EffectRow& row, bool isAdd);
  void HandleChangeAvatarScale(const EffectRow& row, bool isAdd);
  void HandlePlayViolentEffect(const EffectRow& row, bool isAdd);
  void HandleHideHpBar(const EffectRow& row, bool isAdd);
  void HandleShowHpBarAndFloating(const EffectRow& row, bool isAdd);
  void HandleSummonActorEffect(const EffectRow& row);
  void HandleChargeEffect(const EffectRow& row);
  void HandleBeatBackEffect(const EffectRow& row);
  void HandleSummonTrapEffect(const EffectRow& row);
  void HandleTriggerStoryLineEffect(const EffectRow& row);
  void HandleChangeBattleSurvivalScore(const EffectRow& row);
  void HandlePalyAudio(const EffectRow& row);
  void HandleBronActor(const EffectRow& row);
  // Codes the client knows and leaves without effect (530, 538).
  void HandleNothing(const EffectRow&, bool) {}

  // The codes of the table whose category's handler table still holds the
  // empty placeholder, ascending: each is a code without its handler.
  [[nodiscard]] static std::vector<int> CodesWithoutHandler();

  // The handler of a code in its category's table (a handler family that has
  // not been built yet is an empty handler). Null for a code of another
  // category.
  [[nodiscard]] static DirectHandler DirectHandlerOf(int code) noexcept;
  [[nodiscard]] static LastingHandler AbnormalHandlerOf(int code) noexcept;
  [[nodiscard]] static LastingHandler TimingHandlerOf(int code) noexcept;
  [[nodiscard]] static SpecialHandler SpecialHandlerOf(int code) noexcept;

protected:
  // Forgets what the buff applied and showed in its last life (the
  // server-driven mirrors reset with it when they are reused).
  void ResetData(bool isClearTime);

private:
  class ApplicationScope;
  friend class ApplicationScope;

  void ReadyToExcuteBuffEffect();
  [[nodiscard]] float GetEffectInterval() const;
  [[nodiscard]] float CalculateBuffDurationByTenacity() const;
  void HandleEffectByTime(float deltaTime);
  void CheckBuffEachFrame(float deltaTime);
  void HandleTriggeredBuff();
  [[nodiscard]] bool NeedUnloadEffect() const;
  void HandleInvalidBuff();
  [[nodiscard]] bool IsConditionReady() const;
  [[nodiscard]] bool CanExcuteEffect() const;
  [[nodiscard]] bool IsBuffTypeImmuned(int code) const;
  // Undoes every lasting row that is applied.
  void UndoLastingRows();
  void DoStopBuffJob();
  void Present(const char* what, std::string asset = {}, int number = 0, bool flag = false);
  void EmptyDirect(const EffectRow&, int) {}
  void EmptyLasting(const EffectRow&, bool) {}
  void EmptySpecial(const EffectRow&) {}
  [[nodiscard]] int SkinId() const;
  // The callback of an effect made for this buff and its current carrier:
  // it runs arrived only while both still live and the buff still has that
  // carrier, and otherwise sends the effect back to the pool at once.
  [[nodiscard]] std::function<void(zarn::engine::SceneObject*)> WhileCarried(
      std::function<void(SingleBuff&, zarn::engine::SceneObject*)> arrived);
  void OnParticleArrived(zarn::engine::SceneObject* effect, std::uint64_t serial, int part, bool isLasting);
  void OnLinkEffectArrived(zarn::engine::SceneObject* effect, std::uint64_t serial, int part);
  // Places an effect on the carrier's body part and scales it to the carrier.
  void AttachToPart(zarn::engine::SceneObject& effect, zarn::engine::Transform& node) const;

  // What every frame reads of a running buff, side by side so that a frame
  // touches as few cache lines of each buff as it can.
  float _lastDeltaTime = 0;  // game time of the last frame
  float _effectTimer = 0;
  float _totalEffectTimer = 0;
  float _currentInterval = 0;
  float _effectDuration = 0;
  int _effectIndex = 0;
  int _totalEffectCount = 0;
  bool _isStarting = false;
  bool _isExcutingEffect = false;
  bool _needCheckEachFrames = false;
  bool _isNeedPlayLinkEffect = false;

  BuffManager* _buffManager = nullptr;
  BuffItem _buffItem;
  int _buffKey = 0;
  BuffKeyPair _keyPair;
  BuffCarrier* _actor = nullptr;
  BuffCarrier* _attacker = nullptr;
  int _layerCount = 1;
  SkillEffectTypes _skillEffectType = SkillEffectTypes::None;
  std::shared_ptr<BuffSkill> _skill;
  int _skillTargetsCount = 0;
  zarn::engine::Vector3 _warHeadPos{};
  zarn::engine::Vector3 _actorStartWorkPos{};  // where the carrier stood at the start
  int _effectiveCount = 0;
  // Abnormal and gain codes, and attribute keys, whose effect is applied now.
  zarn::engine::OrderedDictionary<int, bool> _effectiveTypes;
  // Amount each attribute key has added since it was last undone.
  zarn::engine::OrderedDictionary<int, float> _attributeApplied;
  // Timing rows (by row index) that are applied now.
  std::vector<bool> _timingApplied;
  float _checkBuffTimer = 0;
  float _checkBuffInterval = 0.1f;
  float _effectInterval = 0;
  bool _isAddUpdate = false;
  bool _isChangeLayer = false;
  int _attackCount = 0;
  // Attribute index -> amount the head-count row applies now, per counted side.
  zarn::engine::OrderedDictionary<int, float> _attributeChangeByEnemysNum;
  zarn::engine::OrderedDictionary<int, float> _attributeChangeByAlliesHeroNum;
  // The HP seen at the last application and the attribute total given by it.
  float _lastActorHp = 0;
  float _attrChangeValue = 0;
  // The HP or CKL value seen last and the share of change not yet spent.
  double _lastHpOrCKLValue = 0;
  double _aggregateAttrChangeValue = 0;
  // Team attribute index -> amount the team rows added.
  zarn::engine::OrderedDictionary<int, float> _teamAttributeApplied;
  // Bullet rotation speed the rotation rows added.
  float _bulletRotationApplied = 0;
  // The click-shield button shows for this buff (a shield set again shows no second one).
  bool _clickButtonShown = false;
  std::array<float, 8> _formulaAttr{};  // by FormulaTerm
  int _particleCount = 0;       // lasting particles asked for
  // Lasting particle objects and the body-part index of each, same order.
  std::vector<zarn::engine::Handle<zarn::engine::SceneObject>> _particleFxs;
  std::vector<int> _particleFxsShowPosition;
  // The link line between two body-part nodes, and its object until the stop.
  zarn::engine::Handle<zarn::engine::SceneObject> _linkStartTrans;
  zarn::engine::Handle<zarn::engine::SceneObject> _linkEndTrans;
  float _playLinkEffectTime = 0;
  bool _isLoadingLinkEffect = false;
  zarn::engine::Handle<zarn::engine::SceneObject> _linkEffect;
  std::vector<zarn::engine::Handle<zarn::engine::LineDrawer>> _lineRenders;
  bool _hasStartAudio = false;  // the start sound plays
  // Nesting depth of this buff's own running steps, and whether it ended
  // inside them (its return to the pool waits for depth 0).
  int _runDepth = 0;
  bool _poolPending = false;
  // Changes at every start, so effects loaded for an earlier life of the buff
  // are not attached to this one.
  std::uint64_t _serial = 0;
  int _joinedActorId = 0;
};

}  // namespace ZarnGamePlay
