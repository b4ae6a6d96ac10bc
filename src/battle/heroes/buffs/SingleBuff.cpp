/*
 * Runs one buff on one carrier from StartWork to StopWork: it times the applications, checks
 * conditions and immunity, and hands effect rows to handlers looked up by code. StartWork resets
 * the instance and subscribes it to frames; OnFrame then drives EffectToTarget through the timers,
 * while events can trigger, extend, finish or end the buff from outside. What lasting rows gave is
 * recorded by row, code or attribute key, so that a stop or a layer change can take it back. An
 * ApplicationScope around a step delays the return to the pool until the outermost step is over.
 */
#include "battle/heroes/buffs/SingleBuff.h"

#include "battle/heroes/Hero.h"
#include "battle/heroes/buffs/AttributeCalculation.h"
#include "battle/heroes/buffs/BuffBattleServices.h"
#include "battle/heroes/buffs/BuffCarrier.h"
#include "battle/heroes/buffs/BuffManager.h"
#include "battle/heroes/buffs/BuffSkill.h"
#include "platform/engine/LineDrawer.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "shell/CtrlUtilities.h"
#include "shell/SceneBehaviourSimulator.h"
#include "shell/ZarnEventArgs.h"

#include <algorithm>
#include <any>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>

namespace ZarnGamePlay {
namespace {

using ZarnNotification::ArgKeys;
using ZarnNotification::ZarnEventArgs;

constexpr int kCodeLimit = 800;  // every code is below

BuffBattleServices& Services() { return BuffManager::BattleServices(); }

bool InRange(int code) { return code > 0 && code < kCodeLimit; }

// The body-part index of a particle pair [template path, index as text].
std::optional<int> PartIndexOf(const std::vector<std::string>& pair) {
  if (pair.size() < 2) return std::nullopt;
  int part = 0;
  const std::string& text = pair[1];
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), part);
  // from_chars stops at the first character that is no digit, so the end check refuses trailing
  // text: "2" gives 2, while "2a" and an empty text give no index.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return part;
}

constexpr float kLinkLineSeconds = 0.3f;  // a linked hit shows the line this long
constexpr float kOneShotSeconds = 2.0f;   // one-shot particles live this long
constexpr int kLinkBodyPart = 2;          // the line joins the body bones

// The attribute key of an attribute row: 600 + the attribute index.
int AttributeKey(const EffectRow& row) {
  const double sum = std::trunc((row.empty() ? 0.0 : row[0]) + (row.size() > 1 ? row[1] : 0.0));
  // A row {600, 12, ...} gives key 612; a missing element counts as 0, and a sum that is not
  // finite or too large gives key 0.
  return std::isfinite(sum) && std::abs(sum) < 1e9 ? static_cast<int>(sum) : 0;
}

// Timing rows whose handlers set their value afresh, or take back what they
// gave before, on every application; every other timing row is a state, list
// or registration that counts once per instance.
bool RefreshesOnEachApplication(int code) {
  switch (code) {
    case 501: case 502: case 519: case 546:  // shields are set to their value
    case 521: case 541: case 543:            // they take back what they gave before
    case 550:                                // a new point to walk to each time
      return true;
    default: return false;
  }
}

// Maps an effect code straight to a member function pointer. Fill must run before Set, because it
// writes the placeholder over the whole category, and a slot that neither touched stays null.
template <class Handler> struct HandlerTable {
  std::array<Handler, kCodeLimit> handlers{};
  Handler Of(int code) const { return InRange(code) ? handlers[static_cast<std::size_t>(code)] : nullptr; }
  void Fill(BuffTypes category, Handler empty) {
    for (int code = 1; code < kCodeLimit; ++code) {
      const BuffTypes c = BuffEnum::CategoryOf(code);
      // States and gains share one table, so filling for AbnormalType covers the codes of GainType
      // as well.
      if (c == category || (category == BuffTypes::AbnormalType && c == BuffTypes::GainType)) {
        handlers[static_cast<std::size_t>(code)] = empty;
      }
    }
  }
  void Set(std::initializer_list<int> codes, Handler handler) {
    // There is no range check here: a listed code must lie below kCodeLimit.
    for (int code : codes) handlers[static_cast<std::size_t>(code)] = handler;
  }
};

}  // namespace

// Keeps the buff alive while one of its own steps runs, and returns it to the
// pool when it ended inside them, once the outermost step is over.
class SingleBuff::ApplicationScope {
public:
  // shared_from_this needs an instance already owned by a shared_ptr, so a scope cannot be opened
  // on a buff made in another way.
  explicit ApplicationScope(SingleBuff& buff) : _buff(buff.shared_from_this()) { ++_buff->_runDepth; }
  // StopWork may run several scopes deep, for example at depth 3 under HandleTriggeredBuff and
  // EffectToTarget. The buff is stored when the depth falls back to 0, so the outer steps do not
  // go on with an instance already handed out again.
  ~ApplicationScope() {
    if (--_buff->_runDepth == 0 && _buff->_poolPending) {
      _buff->_poolPending = false;
      Services().StoreSingleBuff(_buff);
    }
  }
  // A copy would lower the depth twice for one rise.
  ApplicationScope(const ApplicationScope&) = delete;
  ApplicationScope& operator=(const ApplicationScope&) = delete;

private:
  std::shared_ptr<SingleBuff> _buff;
};

// The table is built on the first call and kept. A code of the category without a handler of its
// own gives EmptyDirect, and a code of another category gives null.
SingleBuff::DirectHandler SingleBuff::DirectHandlerOf(int code) noexcept {
  static const HandlerTable<DirectHandler> table = [] {
    HandlerTable<DirectHandler> t;
    t.Fill(BuffTypes::DirectType, &SingleBuff::EmptyDirect);
    t.Set({101, 102, 103, 104, 105, 106, 107, 108}, &SingleBuff::HandleDamageEffect);
    t.Set({114}, &SingleBuff::HandleLifeSteal);
    t.Set({124}, &SingleBuff::HandleChangeAllDamageAttr);
    t.Set({125}, &SingleBuff::HandleChangeCurrentDamageAttr);
    t.Set({109}, &SingleBuff::HandleSkillInterrupt);
    t.Set({117}, &SingleBuff::HandleCKLEffect);
    t.Set({119}, &SingleBuff::HandleResetSkillCD);
    t.Set({120}, &SingleBuff::HandleChangeActorStage);
    t.Set({126}, &SingleBuff::HandleActorDrop);
    t.Set({127}, &SingleBuff::HandleItemFlyToUI);
    t.Set({129}, &SingleBuff::HandleChangeSkillCD);
    t.Set({130}, &SingleBuff::HandleChangeSkillCDByType);
    t.Set({136}, &SingleBuff::HandleSkillInterruptForce);
    t.Set({137}, &SingleBuff::HandleDevour);
    t.Set({138}, &SingleBuff::HandleCutDownBuffLayer);
    t.Set({139}, &SingleBuff::HandleCutDownBuffLayerAndAddBuff);
    t.Set({140}, &SingleBuff::HandleChangeBuffLayerLayerByAttr);
    t.Set({141}, &SingleBuff::HandleSkillInterruptById);
    t.Set({110}, &SingleBuff::HandleDispelOneBuff);
    t.Set({111}, &SingleBuff::HandleDispelAllBuff);
    t.Set({112}, &SingleBuff::HandleDispelOneDeBuff);
    t.Set({113}, &SingleBuff::HandleDispelAllDeBuff);
    t.Set({115}, &SingleBuff::HandleResetNormalAttack);
    t.Set({118}, &SingleBuff::HandleSkillCastCount);
    t.Set({121}, &SingleBuff::HandleActorBeTaunt);
    t.Set({122}, &SingleBuff::HandleDispelSomeDeBuff);
    t.Set({128}, &SingleBuff::HandleClickDamageGrow);
    t.Set({131}, &SingleBuff::HandleActorToBeDie);
    t.Set({132}, &SingleBuff::HandleActorInitHpPercent);
    t.Set({133}, &SingleBuff::HandleRemoveSkillEffect);
    t.Set({134}, &SingleBuff::HandleClearEnergyBall);
    t.Set({135}, &SingleBuff::HandleShowEnergyBall);
    return t;
  }();
  return table.Of(code);
}

