// Birth and death of an actor's avatar: set-up through the avatar source,
// colour presets, the death announcement, the dying and sinking steps, the
// return of the avatar, and the position markers and avatar components.
#include "battle/actors/Actor.h"
#include "battle/actors/ActorFramesEvents.h"
#include "battle/actors/LocatingActor.h"
#include "battle/actors/AvatarLookFromRecords.h"
#include "render/OvixMaterialConsole.h"
#include "platform/engine/Animator.h"
#include "platform/engine/CharacterController.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContactVolume.h"
#include "platform/engine/Log.h"
#include "platform/engine/MaterialRecorder.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/Presentation.h"
#include "platform/engine/Time.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "battle/heroes/Hero.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

#include <any>

#include <algorithm>

namespace ZarnGamePlay {

// The avatar templates carry these.
ZARN_COMPONENT(ActorFramesEvents);
ZARN_COMPONENT(ActorMouseEvents);
ZARN_COMPONENT(ComponentLocator);

using namespace ZarnNotification;
using zarn::engine::Handle;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;

namespace {
// Where a hidden avatar waits for its introduction, far outside the field.
constexpr Vector3 kOutsideWorldPoint{0, -10000, 0};
// Children a unit gets during the battle beyond its template's: its avatar
// and the hints and effects shown on it.
constexpr std::size_t kBirthChildRoom = 4;
// Room for a template path of the records in a look made ahead of a birth.
constexpr std::size_t kLookPathRoom = 128;
}  // namespace

// A code below 1000000 is a plain preset with effect 0, so 7 gives (7, 0), and negative codes pass
// through the same way. From 1000000 up, the last three digits are the effect and the rest the
// preset: 1012001 gives (12, 1).
std::pair<int, int> Actor::SplitAvatarColor(int code) noexcept {
  if (code < 1000000) return {code, 0};
  return {(code - 1000000) / 1000, (code - 1000000) % 1000};
}

// Runs at the start of InstantiateAvatar and ChangeAvatar, before the new avatar is there. While
// _isInstantiated is false, SetActorToDead and ActorIsDying leave the animator alone. An avatar
// still bound is not touched here.
void Actor::InitAvatarData() {
  _avatarStage = 0;
  _isInstantiated = false;
  _originalMaterialPreset = 0;
  _originalSpecialEffectPreset = 0;
}

// Caches the avatar's parts and points its event components at this actor; StoreAvatar undoes
// this. Both callers apply the scaling size first, because OldLocalScale records whatever scale
// the avatar has at this moment.
void Actor::BindAvatar(SceneObject* avatar) {
  _avatar = avatar;
  avatar->SetTag(Object().Tag());
  OldLocalScale = avatar->GetTransform().LocalScale();
  _animator = avatar->GetComponent<zarn::engine::Animator>();
  // A layer that is not found gives a negative index, which becomes layer 0, as does a missing
  // animator.
  _animatorHitRunLayerIndex = _animator ? std::max(0, _animator->GetLayerIndex("HitRunLayer")) : 0;
  _componentLocator = avatar->GetComponent<ComponentLocator>();
  // Points into a component of the avatar, so it must be cleared when the avatar is given back.
  _transformLocator = _componentLocator ? &_componentLocator->BodyPartsLocator : nullptr;
  if (_componentLocator) SkinMeshRenders = _componentLocator->shadowCasters;
  else SkinMeshRenders.clear();
  if (auto* frames = avatar->GetComponent<ActorFramesEvents>()) frames->SetActor(this);
  if (auto* mouse = avatar->GetComponent<ActorMouseEvents>()) mouse->SetActor(this);
}

// Record -1 means a unit without an avatar: only its skills are set up. Otherwise the look is
// filled first, since both the template path and AvatarArrived read it, and an idle or a freshly
// loaded avatar then goes through the same AvatarArrived.
void Actor::InstantiateAvatar(int itemId, bool needRefreshRadius, AvatarCallback callBack, bool needBirthParticleFX) {
  InitAvatarData();
  ActorServices& services = Services();
  if (itemId == -1) {
    // The skills may report after the actor is gone, so the lambda holds a handle and checks it
    // instead of capturing a bare pointer.
    services.Skills->InitActorSkills(*this, [self = Handle<Actor>(this), callBack] {
      if (Actor* actor = self.Get()) {
        actor->_isInstantiated = true;
        if (callBack) callBack(actor);
      }
    });
    return;
  }
  if (services.LookOf) _look = services.LookOf(*this, itemId);
  else FillAvatarLookFromRecords(*this, itemId, _look);
  // The avatar joins the unit's children.
  Object().ReserveChildren(Object().Children().size() + kBirthChildRoom);
  // On this path the callback is not called and _isInstantiated stays false.
  if (!services.Avatars || _look.TemplateURL.empty()) {
    zarn::engine::Log::Error("actor {}: no avatar template for hero record {}", ActorId, itemId);
    return;
  }
  const zarn::engine::Transform& t = GetTransform();
  // An idle avatar at hand is set up now; only one still to be loaded needs a
  // callback to carry the request.
  if (SceneObject* avatar = services.Avatars->TakeIdle(_look.TemplateURL, t.Position(), t.Rotation(), &Object(), CanBeRenderer())) {
    AvatarArrived(avatar, needRefreshRadius, std::move(callBack), needBirthParticleFX);
    return;
  }
  services.Avatars->Instantiate(_look.TemplateURL, t.Position(), t.Rotation(), &Object(), CanBeRenderer(),
                                WhileAlive([this, needRefreshRadius, callBack, needBirthParticleFX](SceneObject* avatar) {
    AvatarArrived(avatar, needRefreshRadius, callBack, needBirthParticleFX);
  }));
}

// Order matters here: the scale comes first, then the capsule and controller, then BindAvatar.
// Shadows and colours follow, because they work on the renderers, consoles and avatar pointer that
// BindAvatar sets.
void Actor::AvatarArrived(SceneObject* avatar, bool needRefreshRadius, AvatarCallback callBack, bool needBirthParticleFX) {
  const auto [preset, effect] = SplitAvatarColor(_look.AvatarColor);
  _originalMaterialPreset = preset;
  _originalSpecialEffectPreset = effect;
  _currentScalingSize = _look.ScalingSize;
  // The size multiplies the scale the avatar arrives with: a local scale of 0.5 and a ScalingSize
  // of 2 give 1.
  avatar->GetTransform().SetLocalScale(avatar->GetTransform().LocalScale() * _currentScalingSize);
  TakeBodyCapsule(*avatar);
  // The capsule's own numbers are unscaled, so the size is applied here: a capsule height of 2 at
  // size 1.5 gives the controller a height and step offset of 3.
  if (_capsuleCollider && _controller) {
    _controller->SetHeight(_currentScalingSize * _capsuleCollider->height);
    _controller->SetCenter(_capsuleCollider->Center() * _currentScalingSize);
    _controller->SetStepOffset(_currentScalingSize * _capsuleCollider->height);
  }
  BindAvatar(avatar);
  if (needRefreshRadius && _capsuleCollider) _colliderRadius = _capsuleCollider->radius;
  // Flattens the avatar to its height only, with no width or depth. This must follow BindAvatar,
  // so that OldLocalScale still holds the full scale.
  if (needBirthParticleFX) avatar->GetTransform().SetLocalScale(Vector3(0, OldLocalScale.y, 0));
  AddShadow();
  AdjustActorMaterial();
  Services().Movement->InitData(*this);
  // The avatar is ready once both the status bar and the skills are. The HUD
  // reports before InitStatusInfoBar returns; the skill manager, which may
  // report later, reports only while this actor lives.
  const std::uint32_t setUp = ++_avatarSetUp;
  // The callback and both flags must be in place before the two calls below, since the HUD reports
  // during its own call; clearing the flags later would lose that report.
  _avatarReadyCallBack = std::move(callBack);
  _avatarStatusBarReady = _avatarSkillsReady = false;
  Services().Hud->InitStatusInfoBar(*this, [this, setUp] { AvatarPartReady(setUp, true); });
  Services().Skills->InitActorSkills(*this, [this, setUp] { AvatarPartReady(setUp, false); });
  // SpecialState plays the animator's "Initial"; Hide parks the avatar out of
  // the world (with or without an animator) until the introduction starts.
  if (Services().Battle->NeedBossIntroduce()) {
    // The hidden position is local to the unit, so the avatar leaves the field while the unit
    // itself stays where it is. OnActorIntroduceStart sets the local position back to zero.
    if (_look.InitialState == 3 && _animator) _animator->SetTrigger("Initial");
    else if (_look.InitialState == 2) avatar->GetTransform().SetLocalPosition(kOutsideWorldPoint);
  }
}

// Wraps an arrival callback so that the inner lambda, which captures a bare `this`, runs only
// while the actor lives. A null avatar ends the request without any callback. The source is
// captured when the request is made, so an avatar that arrives too late goes back to the source
// that supplied it.
ActorAvatarSource::Ready Actor::WhileAlive(ActorAvatarSource::Ready arrived) {
  return [self = Handle<Actor>(this), source = Services().Avatars, arrived = std::move(arrived)](SceneObject* avatar) {
    if (!avatar) return;
    if (!self) {
      // The actor was destroyed while its avatar was on its way.
      source->Store(avatar, 0);
      return;
    }
    arrived(avatar);
  };
}

// Collects the two reports of one set-up. With set-up 5, the first report only sets its flag; the
// second finds both set, raises the number to 6 and finishes. A further report carrying 5 then no
// longer matches and is ignored.
void Actor::AvatarPartReady(std::uint32_t setUp, bool statusBar) {
  if (setUp != _avatarSetUp) return;  // a part of an earlier set-up
  (statusBar ? _avatarStatusBarReady : _avatarSkillsReady) = true;
  if (!_avatarStatusBarReady || !_avatarSkillsReady) return;
  // Once only; taken out first, as the callback may begin another set-up.
  ++_avatarSetUp;
  const AvatarCallback callBack = std::move(_avatarReadyCallBack);
  // Emptied explicitly, because moving from it does not promise to leave it empty.
  _avatarReadyCallBack = nullptr;
  FinishInstantiate(callBack);
}

// The unit may have died while its avatar was being set up. The avatar is then given back at once,
// but only after the callback, which still finds it bound.
void Actor::FinishInstantiate(const AvatarCallback& callBack) {
  _isInstantiated = true;
  if (callBack) callBack(this);
  if (IsDead()) StoreAvatar();
}

// The old avatar stays bound and visible until the new one arrives; the swap happens inside the
// callback. The scaling size and colour code come from the look and size already held, as only the
// template changes.
void Actor::ChangeAvatar(const std::string& url, bool needRefreshRadius, AvatarCallback callBack) {
  InitAvatarData();
  ActorServices& services = Services();
  if (!services.Avatars) {
    zarn::engine::Log::Error("actor {}: no avatar source for {}", ActorId, url);
    return;
  }
  const zarn::engine::Transform& t = GetTransform();
  services.Avatars->Instantiate(url, t.Position(), t.Rotation(), &Object(), CanBeRenderer(),
                                WhileAlive([this, needRefreshRadius, callBack](SceneObject* avatar) {
    // Read before StoreAvatar, which resets the animator's parameters and drops the pointer. The
    // values are put on the new animator below, so the unit keeps moving and facing as it did.
    const float speed = _animator ? _animator->GetFloat("Speed") : 0.0f;
    const int direction = _animator ? _animator->GetInteger("Direction") : 0;
    // Must come before BindAvatar, which overwrites the pointers to the old avatar. In battle it
    // also deletes the old shadows and empties their id list, without which AddShadow below would
    // add none for the new avatar.
    StoreAvatar();
    const auto [preset, effect] = SplitAvatarColor(_look.AvatarColor);
    _originalMaterialPreset = preset;
    _originalSpecialEffectPreset = effect;
    avatar->GetTransform().SetLocalScale(avatar->GetTransform().LocalScale() * _currentScalingSize);
    TakeBodyCapsule(*avatar);
    if (_capsuleCollider && _controller) {
      _controller->SetHeight(_capsuleCollider->height);
      _controller->SetCenter(_capsuleCollider->Center());
      _controller->SetStepOffset(_capsuleCollider->height);
    }
    BindAvatar(avatar);
    if (_animator) {
      // Only the sign of the direction is carried over: 7 becomes 1, -3 becomes -1 and 0 stays 0.
      _animator->SetInteger("Direction", direction > 0 ? 1 : (direction < 0 ? -1 : 0));
      _animator->SetFloat("Speed", speed);
    }
    _isInstantiated = true;
    // The radius stays unscaled: ActorRadius applies the size.
    if (needRefreshRadius && _capsuleCollider) _colliderRadius = _capsuleCollider->radius;
    Services().Skills->ChangeActorAvatar(*this);
    AddShadow();
    AdjustActorMaterial();
    Services().Movement->InitData(*this);
    if (callBack) callBack(this);
  }));
}

// The empty check matters because AddShadowToSingleActor clears the id list before filling it;
// called with shadows still listed, it would lose the ids needed to delete them.
void Actor::AddShadow() {
  if (Services().Battle->InBattle() && PlanarShadowCasterIDs.empty()) Services().Battle->AddShadowToSingleActor(*this);
}

namespace {

// The material consoles of `object` and its descendants, the inactive too,
// depth first; walked in place, since a unit changes its colours on every
// death and revival.
template <class F> void ForEachConsoleUnder(const zarn::engine::SceneObject& object, F& f) {
  for (const auto& component : object.Components()) {
    if (auto* console = dynamic_cast<ZarnRender::OvixMaterialConsole*>(component.get())) f(*console);
  }
  for (const zarn::engine::SceneObject* child : object.Children()) ForEachConsoleUnder(*child, f);
}

}  // namespace

// Without an avatar nothing is visited, so colour changes are harmless before birth and after
// StoreAvatar.
template <class F> void Actor::ForEachPresetConsole(F&& f) const {
  if (_avatar) ForEachConsoleUnder(*_avatar, f);
}

// Drives two sets of consoles. An id with no matching preset skips the avatar's preset consoles
// but is still passed as it stands to the locator's recorders, either of which may be null.
void Actor::ChangeActorColor(int colorId) {
  // The avatar's character material presets, and its locator's consoles.
  if (const auto preset = ZarnRender::OvixMaterialPresetFromInt(colorId)) {
    ForEachPresetConsole([&](ZarnRender::OvixMaterialConsole& console) { console.ChangeMaterial(*preset); });
  }
  if (!_componentLocator) return;
  for (zarn::engine::MaterialRecorder* console : {_componentLocator->bodyMaterialConsole, _componentLocator->accessoryMaterialConsole}) {
    if (console) console->ChangeMaterial(colorId);
  }
}

void Actor::ResetActorColor() { ChangeActorColor(_originalMaterialPreset); }

// Only 0 (silhouette off) and 1 (on) are acted on. A colour code of 1000005, which splits into
// effect 5, therefore changes nothing.
void Actor::ChangeActorSpecialEffect(int specialId) {
  if (specialId != 0 && specialId != 1) return;
  ForEachPresetConsole([&](ZarnRender::OvixMaterialConsole& console) {
    specialId == 1 ? console.EnableSoftSilhouette() : console.DisableSoftSilhouette();
  });
  if (!_componentLocator) return;
  for (zarn::engine::MaterialRecorder* console : {_componentLocator->bodyMaterialConsole, _componentLocator->accessoryMaterialConsole}) {
    if (!console) continue;
    if (specialId == 1) console->EnableSoftSilhouette();
    else console->DisableSoftSilhouette();
  }
}

void Actor::ResetSpecialEffect() { ChangeActorSpecialEffect(_originalSpecialEffectPreset); }

// A preset of 0 needs no work here, since StoreAvatar puts colour and effect back to 0 before an
// avatar returns to the source.
void Actor::AdjustActorMaterial() {
  if (_originalMaterialPreset != 0) ChangeActorColor(_originalMaterialPreset);
  if (_originalSpecialEffectPreset != 0) ChangeActorSpecialEffect(_originalSpecialEffectPreset);
}

// May be called repeatedly: once _avatar is null, only the locator pointer is cleared again.
// Colours and effects are reset first because those calls reach the consoles through _avatar and
// _componentLocator, which are nulled at the end.
void Actor::StoreAvatar() {
  if (_avatar) {
    ChangeActorColor(0);
    ChangeActorSpecialEffect(0);
    // The pool keeps a stored model active (far away, on its hidden layer), so
    // the avatar's deactivation cannot be relied on to remove its shadows; and
    // a pooled avatar whose clips still send events must not reach this actor.
    if (Services().Battle->InBattle()) Services().Battle->DeleteSingleActorShadow(*this);
    if (auto* frames = _avatar->GetComponent<ActorFramesEvents>()) frames->SetActor(nullptr);
    if (auto* mouse = _avatar->GetComponent<ActorMouseEvents>()) mouse->SetActor(nullptr);
    if (Services().Avatars) Services().Avatars->Store(_avatar, 0);
    if (_animator) _animator->ResetParameters();
    _avatar = nullptr;
    _animator = nullptr;
    _componentLocator = nullptr;
  }
  _transformLocator = nullptr;
}

namespace {

// DeathArgsDescribe and RefillDeathArgs mirror these four entries. A new key must be added in all
// three places, and the count of 4 in RefillDeathArgs raised with it.
void FillDeathArgs(ZarnEventArgs& args, const Actor& actor) {
  args.Data().Add(ArgKeys::actorId, actor.ActorId);
  args.Data().Add(ArgKeys::gameObjectName, actor.Object().Name());
  args.Data().Add(ArgKeys::tag, actor.Object().Tag());
  args.Data().Add(ArgKeys::actorType, std::any(actor.Type));
}

// True only if all four entries are present, have the expected type and equal the unit's present
// values. A unit renamed or retagged after its arguments were prepared therefore fails the test.
bool DeathArgsDescribe(const ZarnEventArgs& args, const Actor& actor) {
  const int* id = args.Data().Get(ArgKeys::actorId);
  const std::string* name = args.Data().Get(ArgKeys::gameObjectName);
  const std::string* tag = args.Data().Get(ArgKeys::tag);
  const std::any* type = args.Data().Get(ArgKeys::actorType);
  // The pointer form of any_cast gives null for another type instead of throwing.
  const ActorType* typed = type ? std::any_cast<ActorType>(type) : nullptr;
  return id && *id == actor.ActorId && name && *name == actor.Object().Name() && tag && *tag == actor.Object().Tag() && typed &&
         *typed == actor.Type;
}

// Writes the unit's particulars over those of earlier arguments of a death,
// into the storage their values already have; false (nothing written) unless
// the table holds exactly the four of FillDeathArgs.
bool RefillDeathArgs(ZarnEventArgs& args, const Actor& actor) {
  ZarnEventArgs::Table& data = args.Data();
  if (data.Count() != 4) return false;
  // The table hands out its values read-only; the arguments are this actor's own.
  auto* id = const_cast<int*>(data.Get(ArgKeys::actorId));
  auto* name = const_cast<std::string*>(data.Get(ArgKeys::gameObjectName));
  auto* tag = const_cast<std::string*>(data.Get(ArgKeys::tag));
  auto* type = const_cast<std::any*>(data.Get(ArgKeys::actorType));
  ActorType* typed = type ? std::any_cast<ActorType>(type) : nullptr;
  // All four pointers are checked before the first write, so a false result leaves the table as it
  // was.
  if (!id || !name || !tag || !typed) return false;
  *id = actor.ActorId;
  name->assign(actor.Object().Name());
  tag->assign(actor.Object().Tag());
  *typed = actor.Type;
  return true;
}

// Room for the unit's name and tag in arguments made ahead, so that the names
// the battle gives its units fit without allocating.
constexpr std::size_t kDeathNameRoom = 64;
constexpr std::size_t kDeathTagRoom = 32;

}  // namespace

// Tries the cheapest way first: keep arguments that still fit, refill the ones made ahead or used
// before, and only then allocate new ones. Moving _usedDeathArgs out leaves it null, so one object
// is not held in both roles.
void Actor::PrepareDeathArgs() {
  if (_deathArgs && DeathArgsDescribe(*_deathArgs, *this)) return;
  // Arguments made ahead or posted at an earlier death are filled again.
  if (!_deathArgs) _deathArgs = std::move(_usedDeathArgs);
  if (_deathArgs && RefillDeathArgs(*_deathArgs, *this)) return;
  _deathArgs = std::make_shared<ZarnEventArgs>();
  FillDeathArgs(*_deathArgs, *this);
}

// The arguments made ahead are put in _usedDeathArgs, not _deathArgs, so that PrepareDeathArgs
// refills them with the particulars the unit has by then. Later calls skip this block while either
// pointer is set.
void Actor::ReserveForBirth() {
  if (!_deathArgs && !_usedDeathArgs) {
    _usedDeathArgs = std::make_shared<ZarnEventArgs>();
    FillDeathArgs(*_usedDeathArgs, *this);
    // Reserved after filling, because the stored string exists only once its entry has been added.
    // A name of up to 64 characters can later be assigned into it without allocating.
    const_cast<std::string*>(_usedDeathArgs->Data().Get(ArgKeys::gameObjectName))->reserve(kDeathNameRoom);
    const_cast<std::string*>(_usedDeathArgs->Data().Get(ArgKeys::tag))->reserve(kDeathTagRoom);
  }
  // The avatar joins the unit's children at birth; its look's paths are
  // copied from the records.
  Object().ReserveChildren(Object().Children().size() + kBirthChildRoom);
  _look.TemplateURL.reserve(kLookPathRoom);
  _look.DeadParticleFX.reserve(kLookPathRoom);
  Services().Hud->ReserveWidgetsFor(*this);
}

// Listeners of ACTOR_IS_DEAD run with _isDead already set and the attack stopped, but before the
// state becomes Dying and before the status bar is removed. Moving the notification would change
// what they see.
void Actor::SetActorToDead() {
  if (_isInstantiated && _animator) _animator->SetSpeed(1);
  _isBirth = false;
  _isDead = true;
  // Cleared for this death, so that OnActorDead accepts its animation event even if an earlier
  // death had already set the flag.
  _deathEventSeen = false;
  StopSkillAttack();
  // The prepared arguments serve while they still describe the unit.
  const std::shared_ptr<ZarnEventArgs> prepared = std::move(_deathArgs);
  ZarnEventArgs fresh;
  ZarnEventArgs* args = prepared.get();
  // With nothing prepared, or with particulars that have changed since, arguments on the stack
  // serve instead. They last only for the duration of the post.
  if (!args || !DeathArgsDescribe(*args, *this)) {
    FillDeathArgs(fresh, *this);
    args = &fresh;
  }
  NotificationCenter::GetInstance().PostNotification(Events::ACTOR_IS_DEAD, nullptr, args);
  if (prepared) _usedDeathArgs = prepared;
  SetActorState(States::Dying);
  ActorServices& services = Services();
  services.Hud->RemoveStatusInfoBar(*this);
  DisplayDeathParticleFX();
  PlayDeathAudio();
  services.Battle->OnActorSetToDead(*this);
  services.Skills->DisableAuraSkills(*this);
}

namespace {
// A player hero's death effect by its quality: blue, violet, orange.
const std::string kHeroDeathFx[3] = {"ZarnTemplates/AvatarPerformance/Monster/Fx_Skill_Die_Blue",
                                     "ZarnTemplates/AvatarPerformance/Monster/Fx_Skill_Die_Violet",
                                     "ZarnTemplates/AvatarPerformance/Monster/Fx_Skill_Die_Orange"};
}  // namespace

// A path in the look wins. Only a player hero without one falls back to the quality effects; any
// other unit without a path shows nothing.
void Actor::DisplayDeathParticleFX() {
  if (!IsDisplayDeadFx) return;
  const std::string* path = &_look.DeadParticleFX;
  if (path->empty() && CheckIsPlayerHero()) {
    const int quality = _look.Quality;
    // Qualities 1 and 2 pick the first path, 3 and 4 the second, and all other values, 0 and 5
    // included, the third.
    path = &kHeroDeathFx[quality == 1 || quality == 2 ? 0 : quality == 3 || quality == 4 ? 1 : 2];
  }
  const std::shared_ptr<ActorAvatarSource>& source = Services().Avatars;
  if (path->empty() || !source) return;
  // The effect is given the unit's place but no parent, so it does not depend on the unit's object
  // afterwards.
  const zarn::engine::Transform& t = GetTransform();
  // The copy goes back to the source serving actors when it arrives; the
  // callback captures nothing, so making it takes nothing from the heap.
  source->Instantiate(*path, t.Position(), t.Rotation(), nullptr, true, [](SceneObject* fx) {
    if (!fx) return;
    if (const std::shared_ptr<ActorAvatarSource>& current = Services().Avatars) current->Store(fx, 5);
  });
}

void Actor::PlayDeathAudio() {
  if (_look.DeathAudio != 0) Services().Battle->PlayAudioById(_look.DeathAudio);
}

// A "Dead" clip of 1.8 seconds gives 1.8; without an animator, or with a length of 0, the default
// applies.
float Actor::DeathFallbackSeconds() const {
  const float length = _animator ? _animator->GetClipLength("Dead") : 0.0f;
  return length > 0 ? length : kDefaultDeathFallback;
}

// Meant to be called repeatedly while the unit is dying: _isDying guards the first block, while
// the last line sinks the avatar one step per call once _isDissolving is set. OnActorDead clears
// _isDying, so the block can be entered again; _deathEventSeen then keeps a second fallback wait
// from starting.
void Actor::ActorIsDying() {
  if (!_isDying) {
    _isDying = true;
    Services().Movement->StopArrival(*this);
    if (CheckIsPlayerHero()) {
      // A player hero has no death clip to wait for here and goes straight to Dead, so its shadow
      // is deleted now.
      _isDying = false;
      Services().Battle->DeleteSingleActorShadow(*this);
      SetActorState(States::Dead);
      if (Services().Battle->IsTeachMap()) {
        ActorIsDead();
        Services().Battle->OnActorDead();
      }
    } else if (_isInstantiated && _animator) {
      _animator->SetBool("Isdead", true);
      // A death clip that never sends its event must not leave the unit in
      // Dying with its avatar held for ever.
      if (!_deathEventSeen && !_deathFallback && IsActiveAndEnabled()) _deathFallback = StartRoutine(WaitForDeathEvent(DeathFallbackSeconds()));
    }
  }
  if (_isDissolving) ActorIsDissolving();
}

// Sinks a fixed 0.01 per call, not per second: from height 0 it takes 200 calls to reach -2. The
// small tolerance absorbs the rounding of the repeated subtraction, which could otherwise cost an
// extra step.
void Actor::ActorIsDissolving() {
  if (!_avatar) return;
  zarn::engine::Transform& t = _avatar->GetTransform();
  Vector3 p = t.LocalPosition();
  p.y -= 0.01f;
  t.SetLocalPosition(p);
  if (p.y <= -2.0f + 1e-4f) SetActorState(States::Dead);
}

zarn::engine::Routine Actor::WaitForDeathEvent(float seconds) {
  co_await zarn::engine::WaitSeconds(seconds);
  // Cleared before OnActorDead is called, which would otherwise find the handle set and stop the
  // very routine it is running in.
  _deathFallback = {};
  // The state is checked again because the unit may have left Dying during the wait.
  if (State == States::Dying && !_deathEventSeen) {
    zarn::engine::Log::Warning("actor {}: no death animation event after {} s", ActorId, seconds);
    OnActorDead();
  }
}

// Reached from the death clip's event or from the fallback wait; whichever comes first sets
// _deathEventSeen, and the other then does not start a second sinking. A boss goes straight to
// Dead, while other units start the wait that leads to sinking.
void Actor::OnActorDead() {
  _isDying = false;
  if (State == States::Dying && !_deathEventSeen) {
    _deathEventSeen = true;
    if (_deathFallback) {
      StopRoutine(_deathFallback);
      _deathFallback = {};
    }
    if (Object().Tag() == "Boss") {
      SetActorState(States::Dead);
    } else if (IsActiveAndEnabled()) {
      StartRoutine(WaitForSetDissolvingState());
    }
  }
  // Outside the check above, so on a teach map the battle is told even when the state is no longer
  // Dying.
  if (Services().Battle->IsTeachMap()) Services().Battle->OnActorDead();
}

// The sinking itself is done by ActorIsDying once the flag is set. The shadow stays for the first
// 0.3 seconds of it and is then deleted.
zarn::engine::Routine Actor::WaitForSetDissolvingState() {
  co_await zarn::engine::WaitSeconds(_dissolvingInterval);
  _isDissolving = true;
  co_await zarn::engine::WaitSeconds(0.3);
  Services().Battle->DeleteSingleActorShadow(*this);
}

zarn::engine::Routine Actor::WaitForDeleteShadow() {
  co_await zarn::engine::WaitSeconds(0.3);
  Services().Battle->DeleteSingleActorShadow(*this);
}

// A boss outside a teach map keeps its avatar, colours and skill behaviours; only its state
// changes to None.
void Actor::ActorIsDead() {
  if (Object().Tag() != "Boss" || Services().Battle->IsTeachMap()) {
    // Zeroed first because the two resets apply these stored values: they now bring the avatar to
    // preset 0 and effect 0 instead of its birth colours.
    _originalMaterialPreset = 0;
    _originalSpecialEffectPreset = 0;
    ResetActorColor();
    ResetSpecialEffect();
    StoreAvatar();
    Services().Skills->StoreSkillBehavioursToPool(*this);
  }
  SetActorState(States::None);
}

void Actor::OnActorIntroduceStart() {
  if (_avatar) _avatar->GetTransform().SetLocalPosition(Vector3());
}

void Actor::OnActorIntroduceEnd() {
  if (Services().Battle->BattleStateRuns() && IsActiveAndEnabled()) StartRoutine(WaitForShowIntroducePanel());
}

zarn::engine::Routine Actor::WaitForShowIntroducePanel() {
  co_await zarn::engine::WaitSeconds(0.5);
  // Read after the wait, so it reflects the hero held at that time; without a hero the panel gets
  // 0.
  const int instanceId = _hero ? _hero->InstanceID() : 0;
  Services().Panels->ShowTipPanel("BossIntroducePanel", {std::any(instanceId)});
}

// Only units tagged "Enemy" with a head locator drop coins. The lambda shares ownership of the
// source, so it still exists when the coins arrive and takes back what it supplied.
void Actor::DisplayCoinDropParticleFX() {
  if (Object().Tag() != "Enemy") return;
  zarn::engine::Transform* head = GetActorPartByIndex(static_cast<int>(Locators::Head));
  std::shared_ptr<ActorAvatarSource> source = Services().Avatars;
  if (!head || !source) return;
  source->Instantiate("ZarnTemplates/Auxiliary/coin_drop", head->Position(), GetTransform().Rotation(), &head->Object(), true,
                      [source](SceneObject* coins) {
                        if (coins) source->Store(coins, 1.5f);
                      });
}

void Actor::SetActorDrop() {
  _isDead = true;
  SetActorToDead();
  // The avatar is tested after SetActorToDead, whose notification and state change may already
  // have led to its being given back.
  if (_avatar && IsActiveAndEnabled()) StartRoutine(DropAvatar());
}

// Moves the avatar in a straight line to 5 below the unit within one second: after 0.5 seconds it
// is at -2.5. Elapsed time is capped, so the last step lands exactly on -5 even after a long
// frame.
zarn::engine::Routine Actor::DropAvatar() {
  SceneObject* avatar = _avatar;
  constexpr float kSeconds = 1.0f;
  const Vector3 bottom(0, -5, 0);
  float elapsed = 0;
  avatar->GetTransform().SetLocalPosition(Vector3());
  while (elapsed < kSeconds) {
    co_await zarn::engine::WaitFrame{};
    // The pointer is only compared here, not followed, so this works after StoreAvatar has cleared
    // or replaced _avatar during the wait.
    if (_avatar != avatar) co_return;  // the avatar went back to the pool
    elapsed = std::min(kSeconds, elapsed + zarn::engine::Time::DeltaTime());
    avatar->GetTransform().SetLocalPosition(bottom * (elapsed / kSeconds));
  }
}

// The avatar is a child of this object, so it goes back to its source before the object is
// destroyed. Colours are reset while it is still bound.
void Actor::DestorySelf() {
  ResetActorColor();
  ResetSpecialEffect();
  ActorServices& services = Services();
  services.Hud->RemoveStatusInfoBar(*this);
  StopSkillAttack();
  if (_buffState) _buffState->ClearAllBuffs();
  services.Skills->StoreSkillBehavioursToPool(*this);
  StoreAvatar();
  SceneObject::Destroy(&Object());
}

void ComponentLocator::OnCreated() {
  // An avatar template's renderers, as its author's tool collects them; its
  // body-part locators are left to the scripts (CollectBodyPartsLocator).
  CollectShadowCasters();
}

// Inactive renderers are collected too; whether one casts a shadow is decided when shadows are
// added, by testing whether it is active then.
void ComponentLocator::CollectShadowCasters() {
  shadowCasters.clear();
  for (auto* r : Object().GetComponentsInChildren<zarn::engine::SkinnedMeshRenderer>(true)) shadowCasters.push_back(&r->Object());
  for (auto* r : Object().GetComponentsInChildren<zarn::engine::MeshRenderer>(true)) shadowCasters.push_back(&r->Object());
}

void ComponentLocator::AddAvatarShadow() {
  if (shadowCasters.empty()) return;
  _planarShadowCasterIDs.clear();
  const auto* capsule = GetComponent<zarn::engine::CapsuleVolume>();
  // True when the capsule reaches below the object's origin: a centre at 0.8 with height 2 has its
  // bottom at -0.2 and needs clipping, while a centre at 1 just touches 0 and does not.
  const bool needClip = capsule && capsule->Center().y < capsule->height / 2;
  const float radius = capsule ? capsule->radius : 0.0f;
  for (SceneObject* caster : shadowCasters) {
    if (caster && caster->ActiveInHierarchy())
      _planarShadowCasterIDs.push_back(zarn::engine::Presentation::PlanarShadows().Add(caster, &Object(), needClip, radius, 1));
  }
}

void ComponentLocator::DeleteAvatarShadow() {
  for (int id : _planarShadowCasterIDs) zarn::engine::Presentation::PlanarShadows().Delete(id);
  _planarShadowCasterIDs.clear();
}

// Clears the id list without deleting the shadows behind it, so shadows added earlier must be
// deleted first. Unlike AddAvatarShadow, it passes the actor's own radius and height and keeps the
// ids in the actor.
void ActorBattleServices::AddShadowToSingleActor(Actor& actor) {
  if (actor.SkinMeshRenders.empty()) return;
  actor.PlanarShadowCasterIDs.clear();
  const auto* capsule = actor.Avatar() ? actor.Avatar()->GetComponent<zarn::engine::CapsuleVolume>() : nullptr;
  const bool needClip = capsule && capsule->Center().y < capsule->height / 2;
  for (SceneObject* caster : actor.SkinMeshRenders) {
    if (caster && caster->ActiveInHierarchy())
      actor.PlanarShadowCasterIDs.push_back(zarn::engine::Presentation::PlanarShadows().Add(caster, &actor.Object(), needClip,
                                                                                            actor.ActorRadius(), actor.ActorHeight()));
  }
}

// Sinking, storing and deactivation can each ask for this in one death; the emptied list makes the
// later calls do nothing.
void ActorBattleServices::DeleteSingleActorShadow(Actor& actor) {
  for (int id : actor.PlanarShadowCasterIDs) zarn::engine::Presentation::PlanarShadows().Delete(id);
  actor.PlanarShadowCasterIDs.clear();
}

// Searches all descendants, though `part` itself is not tested. Slots start at 1: "head" fills 1
// and "foot_2" fills 6, and slot 0 is not written here. If a name occurs twice, the one visited
// later replaces the earlier.
void ComponentLocator::CollectBodyPartsLocator(zarn::engine::Transform& part) {
  static constexpr const char* kNames[] = {"head", "body", "foot", "head_2", "body_2", "foot_2"};
  for (int i = 0; i < part.ChildCount(); ++i) {
    zarn::engine::Transform* child = part.GetChild(i);
    const std::string& name = child->Object().Name();
    for (int k = 0; k < 6; ++k) {
      if (name == kNames[k]) BodyPartsLocator[k + 1] = child;
    }
    CollectBodyPartsLocator(*child);
  }
}

// Routes clip events by name to the actor set by BindAvatar. They are dropped when there is no
// actor, as after StoreAvatar, or outside battle; the action audio needs only an actor.
void ActorFramesEvents::OnCreated() {
  On("OnActorDead", [this](const zarn::engine::AnimationEvent&) {
    if (_actor && Actor::Services().Battle->InBattle()) _actor->OnActorDead();
  });
  On("OnActorIntroduceEnd", [this](const zarn::engine::AnimationEvent&) {
    if (_actor && Actor::Services().Battle->InBattle()) _actor->OnActorIntroduceEnd();
  });
  On("OnActorBirth", [this](const zarn::engine::AnimationEvent&) {
    if (_actor && Actor::Services().Battle->InBattle()) _actor->OnActorBirth();
  });
  On("OnActorActionAudio", [this](const zarn::engine::AnimationEvent& e) {
    if (_actor) Actor::Services().Battle->PlayAudioById(e.intParameter);
  });
  On("OnAttackAnimationEvent", [this](const zarn::engine::AnimationEvent&) {
    if (_actor && Actor::Services().Battle->InBattle()) _actor->OnAttackAnimationEvent();
  });
  On("OnMultiAttackAnimationEvent", [this](const zarn::engine::AnimationEvent&) {
    if (_actor && Actor::Services().Battle->InBattle()) _actor->OnMultiAttackAnimationEvent();
  });
  On("OnActorHitRunStart", [this](const zarn::engine::AnimationEvent&) {
    if (_actor && Actor::Services().Battle->InBattle()) _actor->OnActorHitRunStart();
  });
  On("OnActorHitRunEnd", [this](const zarn::engine::AnimationEvent&) {
    if (_actor && Actor::Services().Battle->InBattle()) _actor->OnActorHitRunEnd();
  });
  On("OnActorIntroduceStart", [this](const zarn::engine::AnimationEvent&) {
    if (_actor && Actor::Services().Battle->InBattle()) _actor->OnActorIntroduceStart();
  });
}

// After StoreAvatar the actor is already null, so this acts only when a bound avatar is
// deactivated in some other way.
void ActorFramesEvents::OnDeactivated() {
  if (_actor && Actor::Services().Battle->InBattle()) Actor::Services().Battle->DeleteSingleActorShadow(*_actor);
}

// An open target choice takes precedence over the other meanings of a press. In a client battle
// the skill and buff triggers are checked right here; otherwise only the actor's id is passed on
// to the battle.
void ActorMouseEvents::OnPressed() {
  ActorBattleServices& battle = *Actor::Services().Battle;
  if (!battle.InBattle() || battle.IsInChooseTargetGuide()) return;
  if (battle.IsChoosingTarget()) {
    DoChooseSkillTargetJob();
  } else if (battle.IsClientBattle()) {
    if (!_actor) return;
    Actor::Services().Skills->CheckSkillByTriggerCondition(*_actor, SkillTriggerCondition::Trigger_By_Click_Actor);
    if (ActorBuffState* buffs = _actor->BuffState()) buffs->CheckBuffByTriggerCondition(SkillTriggerCondition::Trigger_By_Click_Actor);
  } else if (_actor) {
    battle.OnClickActorRequest(_actor->ActorId);
  }
}

void ActorMouseEvents::DoChooseSkillTargetJob() {
  // A unit that cannot be chosen leaves the choice open, so the player can press another.
  if (!_actor || !_actor->CanBeChoosed) return;
  ActorBattleServices& battle = *Actor::Services().Battle;
  battle.EndChooseSkillTarget(*_actor);
  battle.PlayAudioById(kChooseTargetAudio);
}

// Markers before index used_ are handed out and the rest are spare. A new one is created only when
// no spare is left: with three markers all taken, the fourth call adds one, and after ReturnAll
// the next call gives markers_[0] again.
LocatingActor* LocatingActorPool::Take(const Vector3& position) {
  if (used_ == markers_.size()) {
    SceneObject& object = SceneObject::Create("LocatingActorBase");
    markers_.push_back(object.AddComponent<LocatingActor>());
  }
  LocatingActor* marker = markers_[used_++];
  marker->GetTransform().SetPosition(position);
  return marker;
}

// The markers stay where they are and are reused in order, so pointers taken earlier must not be
// used after this.
void LocatingActorPool::ReturnAll() { used_ = 0; }

// Destroys the marker objects as well, which makes pointers from Take invalid; the pool itself can
// be used again from empty.
void LocatingActorPool::Clear() {
  for (LocatingActor* marker : markers_) SceneObject::Destroy(&marker->Object());
  markers_.clear();
  used_ = 0;
}

}  // namespace ZarnGamePlay
