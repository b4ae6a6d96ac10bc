// Birth and death of an actor's avatar: set-up through the avatar source,
// colour presets, the death announcement, the dying and sinking steps, the
// return of the avatar, and the position markers and avatar components.
#include "battle/actors/Actor.h"
#include "battle/actors/ActorFramesEvents.h"
#include "battle/actors/LocatingActor.h"
#include "battle/actors/AvatarLookFromRecords.h"
#include "platform/engine/Animator.h"
#include "platform/engine/CharacterController.h"
#include "platform/engine/ContactVolume.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

#include <any>

#include <algorithm>

namespace ZarnGamePlay {

using namespace ZarnNotification;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;

namespace {
// Where a hidden avatar waits for its introduction, far outside the field.
constexpr Vector3 kOutsideWorldPoint{0, -10000, 0};
}  // namespace

std::pair<int, int> Actor::SplitAvatarColor(int code) noexcept {
  if (code < 1000000) return {code, 0};
  return {(code - 1000000) / 1000, (code - 1000000) % 1000};
}

void Actor::InitAvatarData() {
  _avatarStage = 0;
  _isInstantiated = false;
  _originalMaterialPreset = 0;
  _originalSpecialEffectPreset = 0;
}

void Actor::BindAvatar(SceneObject* avatar) {
  _avatar = avatar;
  avatar->SetTag(Object().Tag());
  OldLocalScale = avatar->GetTransform().LocalScale();
  _animator = avatar->GetComponent<zarn::engine::Animator>();
  _animatorHitRunLayerIndex = _animator ? std::max(0, _animator->GetLayerIndex("HitRunLayer")) : 0;
  _componentLocator = avatar->GetComponent<ComponentLocator>();
  _transformLocator = _componentLocator ? &_componentLocator->BodyPartsLocator : nullptr;
  if (auto* frames = avatar->GetComponent<ActorFramesEvents>()) frames->SetActor(this);
  if (auto* mouse = avatar->GetComponent<ActorMouseEvents>()) mouse->SetActor(this);
}

void Actor::InstantiateAvatar(int itemId, bool needRefreshRadius, AvatarCallback callBack, bool needBirthParticleFX) {
  InitAvatarData();
  ActorServices& services = Services();
  if (itemId == -1) {
    services.Skills->InitActorSkills(*this, [this, callBack] {
      _isInstantiated = true;
      if (callBack) callBack(this);
    });
    return;
  }
  _look = services.LookOf ? services.LookOf(*this, itemId) : AvatarLookFromRecords(*this, itemId);
  if (!services.Avatars || _look.TemplateURL.empty()) {
    zarn::engine::Log::Error("actor {}: no avatar template for hero record {}", ActorId, itemId);
    return;
  }
  const zarn::engine::Transform& t = GetTransform();
  services.Avatars->Instantiate(_look.TemplateURL, t.Position(), t.Rotation(), &Object(), CanBeRenderer(),
                                [this, needRefreshRadius, callBack, needBirthParticleFX](SceneObject* avatar) {
    if (!avatar) return;
    const auto [preset, effect] = SplitAvatarColor(_look.AvatarColor);
    _originalMaterialPreset = preset;
    _originalSpecialEffectPreset = effect;
    _currentScalingSize = _look.ScalingSize;
    avatar->GetTransform().SetLocalScale(avatar->GetTransform().LocalScale() * _currentScalingSize);
    _capsuleCollider = avatar->GetComponent<zarn::engine::CapsuleVolume>();
    if (_capsuleCollider && _controller) {
      _controller->SetHeight(_currentScalingSize * _capsuleCollider->height);
      _controller->SetCenter(_capsuleCollider->Center() * _currentScalingSize);
      _controller->SetStepOffset(_currentScalingSize * _capsuleCollider->height);
    }
    BindAvatar(avatar);
    if (needRefreshRadius && _capsuleCollider) _colliderRadius = _capsuleCollider->radius;
    if (needBirthParticleFX) avatar->GetTransform().SetLocalScale(Vector3(0, OldLocalScale.y, 0));
    if (Services().Battle->InBattle()) Services().Battle->AddShadowToSingleActor(*this);
    // The avatar is ready once both the status bar and the skills are.
    auto ready = std::make_shared<std::pair<bool, bool>>(false, false);
    Services().Hud->InitStatusInfoBar(*this, [this, ready, callBack] {
      ready->first = true;
      if (ready->second) FinishInstantiate(callBack);
    });
    Services().Skills->InitActorSkills(*this, [this, ready, callBack] {
      ready->second = true;
      if (ready->first) FinishInstantiate(callBack);
    });
    if (Services().Battle->NeedBossIntroduce() && _animator) {
      if (_look.InitialState == 3) _animator->SetTrigger("Initial");
      else if (_look.InitialState == 2) avatar->GetTransform().SetLocalPosition(kOutsideWorldPoint);
    }
  });
}

void Actor::FinishInstantiate(const AvatarCallback& callBack) {
  _isInstantiated = true;
  if (callBack) callBack(this);
  if (IsDead()) StoreAvatar();
}

void Actor::ChangeAvatar(const std::string& url, bool needRefreshRadius, AvatarCallback callBack) {
  InitAvatarData();
  ActorServices& services = Services();
  if (!services.Avatars) {
    zarn::engine::Log::Error("actor {}: no avatar source for {}", ActorId, url);
    return;
  }
  const zarn::engine::Transform& t = GetTransform();
  services.Avatars->Instantiate(url, t.Position(), t.Rotation(), &Object(), CanBeRenderer(),
                                [this, needRefreshRadius, callBack](SceneObject* avatar) {
    if (!avatar) return;
    const float speed = _animator ? _animator->GetFloat("Speed") : 0.0f;
    const int direction = _animator ? _animator->GetInteger("Direction") : 0;
    StoreAvatar();
    const auto [preset, effect] = SplitAvatarColor(_look.AvatarColor);
    _originalMaterialPreset = preset;
    _originalSpecialEffectPreset = effect;
    avatar->GetTransform().SetLocalScale(avatar->GetTransform().LocalScale() * _currentScalingSize);
    _capsuleCollider = avatar->GetComponent<zarn::engine::CapsuleVolume>();
    if (_capsuleCollider && _controller) {
      _controller->SetHeight(_capsuleCollider->height);
      _controller->SetCenter(_capsuleCollider->Center());
      _controller->SetStepOffset(_capsuleCollider->height);
    }
    BindAvatar(avatar);
    if (_animator) {
      _animator->SetInteger("Direction", direction > 0 ? 1 : (direction < 0 ? -1 : 0));
      _animator->SetFloat("Speed", speed);
    }
    _isInstantiated = true;
    // The radius stays unscaled: ActorRadius applies the size.
    if (needRefreshRadius && _capsuleCollider) _colliderRadius = _capsuleCollider->radius;
    if (Services().Battle->InBattle()) Services().Battle->AddShadowToSingleActor(*this);
    if (callBack) callBack(this);
  });
}

void Actor::StoreAvatar() {
  if (_avatar) {
    if (Services().Avatars) Services().Avatars->Store(_avatar, 0);
    if (_animator) _animator->ResetParameters();
    _avatar = nullptr;
    _animator = nullptr;
    _componentLocator = nullptr;
  }
  _transformLocator = nullptr;
}

void Actor::SetActorToDead() {
  if (_isInstantiated && _animator) _animator->SetSpeed(1);
  _isBirth = false;
  _isDead = true;
  _deathEventSeen = false;
  StopSkillAttack();
  ZarnEventArgs args;
  args.Data().Add(ArgKeys::actorId, ActorId);
  args.Data().Add(ArgKeys::gameObjectName, Object().Name());
  args.Data().Add(ArgKeys::tag, Object().Tag());
  args.Data().Add(ArgKeys::actorType, std::any(Type));
  NotificationCenter::GetInstance().PostNotification(Events::ACTOR_IS_DEAD, nullptr, &args);
  SetActorState(States::Dying);
  ActorServices& services = Services();
  services.Hud->RemoveStatusInfoBar(*this);
  DisplayDeathParticleFX();
  PlayDeathAudio();
  services.Battle->OnActorSetToDead(*this);
  services.Skills->DisableAuraSkills(*this);
}

void Actor::DisplayDeathParticleFX() {
  if (!IsDisplayDeadFx) return;
  std::string path = _look.DeadParticleFX;
  if (path.empty() && CheckIsPlayerHero()) {
    const int quality = _look.Quality;
    path = quality == 1 || quality == 2   ? "ZarnTemplates/AvatarPerformance/Monster/Fx_Skill_Die_Blue"
           : quality == 3 || quality == 4 ? "ZarnTemplates/AvatarPerformance/Monster/Fx_Skill_Die_Violet"
                                          : "ZarnTemplates/AvatarPerformance/Monster/Fx_Skill_Die_Orange";
  }
  std::shared_ptr<ActorAvatarSource> source = Services().Avatars;
  if (path.empty() || !source) return;
  const zarn::engine::Transform& t = GetTransform();
  source->Instantiate(path, t.Position(), t.Rotation(), nullptr, true, [source](SceneObject* fx) {
    if (fx) source->Store(fx, 5);
  });
}

void Actor::PlayDeathAudio() {
  if (_look.DeathAudio != 0) Services().Battle->PlayAudioById(_look.DeathAudio);
}

float Actor::DeathFallbackSeconds() const {
  const float length = _animator ? _animator->GetClipLength("Dead") : 0.0f;
  return length > 0 ? length : kDefaultDeathFallback;
}

void Actor::ActorIsDying() {
  if (!_isDying) {
    _isDying = true;
    if (CheckIsPlayerHero()) {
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
  _deathFallback = {};
  if (State == States::Dying && !_deathEventSeen) {
    zarn::engine::Log::Warning("actor {}: no death animation event after {} s", ActorId, seconds);
    OnActorDead();
  }
}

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
  if (Services().Battle->IsTeachMap()) Services().Battle->OnActorDead();
}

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

void Actor::ActorIsDead() {
  if (Object().Tag() != "Boss" || Services().Battle->IsTeachMap()) {
    _originalMaterialPreset = 0;
    _originalSpecialEffectPreset = 0;
    StoreAvatar();
    Services().Skills->StoreSkillBehavioursToPool(*this);
  }
  SetActorState(States::None);
}

void Actor::OnActorIntroduceStart() {
  if (_avatar) _avatar->GetTransform().SetLocalPosition(Vector3());
}

void Actor::DestorySelf() {
  ActorServices& services = Services();
  services.Hud->RemoveStatusInfoBar(*this);
  StopSkillAttack();
  if (_buffState) _buffState->ClearAllBuffs();
  services.Skills->StoreSkillBehavioursToPool(*this);
  StoreAvatar();
  SceneObject::Destroy(&Object());
}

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

void ActorFramesEvents::OnCreated() {
  On("OnActorDead", [this](const zarn::engine::AnimationEvent&) {
    if (_actor) _actor->OnActorDead();
  });
  On("OnActorBirth", [this](const zarn::engine::AnimationEvent&) {
    if (_actor && Actor::Services().Battle->InBattle()) _actor->OnActorBirth();
  });
  On("OnActorActionAudio", [this](const zarn::engine::AnimationEvent& e) {
    if (_actor) Actor::Services().Battle->PlayAudioById(e.intParameter);
  });
  On("OnActorIntroduceStart", [this](const zarn::engine::AnimationEvent&) {
    if (_actor && Actor::Services().Battle->InBattle()) _actor->OnActorIntroduceStart();
  });
}

LocatingActor* LocatingActorPool::Take(const Vector3& position) {
  if (used_ == markers_.size()) {
    SceneObject& object = SceneObject::Create("LocatingActorBase");
    markers_.push_back(object.AddComponent<LocatingActor>());
  }
  LocatingActor* marker = markers_[used_++];
  marker->GetTransform().SetPosition(position);
  return marker;
}

void LocatingActorPool::ReturnAll() { used_ = 0; }

void LocatingActorPool::Clear() {
  for (LocatingActor* marker : markers_) SceneObject::Destroy(&marker->Object());
  markers_.clear();
  used_ = 0;
}

}  // namespace ZarnGamePlay