SingleBuff::LastingHandler SingleBuff::AbnormalHandlerOf(int code) noexcept {
  static const HandlerTable<LastingHandler> table = [] {
    HandlerTable<LastingHandler> t;
    t.Fill(BuffTypes::AbnormalType, &SingleBuff::EmptyLasting);
    t.Set({301, 319}, &SingleBuff::HandleAbnormalStun);
    t.Set({302}, &SingleBuff::HandleAbnormalSheep);
    t.Set({303}, &SingleBuff::HandleAbnormalBlind);
    t.Set({304}, &SingleBuff::HandleAbnormalFreeze);
    t.Set({305}, &SingleBuff::HandleAbnormalSleep);
    t.Set({306}, &SingleBuff::HandleAbnormalWind);
    t.Set({307}, &SingleBuff::HandleAbnormalFear);
    t.Set({308}, &SingleBuff::HandleAbnormalSilence);
    t.Set({310}, &SingleBuff::HandleAbnormalFetter);
    t.Set({313}, &SingleBuff::HandleAbnormalBurning);
    t.Set({314}, &SingleBuff::HandleAbnormalCharm);
    t.Set({315}, &SingleBuff::HandleAbnormalDisarm);
    t.Set({316}, &SingleBuff::HandleAbnormalStrikeToFly);
    t.Set({317}, &SingleBuff::HandleAbnormalImmobile);
    t.Set({318}, &SingleBuff::HandleAbnormalSoarInAir);
    t.Set({320}, &SingleBuff::HandleAbnormalPoison);
    t.Set({321}, &SingleBuff::HandleAbnormalPetrify);
    t.Set({401}, &SingleBuff::HandleAbnormalInvincible);
    t.Set({402}, &SingleBuff::HandleAbnormalInvisible);
    t.Set({403}, &SingleBuff::HandleNotDie);
    return t;
  }();
  return table.Of(code);
}

SingleBuff::LastingHandler SingleBuff::TimingHandlerOf(int code) noexcept {
  static const HandlerTable<LastingHandler> table = [] {
    HandlerTable<LastingHandler> t;
    t.Fill(BuffTypes::TimingType, &SingleBuff::EmptyLasting);
    t.Set({501}, &SingleBuff::HandleShieldEffect);
    t.Set({502}, &SingleBuff::HandleCountShield);
    t.Set({507}, &SingleBuff::HandleImmuneGivenBuffs);
    t.Set({519}, &SingleBuff::HandleClickShield);
    t.Set({521}, &SingleBuff::HandleChangeAtrributesByHeroNum);
    t.Set({533}, &SingleBuff::HandlePushPrecedenceTargets);
    t.Set({534}, &SingleBuff::HandleFilterSkillByType);
    t.Set({542}, &SingleBuff::HandleRotationBulletAndActor);
    t.Set({543}, &SingleBuff::HandleTriggerNewEffectByHPOrCKLChange);
    t.Set({545}, &SingleBuff::HandleImmuneBuffById);
    t.Set({546}, &SingleBuff::HandleShieldForSuckCure);
    t.Set({551}, &SingleBuff::HandleNotSelectedByAutoRelease);
    t.Set({553}, &SingleBuff::HandleNotSelectable);
    t.Set({555}, &SingleBuff::HandleCanNotSelectedByRandom);
    t.Set({513}, &SingleBuff::HandleDamageRebounce);
    t.Set({514}, &SingleBuff::HandleDamageTransfer);
    t.Set({515}, &SingleBuff::HandleDamageShare);
    t.Set({526}, &SingleBuff::HandleImplicationDamageLink);
    t.Set({527}, &SingleBuff::HandleAverageDamageLink);
    t.Set({528}, &SingleBuff::HandleReboundBuff);
    t.Set({529}, &SingleBuff::HandleExtraAttackBuff);
    t.Set({544}, &SingleBuff::HandleChangeFormulaAttrByBuffType);
    t.Set({547}, &SingleBuff::HandleAttackEnemyByCure);
    t.Set({548}, &SingleBuff::HandleCureEnemyByGetDamage);
    t.Set({532}, &SingleBuff::HandleChangeTeamAttributes);
    t.Set({535}, &SingleBuff::HandleNPCMove);
    t.Set({540}, &SingleBuff::HandleMoveToTargetPos);
    t.Set({541}, &SingleBuff::HandleChangeAttributesByHP);
    t.Set({550}, &SingleBuff::HandleMoveWithinBounds);
    t.Set({556}, &SingleBuff::HandleBeMarked);
    t.Set({518}, &SingleBuff::HandleLockedTarget);
    t.Set({522}, &SingleBuff::HandleChangeColor);
    t.Set({524}, &SingleBuff::HandleChangeAavatar);
    t.Set({525}, &SingleBuff::HandleChangeSkill);
    // HandleNothing differs from the placeholder EmptyLasting, so CodesWithoutHandler does not
    // list these two codes.
    t.Set({530, 538}, &SingleBuff::HandleNothing);
    t.Set({531}, &SingleBuff::HandleChatBubble);
    t.Set({536}, &SingleBuff::HandleChangeAvatarScale);
    t.Set({537}, &SingleBuff::HandlePlayViolentEffect);
    t.Set({539}, &SingleBuff::HandleChangeSkillParam);
    t.Set({549}, &SingleBuff::HandleExtraSkillEffectParam);
    t.Set({552}, &SingleBuff::HandleHideHpBar);
    t.Set({554}, &SingleBuff::HandleShowHpBarAndFloating);
    return t;
  }();
  return table.Of(code);
}

