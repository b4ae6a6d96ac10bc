/*
 * Stands in for the whole player team: it turns finger input into team movement and casts the
 * team's skills. The drag handlers mostly just store a wanted Speed; OnPhysicsStep, which does
 * nothing before AwakenSoul, sends it through HandleDragBehaviour when it differs from _oldSpeed
 * and then moves the soul to the team's centre. _isBeganDrag marks a running drag and _isSliding a
 * drift without one, and either lets the step send speeds. Skills get their first cool-downs at
 * the first check point battle, and CastSkill plays a skill's performance or, failing that,
 * applies its effects.
 */
#include "battle/actors/TeamSoulActor.h"

#include "battle/actors/ActorFramesEvents.h"
#include "battle/actors/ActorSkillCaster.h"
#include "battle/actors/ActorSkillManager.h"
#include "battle/actors/FindAttackTargetsAI.h"
#include "battle/actors/SkillEffectManager.h"
#include "battle/heroes/HeroJson.h"
#include "battle/heroes/TeamSoulHero.h"
#include "battle/skills/Skill.h"
#include "net/data/DataCenterManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "shell/EventHandler.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

#include <cmath>

namespace ZarnGamePlay {

ZARN_COMPONENT(TeamSoulActor);

using zarn::engine::Handle;
using zarn::engine::SceneObject;
using zarn::engine::Vector2;
using zarn::engine::Vector3;
using ZarnNotification::ArgKeys;
using ZarnNotification::EventHandler;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;

namespace {
constexpr int kModeA = 1;
constexpr int kModeB = 2;
constexpr int kCrusadeMonster = 2;
constexpr int kCrusadeHero = 3;

// Speeds are sums of floats, so two parts that should cancel out may leave a tiny rest; the
// tolerance treats that as zero.
bool IsStill(float speed) { return std::fabs(speed) <= TeamSoulActor::kStillSpeed; }

// The running crusade already used the artifact skill: its player data entry's "castFlag" is 1.
bool CastInThisCrusade(int skillId) {
  const zarn::io::JsonNode entry = DataCenterManager::GetInstance().GetUserDataByKey("crusadeData&&artifactInfo&&" + std::to_string(skillId));
  // A missing entry counts as not cast, so the skill starts with its normal cool-down.
  return entry && JsonInt(entry.Get("castFlag")) == 1;
}
}  // namespace

// --- creation and awakening

void TeamSoulActor::Birth(BattleSide side, int actorId, std::shared_ptr<Hero> hero, AvatarCallback callBack) {
  Side = side;
  ActorId = actorId;
  SetHero(std::move(hero));
  // Must follow SetHero, as it works on _hero. A hero of another type keeps its attributes as they
  // are.
  if (auto* soul = dynamic_cast<TeamSoulHero*>(_hero.get())) soul->RefreshAttributes();
  InstantiateAvatar(-1, true, std::move(callBack), false);
}

void TeamSoulActor::AwakenSoul(int teamUID) {
  // Set before the delegate is added, because AddFingerDownDelegate compares it with the local
  // player's id.
  _teamUID = teamUID;
  _isAwakened = true;
  AddFingerDownDelegate();
}

bool TeamSoulActor::IsLocalPlayers() const { return _teamUID == Services().Battle->LocalPlayerUID(); }

zarn::device::GestureRecognizer& TeamSoulActor::Gestures() {
  // Created on first use. Both callers check IsLocalPlayers first, so the souls of other players
  // never own a recogniser.
  if (!_gestures) _gestures = std::make_unique<zarn::device::GestureRecognizer>();
  return *_gestures;
}

void TeamSoulActor::AddFingerDownDelegate() {
  // The subscription itself serves as the "already added" mark; OnDeactivated empties it, which
  // allows adding it again.
  if (!IsLocalPlayers() || _fingerDown) return;
  _fingerDown = Gestures().AddFingerDownHandler([self = Handle<TeamSoulActor>(this)](int f, Vector2 p) {
    if (TeamSoulActor* soul = self.Get()) soul->HandleOnFingerDown(f, p);
  });
}

void TeamSoulActor::AddFingerDragDelegate() {
  if (_isFingerDelegateAdded || !IsLocalPlayers() || Services().Battle->CurrentBattleMode() != kModeB) return;
  zarn::device::GestureRecognizer& gestures = Gestures();
  // The handlers hold a handle instead of this, so a touch that arrives after the soul is gone
  // finds null and is dropped.
  _dragBegin = gestures.AddDragBeginHandler([self = Handle<TeamSoulActor>(this)](int f, Vector2 p, Vector2 s) {
    if (TeamSoulActor* soul = self.Get()) soul->HandleOnDragBegin(f, p, s);
  });
  _dragMove = gestures.AddDragMoveHandler([self = Handle<TeamSoulActor>(this)](int f, Vector2 p, Vector2 d) {
    if (TeamSoulActor* soul = self.Get()) soul->HandleOnDragMove(f, p, d);
  });
  _dragEnd = gestures.AddDragEndHandler([self = Handle<TeamSoulActor>(this)](int f, Vector2 p) {
    if (TeamSoulActor* soul = self.Get()) soul->HandleOnDragEnd(f, p);
  });
  // Subscribed along with the drag handlers, so only a soul that can turn the team reacts to
  // changed speeds.
  NotificationCenter::GetInstance().AddEventHandler(Events::REFRESH_TEAM_MOVE_SPEED,
                                                    EventHandler::Bind<&TeamSoulActor::OnRefreshTeamMoveSpeed>(this));
  _isFingerDelegateAdded = true;
}

void TeamSoulActor::OnDeactivated() {
  if (_gestures) {
    for (auto* subscription : {&_dragBegin, &_dragMove, &_dragEnd, &_fingerDown}) {
      _gestures->RemoveHandler(*subscription);
      *subscription = {};
    }
  }
  NotificationCenter::GetInstance().RemoveEventHandler(Events::REFRESH_TEAM_MOVE_SPEED,
                                                       EventHandler::Bind<&TeamSoulActor::OnRefreshTeamMoveSpeed>(this));
  // Lets AddFingerDragDelegate subscribe again. OnActivated adds nothing, so after a reactivation
  // the Add methods have to be called anew.
  _isFingerDelegateAdded = false;
  StopAllRoutines();
}

// --- steps

void TeamSoulActor::OnPhysicsStep() {
  if (!_isAwakened) return;
  // Sending from the physics step joins several finger moves between two steps into one order,
  // carrying the latest Speed.
  HandleDragBehaviour();
  RefreshSoulPosition();
}

void TeamSoulActor::OnFrame() {
  if (State != States::InCheckPointBattle) return;
  if (ActorSkillManager* skills = ActorSkillManager::Of(*this)) skills->ActivateBuffSkills(SkillTriggerCondition::None);
}

// --- dragging the team (battle mode B)

void TeamSoulActor::HandleOnDragBegin(int, Vector2 fingerPos, Vector2) {
  // The start point is frozen once a drag runs, so a second finger touching down cannot shift it.
  if (Services().Battle->CanMoveTeamInBattle() && !_isBeganDrag) _dragBeginPosition = fingerPos;
}

void TeamSoulActor::HandleOnDragMove(int fingerIndex, Vector2 fingerPos, Vector2) {
  const ActorBattleServices& battle = *Services().Battle;
  if (!battle.CanMoveTeamInBattle()) return;
  if (_isBeganDrag && fingerIndex != _dragFingerIndex) return;
  // Measured from the start point, not from the last move. With a start at x 200, a finger at 185
  // gives 15 and turns the team clockwise, while 208 gives -8 and changes nothing. To reverse, the
  // finger must therefore pass 210; between 190 and 210 the last speed stays.
  const float dx = _dragBeginPosition.x - fingerPos.x;
  if (std::fabs(dx) <= kDragThreshold) return;
  if (!_isBeganDrag) {
    _isBeganDrag = true;
    _dragFingerIndex = fingerIndex;
  }
  // A finger moving left turns the team clockwise.
  _directionFlag = dx > 0 ? 1 : -1;
  const float base = dx > 0 ? battle.ClockwiseTeamMoveSpeed() : battle.AnticlockwiseTeamMoveSpeed();
  // The drift speed adds to the turning speed: a base of 30 with a drift of 5 gives 35.
  Speed = base + battle.InitialMovepeed();
}

void TeamSoulActor::HandleOnDragEnd(int fingerIndex, Vector2) {
  // While a drag runs, lifting any other finger must not end it.
  if (_isBeganDrag && fingerIndex != _dragFingerIndex) return;
  ActorBattleServices& battle = *Services().Battle;
  if (_isBeganDrag) {
    battle.StopMoveTeamInModeB();
    // The drag's share is gone and only the drift remains; a drift that counts as still is set to
    // exactly 0.
    Speed = battle.InitialMovepeed();
    if (IsStill(Speed)) Speed = _oldSpeed = 0;
  } else {
    // The finger never passed the threshold. If the team was sliding, this zero makes the next
    // physics step end the slide.
    Speed = _oldSpeed = 0;
  }
  _isBeganDrag = false;
}

void TeamSoulActor::HandleDragBehaviour() {
  if (!_isBeganDrag && !_isSliding) return;
  ActorBattleServices& battle = *Services().Battle;
  // The slide has run out. Clearing _isSliding makes later steps return above, so the stop is sent
  // once, and _oldSpeed at 0 makes the next real speed count as a change.
  if (!_isBeganDrag && IsStill(Speed)) {
    _oldSpeed = 0;
    _isSliding = false;
    battle.StopMoveTeamInModeB();
    return;
  }
  // An exact comparison is enough, because Speed is assigned and not accumulated: finger moves
  // that keep giving 35 send it once.
  if (Speed == _oldSpeed) return;
  _oldSpeed = Speed;
  battle.MoveTeamInBattleModeB(Speed);
}

void TeamSoulActor::OnRefreshTeamMoveSpeed(const std::any*, ZarnNotification::ZarnEventArgs*) {
  const ActorBattleServices& battle = *Services().Battle;
  if (_isBeganDrag) {
    // The finger may be resting, so the new speed is worked out here with the sense of the last
    // move, without waiting for another one.
    const float base = _directionFlag == 1 ? battle.ClockwiseTeamMoveSpeed() : battle.AnticlockwiseTeamMoveSpeed();
    Speed = base + battle.InitialMovepeed();
    return;
  }
  Speed = battle.InitialMovepeed();
  // The only place that starts a slide; without this flag HandleDragBehaviour ignores a speed that
  // no drag set.
  if (!IsStill(Speed)) _isSliding = true;
}

// --- position

void TeamSoulActor::RefreshSoulPosition() {
  const ActorBattleServices& battle = *Services().Battle;
  const int mode = battle.CurrentBattleMode();
  if (mode == kModeB) {
    GetTransform().SetPosition(battle.TeamCenterPosition());
  } else if (mode == kModeA) {
    Vector3 sum;
    int count = 0;
    for (const Actor* hero : battle.PlayerTeam()) {
      // Only living heroes of the formation count, and the soul skips itself, or its old place
      // would pull the mean back.
      if (!hero || hero == this || hero->IsDead() || !hero->InTeamFormation) continue;
      sum = sum + hero->GetTransform().Position();
      ++count;
    }
    // Three heroes multiply the sum by 1/3; with none the divisor is 1, which avoids a division by
    // zero.
    GetTransform().SetPosition(sum * (1.0f / static_cast<float>(count < 2 ? 1 : count)));
  }
}

// --- skills

void TeamSoulActor::StartCheckPointBattle() {
  SetActorState(States::InCheckPointBattle);
  // Later check points only set the state again, so cool-downs already running are not reset.
  if (_isCheckedBattle) return;
  _isCheckedBattle = true;
  StartUpSkills();
}

void TeamSoulActor::PostSkillDisabled(int skillId) {
  ZarnNotification::ZarnEventArgs args;
  args.Data().Add(ArgKeys::skillId, skillId);
  args.Data().Add(ArgKeys::actorId, ActorId);
  NotificationCenter::GetInstance().PostNotification(Events::SKILL_IS_DISABLE, nullptr, &args);
}

void TeamSoulActor::StartUpSkills() {
  const ActorBattleServices& battle = *Services().Battle;
  const int module = battle.CurrentBattleModule();
  const bool crusade = module == kCrusadeMonster || module == kCrusadeHero;
  for (const std::shared_ptr<Skill>& skill : Services().Skills->Skills(*this)) {
    if (!skill || !skill->Item.IsBuilt()) continue;
    if (crusade && CastInThisCrusade(skill->Item->ItemID)) PostSkillDisabled(skill->Item->ItemID);
    else skill->SetToCDState(true);
  }
}

void TeamSoulActor::ReleaseSkillToChoosedTarget(Actor& target) {
  CastSkill(Services().Battle->CastingSkill(), ActorList{&target});
}

void TeamSoulActor::CastSkill(const std::shared_ptr<Skill>& skill, const ActorList& targets) {
  if (!skill || !skill->Item.IsBuilt()) {
    zarn::engine::Log::Warning("team soul {}: no skill to cast", ActorId);
    return;
  }
  const auto actions = _hero ? skill->Item.SkillActionBySkin(_hero->SkinId()) : nullptr;
  const ActorSkillManager* skills = ActorSkillManager::Of(*this);
  SceneObject* behaviour = nullptr;
  if (actions && !actions->empty() && skills) {
    const auto found = skills->SkillBehaviours().find(skill->Item->ItemID);
    // Only the first behaviour is used. A handle whose object is gone gives null, and the skill
    // then takes the effects branch below.
    if (found != skills->SkillBehaviours().end() && !found->second.empty()) behaviour = found->second.front().Get();
  }
  if (behaviour) {
    ActorList chosen = targets;
    FindAttackTargetsAI* search = GetFindAttackTargetsAI();
    // Given targets take precedence; the skill's own search runs only for an empty list.
    if (chosen.empty() && search) chosen = search->FindAttackTargets(*skill->Item, skill->TargetCount);
    std::vector<std::shared_ptr<SkillCaster>> casters;
    for (Actor* target : chosen) casters.push_back(ActorSkillCaster::Of(target));
    skill->SendStartSkillEffect(casters);
    skill->ExpediteSpeed = GetAttackSpeed();
    Services().Performances->PerformAtOnce(*behaviour, skill, chosen);
  } else if (auto* effects = GetComponent<SkillEffectManager>()) {
    // A skill without a performance is applied through its effects directly.
    effects->SendSkillBuff(skill, this, 0, nullptr, SkillEffectiveTimeTypes::Common, 0);
  }
  // An artifact skill is reported as disabled after the cast instead of cooling down. The false
  // marks a cool-down after use, unlike the true in StartUpSkills.
  if (skill->Item->ReleaseType == SkillReleaseTypes::ArtifactSkill) PostSkillDisabled(skill->Item->ItemID);
  else skill->SetToCDState(false);
}

zarn::engine::Transform* TeamSoulActor::GetActorPartByIndex(int) const { return &GetTransform(); }

// --- the second-finger choice of a skill target

bool TeamSoulActor::NeedCheckFingerDown() const {
  const ActorBattleServices& battle = *Services().Battle;
  // A target is picked only in battle, during a target choice outside its guide, and not in the
  // frame in which button 0 goes down.
  return !zarn::engine::Input::GetMouseButtonDown(0) && battle.InBattle() && !battle.IsInChooseTargetGuide() && battle.IsChoosingTarget();
}

void TeamSoulActor::HandleOnFingerDown(int, Vector2) {
  if (!NeedCheckFingerDown()) return;
  const int touches = zarn::engine::Input::TouchCount();
  if (touches < 2) return;
  // The newest touch is taken from the input and not from the handler's arguments: with two
  // touches it is index 1.
  SceneObject* hit = Services().Battle->CastSceneRay(zarn::engine::Input::GetTouch(touches - 1).position);
  if (!hit) return;
  if (auto* receiver = hit->GetComponent<ActorMouseEvents>()) receiver->DoChooseSkillTargetJob();
}

}  // namespace ZarnGamePlay