SingleBuff::SpecialHandler SingleBuff::SpecialHandlerOf(int code) noexcept {
  static const HandlerTable<SpecialHandler> table = [] {
    HandlerTable<SpecialHandler> t;
    t.Fill(BuffTypes::SpecialType, &SingleBuff::EmptySpecial);
    t.Set({703}, &SingleBuff::HandleTelesportEffect);
    t.Set({711}, &SingleBuff::HandleTransferSingle);
    t.Set({712}, &SingleBuff::HandleTransferTeam);
    t.Set({715}, &SingleBuff::HandleRotationBulletAngle);
    t.Set({716}, &SingleBuff::HandlePlayDeadFXToggle);
    t.Set({717}, &SingleBuff::HandleUseAttackRangeInModeB);
    t.Set({701}, &SingleBuff::HandleSummonActorEffect);
    t.Set({702}, &SingleBuff::HandleChargeEffect);
    t.Set({704}, &SingleBuff::HandleBeatBackEffect);
    t.Set({705}, &SingleBuff::HandleTriggerNewEffect);
    t.Set({706}, &SingleBuff::HandleSummonTrapEffect);
    t.Set({707}, &SingleBuff::HandleTriggerStoryLineEffect);
    t.Set({708}, &SingleBuff::HandleChangeBattleSurvivalScore);
    t.Set({709}, &SingleBuff::HandlePalyAudio);
    t.Set({713}, &SingleBuff::HandleExtendBuffTime);
    t.Set({714}, &SingleBuff::HandleTriggerNewEffectByType);
    t.Set({718}, &SingleBuff::HandleBronActor);
    return t;
  }();
  return table.Of(code);
}

// Compares each code's table entry with the placeholder that Fill put there, so a code counts as
// missing until a Set line names it. The codes come out in ascending order.
std::vector<int> SingleBuff::CodesWithoutHandler() {
  std::vector<int> missing;
  for (int code = 1; code < kCodeLimit; ++code) {
    bool placeholder = false;
    switch (BuffEnum::CategoryOf(code)) {
      case BuffTypes::DirectType: placeholder = DirectHandlerOf(code) == &SingleBuff::EmptyDirect; break;
      case BuffTypes::AbnormalType:
      case BuffTypes::GainType: placeholder = AbnormalHandlerOf(code) == &SingleBuff::EmptyLasting; break;
      case BuffTypes::TimingType: placeholder = TimingHandlerOf(code) == &SingleBuff::EmptyLasting; break;
      case BuffTypes::SpecialType: placeholder = SpecialHandlerOf(code) == &SingleBuff::EmptySpecial; break;
      case BuffTypes::AttributeType:  // the category's own entry point applies the row
      case BuffTypes::None: break;
    }
    if (placeholder) missing.push_back(code);
  }
  return missing;
}

// Room for the timing flags of a buff of up to 64 effects, so that a pooled
// buff's first start in a fight takes nothing from the heap.
SingleBuff::SingleBuff() { _timingApplied.reserve(64); }

SingleBuff::~SingleBuff() {
  if (_isAddUpdate) ZarnDaemon::SceneBehaviourSimulator::Unsubscribe(this);
  if (_isStarting) BuffEventIndex::Instance().Leave(*this, _joinedActorId, _buffKey);
}

int SingleBuff::SkillLevel() const { return _skill ? _skill->Level() : 1; }

bool SingleBuff::IsEffective(int key) const {
  const bool* on = _effectiveTypes.Find(key);
  return on && *on;
}

int SingleBuff::SkinId() const {
  if (!_attacker) return 0;
  const auto hero = _attacker->GetHero();
  return hero ? hero->SkinId() : 0;
}

// --- lifecycle

void SingleBuff::StartWork(SkillEffectTypes skillEffectType, std::shared_ptr<BuffSkill> currentSkill, int targetsCount,
                           zarn::engine::Vector3 warHeadPos, int attackCount) {
  ApplicationScope scope(*this);
  // Effect objects arrive through callbacks that carry the serial of their request; a new number
  // lets OnParticleArrived and OnLinkEffectArrived tell this life's objects from an earlier one's.
  ++_serial;
  // Kept so that Leave later uses the same id as Join, whatever _actor is by then.
  _joinedActorId = _actor ? _actor->ActorId() : 0;
  BuffEventIndex::Instance().Join(*this, _joinedActorId, _buffKey);
  // ResetData sizes the timing flags from the buff item's rows, so the item must be set before the
  // start.
  ResetData(true);
  ClearFormulaAttrData();  // an earlier life's raised terms stay with it
  // A buff restarted inside the step that ended it must not be stored by the outer scope while it
  // runs.
  _poolPending = false;
  _isChangeLayer = false;
  _isStarting = true;
  _layerCount = 1;
  _skillEffectType = skillEffectType;
  _skill = std::move(currentSkill);
  _skillTargetsCount = targetsCount;
  _warHeadPos = warHeadPos;
  _actorStartWorkPos = _actor ? _actor->Position() : zarn::engine::Vector3{};
  _attackCount = attackCount;
  _totalEffectCount = _buffItem->EffectCount;
  if (!_isAddUpdate) {
    // The hook calls the list that stood as its frame began, so a buff that
    // another handler ended and freed in that frame may still be reached.
    ZarnDaemon::SceneBehaviourSimulator::Subscribe(this, [weak = weak_from_this()] {
      if (const auto buff = weak.lock()) buff->OnFrame(Services().FrameDeltaTime());
    });
    _isAddUpdate = true;
  }
  ReadyToExcuteBuffEffect();
  // An instant buff has ended already; its icon would stay behind.
  if (_isStarting) ShowBuffIcon();
}

// Opens a life and runs again after a layer change. An instant item is applied once and stopped; a
// timed one first sends out the same-type interrupt, then sets up the timers that
// HandleEffectByTime reads.
void SingleBuff::ReadyToExcuteBuffEffect() {
  const BuffItemData& item = *_buffItem;
  // With conditions but no effect count there is no timed application; CheckBuffEachFrame polls
  // the condition instead.
  if (!item.EffectConditions.empty() && item.EffectCount == 0) _needCheckEachFrames = true;
  if (item.BuffDuration == 0) {
    EffectToTarget();
    StopWork();
  } else {
    _buffManager->InterruptBuffsByType(InterruptBuffType::Interrupt_By_SameType, &item.Effects, -1, _buffKey);
    // The interrupt can run the stop steps of other buffs, which may end this one too.
    if (!_isStarting) return;
    PlayBuffParticleFx(_buffItem.ParticleURL1BySkin(SkinId()).get(), true);
    _effectInterval = 0;
    _currentInterval = 0;
    if (item.EffectCount > 0) {
      _effectInterval = item.BuffDuration / static_cast<float>(item.EffectCount);
      _currentInterval = GetEffectInterval();
    }
    _effectDuration = CalculateBuffDurationByTenacity();
    _isExcutingEffect = true;
    // A first application due at time 0 happens now instead of on the next frame; passing 0 leaves
    // the timers where they are.
    if (_currentInterval == 0) HandleEffectByTime(0);
  }
  // An instant buff gets here after its StopWork, so that stop does not cut off the sound.
  PlayEffectAudio(_buffItem.Audio1BySkin(SkinId()), true);
}

// Gives the due time of the next application on _effectTimer, not the gap from the last one. With
// an interval of 2, timer kind 1 gives 0, 2, 4 and kind 2 gives 2, 4, 6 for indexes 0, 1, 2.
// Another kind gives 0, so one application falls due on each call of HandleEffectByTime until the
// count is used up.
float SingleBuff::GetEffectInterval() const {
  switch (_buffItem->EffectTimer) {
    case 1: return _effectInterval * static_cast<float>(_effectIndex);
    case 2: return _effectInterval * static_cast<float>(_effectIndex + 1);
    default: return 0;
  }
}

// One abnormal row shortens the whole buff: 4 seconds at a tenacity of 0.25 become 3. The interval
// is still taken from the full duration, so a 6 second buff with 3 effects cut to 3 seconds
// applies at 0 and 2 under timer kind 1 and stops before the third.
float SingleBuff::CalculateBuffDurationByTenacity() const {
  const auto& rows = _buffItem->Effects;
  const bool abnormal = std::any_of(rows.begin(), rows.end(), [](const EffectRow& row) {
    return BuffEnum::CategoryOf(EffectCodeOf(row)) == BuffTypes::AbnormalType;
  });
  if (!abnormal) return _buffItem->BuffDuration;
  const auto hero = _actor ? _actor->GetHero() : nullptr;
  const float tenacity = hero ? hero->TenacityPercent() : 0.0f;
  return _buffItem->BuffDuration * (1 - tenacity);
}

void SingleBuff::HandleEffectByTime(float deltaTime) {
  if (_effectIndex < _totalEffectCount && _effectTimer >= _currentInterval) {
    // The index and the next due time move on before the application, because that may end the
    // buff and reset them. A call applies once at most, even after a long frame.
    _effectIndex += 1;
    _currentInterval = GetEffectInterval();
    EffectToTarget();
  }
  // Checked after the application, so one that falls due at the very end still happens: with kind
  // 2, the third of 3 effects at second 6 of 6.
  if (_totalEffectTimer >= _effectDuration) StopWork();
  _totalEffectTimer += deltaTime;
  _effectTimer += deltaTime;
}

void SingleBuff::OnFrame(float deltaTime) {
  // No scope of its own: the steps that may end the buff take theirs, and an
  // ended buff stays alive in the pool for the rest of this step.
  _lastDeltaTime = deltaTime;
  // Story mode holds the timers still, so meanwhile they neither apply the buff nor run it out.
  if (!_isStarting || Services().IsStoryMode()) return;
  CheckBuffEachFrame(deltaTime);
  if (_isStarting && _isExcutingEffect) HandleEffectByTime(deltaTime);
  UpdateLinkEffectBetweenTargets(deltaTime);
}

void SingleBuff::CheckBuffEachFrame(float deltaTime) {
  if (!_needCheckEachFrames || !_actor || !_actor->IsInCheckPointBattle()) return;
  _checkBuffTimer += deltaTime;
  if (_checkBuffTimer >= _checkBuffInterval) {
    _checkBuffTimer = 0;
    HandleTriggeredBuff();
  }
}

void SingleBuff::HandleTriggeredBuff() {
  ApplicationScope scope(*this);
  EffectToTarget();
  const int limit = _buffItem->CanEffectiveCount;
  // A limit of 0 means no limit; with a limit of 3 the third effective application ends the buff.
  // An application held back by its condition does not raise the count.
  if (_isStarting && limit != 0 && _effectiveCount >= limit) StopWork();
}

// True for a polled buff without a limit that is now in force. Such a buff is applied once while
// its condition holds, taken back by HandleInvalidBuff when it lapses, and applied again when it
// returns.
bool SingleBuff::NeedUnloadEffect() const {
  return _needCheckEachFrames && _buffItem->CanEffectiveCount == 0 && _effectiveCount >= 1;
}

void SingleBuff::HandleInvalidBuff() {
  if (!NeedUnloadEffect()) return;
  // The zero count lets CanExcuteEffect pass again once the condition is met.
  _effectiveCount = 0;
  const auto& rows = _buffItem->Effects;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int code = EffectCodeOf(rows[i]);
    switch (BuffEnum::CategoryOf(code)) {
      case BuffTypes::AttributeType: HandleAttributeBuffEffect(rows[i], false, static_cast<int>(i)); break;
      // A lapsed state is taken back too, or its counters would stay raised
      // while the mark that undoes them is gone.
      case BuffTypes::AbnormalType:
      case BuffTypes::GainType: HandleAbnormalBuffEffect(rows[i], false); break;
      default:
        // Rows of other categories lose their mark, but no handler is called for them here.
        if (bool* on = _effectiveTypes.Find(code)) *on = false;
        break;
    }
  }
}

bool SingleBuff::IsConditionReady() const {
  if (_buffItem->EffectConditions.empty()) return true;
  return Services().IsBuffConditionReady(_buffItem, _attacker, _actor);
}

bool SingleBuff::CanExcuteEffect() const {
  if (_buffManager->ImmuneAllEffect()) return false;
  if (_buffManager->IsInvincibleEffective(_buffItem->Bod)) return false;
  return !NeedUnloadEffect();
}

bool SingleBuff::IsBuffTypeImmuned(int code) const {
  return _buffManager->IsSkillEffectImmuned(_skillEffectType) || _buffManager->CanImmuneBuffs.Contains(code);
}

// Applies the buff's rows once. A failed condition takes back a polled buff's effects, while a
// blocked application leaves things as they are.
void SingleBuff::EffectToTarget() {
  ApplicationScope scope(*this);
  if (!IsConditionReady()) {
    HandleInvalidBuff();
    return;
  }
  if (!CanExcuteEffect()) return;
  BuffManager& manager = *_buffManager;
  // An application may start inside another on the same manager. The outermost one owns the key,
  // and the nested ones see it non-zero and leave it alone.
  const bool outermost = manager.IsPlaceholderBuffKey == 0;
  if (outermost) {
    manager.IsPlaceholderBuffKey = _buffKey;
    manager.CheckAttributeChangeByHeroDieOrBirth();
  }
  if (_isStarting) {
    // Counted before the rows run, so an application whose rows are then all refused as immune
    // still counts toward the limit.
    _effectiveCount += 1;
    PlayEffectAudio(_buffItem.Audio2BySkin(SkinId()), false);
    PlayBuffParticleFx(_buffItem.ParticleURL2BySkin(SkinId()).get(), false);
    ShowBuffEffectFloating();
  }
  const auto& rows = _buffItem->Effects;
  // A buff that ends inside its own application applies no further rows.
  for (std::size_t i = 0; i < rows.size() && _isStarting; ++i) {
    const EffectRow& row = rows[i];
    const int code = EffectCodeOf(row);
    if (code == 101 || code == 103 || code == 105) {
      // These codes interrupt buffs that list damage before the row itself is applied; this buff
      // may be among them, hence the check that follows.
      manager.InterruptBuffsByType(InterruptBuffType::Interrupt_By_Single_Damage, nullptr, -1, 0);
      if (!_isStarting) break;
    }
    if (IsBuffTypeImmuned(code)) {
      if (_actor) _actor->ShowImmuneBuffFloating(code);
      // Immunity refuses the single row; the rows after it still get their turn.
      continue;
    }
    const auto category = BuffTypeDic::GetBuffType(code, _buffItem->ItemID);
    if (!category) continue;
    const int index = static_cast<int>(i);
    switch (*category) {
      case BuffTypes::DirectType: HandleDirectBuffEffect(row, index); break;
      case BuffTypes::AbnormalType:
      case BuffTypes::GainType:
        // A state counts once per instance, however often the buff applies.
        if (!IsEffective(code)) {
          // Marked before the handler runs, so an application nested inside it does not count the
          // state twice.
          _effectiveTypes[code] = true;
          HandleAbnormalBuffEffect(row, true);
        }
        break;
      case BuffTypes::TimingType: HandleTimingBuffEffect(row, true, index); break;
      case BuffTypes::AttributeType:
        // HandleAttributeBuffEffect does nothing unless the row's key is marked, so the mark comes
        // first.
        _effectiveTypes[AttributeKey(row)] = true;
        HandleAttributeBuffEffect(row, true, index);
        break;
      case BuffTypes::SpecialType: HandleSpecialBuffEffect(row); break;
      case BuffTypes::None: break;
    }
  }
  if (outermost && manager.IsPlaceholderBuffKey == _buffKey) manager.IsPlaceholderBuffKey = 0;
}

// Brings the outstanding applications forward into this call: with 2 of 5 done, the loop makes 3
// passes. The buff itself then runs on to its normal end unless a pass ends it.
void SingleBuff::ImmediateAllEffect() {
  ApplicationScope scope(*this);
  if (Services().IsStoryMode()) return;
  for (int pass = _effectIndex; pass < _totalEffectCount && _isStarting; ++pass) {
    // Setting the timer to the due time makes the check in HandleEffectByTime pass at once.
    _effectTimer = _currentInterval;
    HandleEffectByTime(_lastDeltaTime);
    UpdateLinkEffectBetweenTargets(_lastDeltaTime);
  }
}

// --- category entry points

void SingleBuff::HandleDirectBuffEffect(const EffectRow& row, int index) {
  if (const DirectHandler handler = DirectHandlerOf(EffectCodeOf(row))) (this->*handler)(row, index);
}

// Keeps one applied flag per row index, which turns a repeated add into nothing for rows that
// count once and lets an undo run only for a row that was applied.
void SingleBuff::HandleTimingBuffEffect(const EffectRow& row, bool isAdd, int index) {
  const int code = EffectCodeOf(row);
  const LastingHandler handler = TimingHandlerOf(code);
  if (!handler || index < 0) return;
  if (_timingApplied.size() <= static_cast<std::size_t>(index)) _timingApplied.resize(static_cast<std::size_t>(index) + 1);
  std::vector<bool>::reference applied = _timingApplied[static_cast<std::size_t>(index)];
  if (isAdd) {
    if (applied && !RefreshesOnEachApplication(code)) return;
    // Set before the handler, so that a stop from inside it finds the row applied and undoes it.
    applied = true;
  } else {
    if (!applied) return;
    applied = false;
  }
  (this->*handler)(row, isAdd);
}

// Adds the row's value to the manager's attributes or takes back the recorded sum. Two rows on one
// attribute share a key: the first undo returns the sum of both, and the second finds the mark
// gone and does nothing.
void SingleBuff::HandleAttributeBuffEffect(const EffectRow& row, bool isAdd, int index) {
  const int key = AttributeKey(row);
  if (!IsEffective(key)) return;
  if (row.size() < 2) return;
  const int attribute = static_cast<int>(std::trunc(row[1]));
  if (attribute < 0 || attribute >= kAttributesCount) {
    zarn::engine::Log::Error("buff {}: attribute row names index {}, which is no attribute", _buffItem->ItemID, row[1]);
    _effectiveTypes[key] = false;
    return;
  }
  if (isAdd) {
    const float value = AttributeCalculation::GetBuffEffectValueByType(SkillLevel(), row, nullptr, nullptr, _layerCount);
    // Summed over repeated applications: three of 5 record 15, and the undo passes -15.
    _attributeApplied[key] += value;
    _buffManager->SetBattleAttributes(attribute, value);
  } else {
    // Exactly what the applications added since the last undo.
    const float* total = _attributeApplied.Find(key);
    // Copied before Remove, which drops the entry that total points to.
    const float value = total ? *total : 0.0f;
    _attributeApplied.Remove(key);
    _effectiveTypes[key] = false;
    _buffManager->SetBattleAttributes(attribute, -value);
  }
}

void SingleBuff::HandleSpecialBuffEffect(const EffectRow& row) {
  if (const SpecialHandler handler = SpecialHandlerOf(EffectCodeOf(row))) (this->*handler)(row);
}

// --- damage formula terms

void SingleBuff::ChangeFormulaAttr(int attrType, double baseValue, double growthValue, int level, int bufflayer) {
  // A type outside the range of terms is ignored, which also guards the array index.
  if (attrType < static_cast<int>(FormulaTerm::CriticalChance) || attrType > static_cast<int>(FormulaTerm::CureBonus)) return;
  // Adds on top of earlier calls. Base 10, growth 2, level 3 and 2 layers give 2 * (2 * 2 + 10) =
  // 28.
  _formulaAttr[static_cast<std::size_t>(attrType)] +=
      static_cast<float>(bufflayer) * static_cast<float>((level - 1) * growthValue + baseValue);
}

void SingleBuff::ClearFormulaAttrData() noexcept { _formulaAttr.fill(0); }

float SingleBuff::FormulaAttr(FormulaTerm term) const noexcept { return _formulaAttr[static_cast<std::size_t>(term)]; }

// --- undo, layers, stop

void SingleBuff::UndoLastingRows() {
  // Reads the flags, marks and sums that ResetData clears, so it has to run before that. Direct
  // and special rows are not taken back.
  const auto& rows = _buffItem->Effects;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int index = static_cast<int>(i);
    switch (BuffEnum::CategoryOf(EffectCodeOf(rows[i]))) {
      case BuffTypes::AbnormalType:
      case BuffTypes::GainType: HandleAbnormalBuffEffect(rows[i], false); break;
      case BuffTypes::TimingType: HandleTimingBuffEffect(rows[i], false, index); break;
      case BuffTypes::AttributeType: HandleAttributeBuffEffect(rows[i], false, index); break;
      default: break;
    }
  }
}

void SingleBuff::DoStopBuffJob() {
  ClearParticleFx(false);
  // An inactive carrier is being retired: nothing is undone, no end effects.
  if (!_actor || !_actor->IsActive()) return;
  UndoLastingRows();
  PlayEffectAudio(_buffItem.Audio3BySkin(SkinId()), false);
  // Not lasting, so these go back to the pool on their own after their short time and are not
  // tracked.
  PlayBuffParticleFx(_buffItem.ParticleURL3BySkin(SkinId()).get(), false);
}

// Forgets what was applied without undoing it, so a running buff must go through DoStopBuffJob
// first. With isClearTime false the total running time is kept, so the time already spent still
// counts toward the end.
void SingleBuff::ResetData(bool isClearTime) {
  _effectiveTypes.Clear();
  _attributeApplied.Clear();
  _attributeChangeByEnemysNum.Clear();
  _attributeChangeByAlliesHeroNum.Clear();
  // What a row took back already, or a retired carrier kept, is no debt of the next life.
  _teamAttributeApplied.Clear();
  _bulletRotationApplied = 0;
  _clickButtonShown = false;
  _lastActorHp = _attrChangeValue = 0;
  _lastHpOrCKLValue = _aggregateAttrChangeValue = 0;
  _timingApplied.assign(_buffItem->Effects.size(), false);
  _hasStartAudio = false;
  _isExcutingEffect = false;
  _needCheckEachFrames = false;
  if (isClearTime) _totalEffectTimer = 0;
  _effectTimer = 0;
  _effectiveCount = 0;
  _effectIndex = 0;
  _checkBuffTimer = 0;
  _effectInterval = 0;
  _currentInterval = 0;
}

// Takes the buff down and starts it again in place with a changed number of layers; layerCount is
// the difference and may be negative. The instance stays joined, subscribed and under the same
// serial.
void SingleBuff::ChangeLayerCount(SkillEffectTypes skillEffectType, std::shared_ptr<BuffSkill> currentSkill,
                                  int targetsCount, zarn::engine::Vector3 warHeadPos, int attackCount, int layerCount,
                                  bool isClearTime) {
  ApplicationScope scope(*this);
  if (!_isStarting) return;
  const int layers = _layerCount + layerCount;
  if (layers < 1) {  // no layer left: the buff ends
    StopWork();
    return;
  }
  _isChangeLayer = true;
  ClearParticleFx(true);
  // Must come before the new skill and layer count are stored, so that the undo still runs with
  // the values the rows were applied with.
  DoStopBuffJob();
  ResetData(isClearTime);
  _skillTargetsCount = targetsCount;
  _skillEffectType = skillEffectType;
  _skill = std::move(currentSkill);
  _warHeadPos = warHeadPos;
  // With 2 layers, 2 more and a maximum of 3 the result is 3; a maximum below 1 still leaves one
  // layer.
  _layerCount = std::max(1, std::min(layers, _buffItem->MaxLayers));
  _attackCount = attackCount;
  _totalEffectCount = _buffItem->EffectCount;
  ReadyToExcuteBuffEffect();
  if (_isStarting) ShowBuffIcon();
  _isChangeLayer = false;
}

// Keeps the total time. A 6 second buff with 3 effects and timer kind 1 that gains a layer at
// second 4 applies again at 4 and 6 and then ends.
void SingleBuff::AddBuffLayer(int layerCount) {
  ChangeLayerCount(_skillEffectType, _skill, _skillTargetsCount, _warHeadPos, _attackCount, layerCount, false);
}

void SingleBuff::StopWork() {
  if (!_isStarting) return;
  ApplicationScope scope(*this);
  // Lowered first, so a stop called again from an undo handler or an event returns at once and the
  // row loop of a running application ends.
  _isStarting = false;
  BuffEventIndex::Instance().Leave(*this, _joinedActorId, _buffKey);
  StopPlayingAudioes();
  DoStopBuffJob();
  if (_isAddUpdate) {
    ZarnDaemon::SceneBehaviourSimulator::Unsubscribe(this);
    _isAddUpdate = false;
  }
  ResetData(true);
  _isChangeLayer = false;
  if (_buffManager) _buffManager->RemoveBuff(_keyPair);
  _poolPending = true;  // the scope returns it once no step of it runs
  RemoveBuffIcon();
  ClearLinkEffect();
}

// --- events

void SingleBuff::OnBuffTriggered(ZarnEventArgs* e) {
  const int* actorId = e->Data().Get(ArgKeys::actorId);
  const std::any* condition = e->Data().Get(ArgKeys::triggerCondition);
  // The pointer form of any_cast gives null for another type instead of throwing, so a trigger
  // value that is no int is ignored.
  const int* value = condition ? std::any_cast<int>(condition) : nullptr;
  if (!actorId || !value || !_actor || *actorId != _actor->ActorId()) return;
  if (*value == _buffItem->TriggerCondition) HandleTriggeredBuff();
}

void SingleBuff::OnBuffInterrupt(ZarnEventArgs* e) {
  const auto& data = e->Data();
  const int* actorId = data.Get(ArgKeys::actorId);
  if (!actorId || !_actor || *actorId != _actor->ActorId()) return;
  const std::any* typeValue = data.Get(ArgKeys::interruptType);
  const auto* type = typeValue ? std::any_cast<InterruptBuffType>(typeValue) : nullptr;
  if (!type) return;
  const int* casterId = data.Get(ArgKeys::casterId);
  const int* buffKey = data.Get(ArgKeys::buffKey);
  const EffectRows* effects = data.Get(ArgKeys::effects);
  // The event's type is compared with each listed condition; two kinds need more to match, and the
  // others end the buff at once. An absent caster id or effects list makes its kind fail to match.
  for (InterruptBuffType listed : _buffItem->InterruptConditions) {
    if (listed != *type) continue;
    if (listed == InterruptBuffType::Interrupt_By_Caster_Dead) {
      if (casterId && *casterId == _keyPair.attackerId) return StopWork();
      continue;
    }
    if (listed == InterruptBuffType::Interrupt_By_SameType) {
      // The starting buff sends its own key with the interrupt, so it does not end itself here.
      if (buffKey && *buffKey == _buffKey) return;
      const bool shared = effects && std::any_of(_buffItem->Effects.begin(), _buffItem->Effects.end(), [&](const EffectRow& own) {
        return !own.empty() && std::any_of(effects->begin(), effects->end(), [&](const EffectRow& other) {
                 // Sharing one code is enough; element 0 is compared as it stands, without
                 // truncation.
                 return !other.empty() && other[0] == own[0];
               });
      });
      if (shared) return StopWork();
      continue;
    }
    return StopWork();
  }
}

void SingleBuff::OnLinkEffect(ZarnEventArgs* e) {
  const int* actorId = e->Data().Get(ArgKeys::actorId);
  const int* buffKey = e->Data().Get(ArgKeys::buffKey);
  const float* damage = e->Data().Get(ArgKeys::damage);
  // The damage goes to the other carriers of the same buff key; the actor it came from is passed
  // over.
  if (!actorId || !buffKey || !damage || *buffKey != _buffKey || !_actor || *actorId == _actor->ActorId()) return;
  ApplicationScope scope(*this);
  float amount = *damage;
  _actor->GetDamage(amount, _attacker, 0, 0);
  if (_isStarting) PlayLinkEffect(*actorId);  // the hit may have ended the buff
}

void SingleBuff::OnExtendBuffTime(ZarnEventArgs* e) {
  const int* actorId = e->Data().Get(ArgKeys::actorId);
  const float* time = e->Data().Get(ArgKeys::time);
  const int* extendType = e->Data().Get(ArgKeys::extendType);
  if (!actorId || !time || !extendType || !_actor || *actorId != _actor->ActorId()) return;
  const auto& tags = _buffItem->EffectType;
  if (std::find(tags.begin(), tags.end(), *extendType) == tags.end()) return;
  // Whole intervals add applications: 5 more seconds at an interval of 2 add 2. The duration grows
  // by the full 5.
  if (_effectInterval > 0) _totalEffectCount += static_cast<int>(std::trunc(*time / _effectInterval));
  _effectDuration += *time;
}

void SingleBuff::OnDevourEffect(ZarnEventArgs* e) {
  const int* actorId = e->Data().Get(ArgKeys::actorId);
  const int* buffType = e->Data().Get(ArgKeys::buffType);
  if (!actorId || !buffType || !_actor || *actorId != _actor->ActorId()) return;
  const auto& tags = _buffItem->EffectType;
  if (std::find(tags.begin(), tags.end(), *buffType) != tags.end()) ImmediateAllEffect();
}

void SingleBuff::OnDeleteBuff(ZarnEventArgs* e) {
  const int* buffKey = e->Data().Get(ArgKeys::buffKey);
  const int* skillId = e->Data().Get(ArgKeys::skillId);
  // The carrier is not compared, so an instance with this key from this skill ends on whichever
  // actor it sits. A buff without a skill does not match.
  if (buffKey && skillId && *buffKey == _buffKey && _skill && *skillId == _skill->ItemID()) StopWork();
}

// --- presentation

void SingleBuff::Present(const char* what, std::string asset, int number, bool flag) {
  BuffPresentationCall call;
  call.what = what;
  call.buffKey = _buffKey;
  call.asset = std::move(asset);
  call.number = number;
  call.flag = flag;
  call.carrier = _actor;
  Services().Present(call);
}

void SingleBuff::ShowBuffIcon() {
  const bool boss = _actor && _actor->CompareTag("Boss");
  BuffPresentationCall call{boss ? "boss-icon" : "icon", _buffKey, _buffItem->BuffIcon, _layerCount};
  call.carrier = _actor;
  call.time = _buffItem->BuffDuration;
  call.attackerId = _attacker ? _attacker->ActorId() : 0;
  // The main icon when there is one; the icon list either way.
  if (!call.asset.empty()) Services().Present(call);
  const auto& icons = _buffItem->BuffIconArray;
  for (std::size_t i = 0; i < icons.size(); ++i) {
    call.asset = icons[i];
    call.index = static_cast<int>(i);
    Services().Present(call);
  }
}

void SingleBuff::RemoveBuffIcon() {
  if (_buffItem->BuffIcon.empty() && _buffItem->BuffIconArray.empty()) return;
  Present("icon-remove");
}

void SingleBuff::ShowBuffEffectFloating() {
  if (!_actor) return;
  for (const std::string& text : _buffItem->FloatingEffect) _actor->ShowBuffEffectFloating(text);
}

void SingleBuff::PlayBuffParticleFx(const TextRows* urlArray2d, bool isLasting) {
  if (!urlArray2d) return;
  for (const auto& pair : *urlArray2d) {
    if (pair.size() < 2) continue;
    const std::optional<int> part = PartIndexOf(pair);
    if (!part) {
      zarn::engine::Log::Warning("buff {}: particle {} has no body-part index ({:?})", _buffItem->ItemID, pair[0], pair[1]);
      continue;
    }
    const bool stays = isLasting && _isStarting && _actor && !_actor->IsDead();
    Present("particle", pair[0], *part, stays);
    // Counts what was announced as staying, not what has arrived; ClearParticleFx reports this
    // number.
    if (stays) ++_particleCount;
    if (!_actor) continue;
    const zarn::engine::Transform* node = _actor->GetActorPartByIndex(*part);
    const auto pos = node ? node->Position() : zarn::engine::Vector3{};
    const auto rot = node ? node->Rotation() : zarn::engine::Quaternion::Identity();
    // The object comes through the callback, possibly after this life has ended, so the serial of
    // the request travels with it.
    Services().InstantiateTemplate(pair[0], pos, rot, _actor->CanBeRenderer(),
                                   WhileCarried([serial = _serial, part = *part, isLasting](SingleBuff& buff, auto* effect) {
                                     buff.OnParticleArrived(effect, serial, part, isLasting);
                                   }));
  }
}

std::function<void(zarn::engine::SceneObject*)> SingleBuff::WhileCarried(
    std::function<void(SingleBuff&, zarn::engine::SceneObject*)> arrived) {
  // The buff is held weakly, so a pending request does not keep it alive. The life token guards
  // the raw carrier pointer against an actor that is gone; without a carrier the token is empty
  // and counts as expired.
  return [self = weak_from_this(), carrier = _actor, life = _actor ? _actor->LifeToken() : std::weak_ptr<const void>(),
          arrived = std::move(arrived)](zarn::engine::SceneObject* effect) {
    const auto buff = self.lock();
    // A pooled instance may sit on another carrier by now, so the pointer is compared as well.
    if (buff && !life.expired() && buff->_actor == carrier) {
      arrived(*buff, effect);
    } else if (effect) {
      // Nobody is left to take the object, so it goes back to the pool here.
      Services().StoreObject(effect, 0);
    }
  };
}

void SingleBuff::AttachToPart(zarn::engine::SceneObject& effect, zarn::engine::Transform& node) const {
  effect.GetTransform().SetPositionAndRotation(node.Position(), node.Rotation());
  Services().ScaleParticle(effect, ZarnAux::CtrlUtilities::GetParticleFxScale(_actor ? _actor->ActorRadius() : 0.0f));
  effect.SetParent(&node.Object());
}

void SingleBuff::OnParticleArrived(zarn::engine::SceneObject* effect, std::uint64_t serial, int part, bool isLasting) {
  if (!effect) return;
  // Zero means back at once, which holds when the carrier is inactive, the battle type is 0 or the
  // body part has no node.
  float delay = 0;
  if (_actor && _actor->IsActive()) {
    zarn::engine::Transform* node = _actor->GetActorPartByIndex(part);
    if (Services().CurrentBattleType() != 0 && node) {
      AttachToPart(*effect, *node);
      delay = kOneShotSeconds;
      if (isLasting) {
        if (_isStarting && serial == _serial && !_actor->IsDead()) {
          // The two lists run in step: the same index gives a particle and its body part, which
          // ChangeHeroCharacter relies on.
          _particleFxs.emplace_back(effect);
          _particleFxsShowPosition.push_back(part);
          if (_buffItem->MaxLayers >= 2) PlayParticleByLayerCount(_layerCount);
          return;
        }
        delay = 0;  // too late: back at once
      }
    }
  }
  Services().StoreObject(effect, delay);
}

std::vector<zarn::engine::SceneObject*> SingleBuff::LastingParticles() const {
  std::vector<zarn::engine::SceneObject*> out;
  for (const auto& fx : _particleFxs) {
    if (auto* object = fx.Get()) out.push_back(object);
  }
  return out;
}

void SingleBuff::ClearParticleFx(bool isForceClear) {
  if (_particleCount > 0) Present("particles-clear", {}, _particleCount, isForceClear);
  _particleCount = 0;
  for (zarn::engine::SceneObject* effect : LastingParticles()) {
    if (isForceClear) {
      Services().StoreObject(effect, 0);
    } else {
      Services().FadeOutObject(*effect);
    }
  }
  _particleFxs.clear();
  _particleFxsShowPosition.clear();
}

void SingleBuff::PlayParticleByLayerCount(int layer) {
  const auto showChildren = [](const zarn::engine::SceneObject* group, auto shows) {
    if (!group) return;
    const auto& children = group->Children();
    // Children are numbered from 1 to match layer counts.
    for (std::size_t i = 0; i < children.size(); ++i) children[i]->SetActive(shows(static_cast<int>(i) + 1));
  };
  for (zarn::engine::SceneObject* effect : LastingParticles()) {
    const zarn::engine::SceneObject* layers = effect->FindChild("EffectWithLayerCout");
    if (!layers) layers = effect->FindChild("EffectWithLayerCount");
    if (!layers) continue;
    // At layer 3 with five children the first group shows 1 to 3 and the second shows 3 alone.
    showChildren(layers->FindChild("ShowBeforeLayerCount"), [layer](int i) { return layer >= i; });
    showChildren(layers->FindChild("ShowAtLayerCount"), [layer](int i) { return layer == i; });
  }
}

void SingleBuff::ChangeHeroCharacter() {
  if (!_actor) return;
  for (std::size_t i = 0; i < _particleFxs.size() && i < _particleFxsShowPosition.size(); ++i) {
    zarn::engine::SceneObject* effect = _particleFxs[i].Get();
    // Asks for the node again, because the part index may lead to a different node than when the
    // particle arrived.
    zarn::engine::Transform* node = _actor->GetActorPartByIndex(_particleFxsShowPosition[i]);
    if (effect && node) AttachToPart(*effect, *node);
  }
}

// --- the link line

void SingleBuff::PlayLinkEffect(int sourceActorId) {
  const auto list = _buffItem.ParticleURL2BySkin(SkinId());
  if (!list || list->empty() || !_actor) {
    _isNeedPlayLinkEffect = false;
    return;
  }
  _isNeedPlayLinkEffect = true;
  const auto nodeOf = [](const BuffCarrier* actor) {
    const zarn::engine::Transform* node = actor ? actor->GetActorPartByIndex(kLinkBodyPart) : nullptr;
    return zarn::engine::Handle<zarn::engine::SceneObject>(node ? &node->Object() : nullptr);
  };
  _linkStartTrans = nodeOf(Services().GetActorByActorId(sourceActorId));
  _linkEndTrans = nodeOf(_actor);
  // A new hit restarts the time, and a line already there or on its way is reused with the new end
  // points.
  _playLinkEffectTime = kLinkLineSeconds;
  if (_linkEffect || _isLoadingLinkEffect) return;
  const std::vector<std::string>& pair = list->front();
  const std::optional<int> part = PartIndexOf(pair);
  if (!part) {
    zarn::engine::Log::Warning("buff {}: the link line has no body-part index", _buffItem->ItemID);
    return;
  }
  // Raised before the request, since an arrival within the call lowers it again.
  _isLoadingLinkEffect = true;
  Services().InstantiateTemplate(pair[0], {}, zarn::engine::Quaternion::Identity(), _actor->CanBeRenderer(),
                                 WhileCarried([serial = _serial, part = *part](SingleBuff& buff, auto* effect) {
                                   buff.OnLinkEffectArrived(effect, serial, part);
                                 }));
}

void SingleBuff::OnLinkEffectArrived(zarn::engine::SceneObject* effect, std::uint64_t serial, int part) {
  // An arrival for an earlier life of this instance changes nothing of this one.
  const bool current = _isStarting && serial == _serial;
  // Lowered even when nothing arrived, so that the next linked hit can ask again.
  if (current) _isLoadingLinkEffect = false;
  if (!effect) return;
  if (!current || !_actor || !_actor->IsActive()) {
    Services().StoreObject(effect, 0);
    return;
  }
  _linkEffect = effect;
  if (zarn::engine::Transform* node = _actor->GetActorPartByIndex(part)) effect->SetParent(&node->Object(), false);
  auto& transform = effect->GetTransform();
  transform.SetLocalPosition({});
  transform.SetLocalRotation(zarn::engine::Quaternion::Identity());
  transform.SetLocalScale(zarn::engine::Vector3::One());
  _lineRenders.clear();
  for (zarn::engine::LineDrawer* line : effect->GetComponentsInChildren<zarn::engine::LineDrawer>(true)) {
    _lineRenders.emplace_back(line);
  }
  UpdateLinkEffectBetweenTargets(Services().FrameDeltaTime());
}

void SingleBuff::UpdateLinkEffectBetweenTargets(float deltaTime) {
  if (!_isNeedPlayLinkEffect) return;
  _playLinkEffectTime -= deltaTime;
  std::vector<zarn::engine::Vector3> points;
  const zarn::engine::SceneObject* start = _linkStartTrans.Get();
  const zarn::engine::SceneObject* end = _linkEndTrans.Get();
  if (_playLinkEffectTime > 0) {
    // A node that is gone (its avatar was stored) hides the line.
    if (start && end) points = {start->GetTransform().Position(), end->GetTransform().Position()};
  } else {
    // The time is up: the empty list goes to the lines once, and later frames return at the top.
    _isNeedPlayLinkEffect = false;
    _playLinkEffectTime = 0;
  }
  for (const auto& line : _lineRenders) {
    if (auto* drawer = line.Get()) drawer->SetPositions(points);
  }
}

void SingleBuff::ClearLinkEffect() {
  _isNeedPlayLinkEffect = false;
  // A request still under way is forgotten; its object is turned away by the serial or running
  // check when it arrives.
  _isLoadingLinkEffect = false;
  _playLinkEffectTime = 0;
  _linkStartTrans.Reset();
  _linkEndTrans.Reset();
  for (const auto& line : _lineRenders) {
    // Emptied before the object returns to the pool, so its next user does not start with this
    // line's points.
    if (auto* drawer = line.Get()) drawer->SetPositions({});
  }
  _lineRenders.clear();
  if (auto* effect = _linkEffect.Get()) Services().StoreObject(effect, 0);
  _linkEffect.Reset();
}

void SingleBuff::PlayEffectAudio(int id, bool isBuffStartAudio) {
  if (id == 0) return;
  Present("audio", {}, id, isBuffStartAudio);
  // Only the start sound sets the flag that makes StopPlayingAudioes send a stop.
  if (isBuffStartAudio) _hasStartAudio = true;
}

void SingleBuff::StopPlayingAudioes() {
  if (!_hasStartAudio) return;
  Present("audio-stop");
  _hasStartAudio = false;
}

}  // namespace ZarnGamePlay
