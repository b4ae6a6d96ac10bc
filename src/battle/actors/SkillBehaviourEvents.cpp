// The timeline events of a skill performance: what each kind shows when its
// time point is reached, the reference nodes they attach to, and the return
// of what they spawned. Presentation only: no event changes a battle value.
#include "battle/actors/Actor.h"

#include "render/PellumarRenderMasterControlAgent.h"
#include "battle/actors/SkillBehaviour.h"
#include "battle/heroes/Hero.h"
#include "platform/engine/Animator.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/LineDrawer.h"
#include "platform/engine/Presentation.h"
#include "platform/engine/Transform.h"
#include "shell/Audio.h"
#include "shell/SceneObjectProperties.h"

#include <algorithm>

namespace ZarnGamePlay {

using zarn::engine::Handle;
using zarn::engine::Quaternion;
using zarn::engine::SceneObject;
using zarn::engine::Transform;
using zarn::engine::Vector3;
using zarn::engine::WaitSeconds;

namespace {

// The defaults stand for an effect with no node: it appears at the origin, unturned and without a
// parent, instead of being dropped.
struct Placement {
  Vector3 position;
  Quaternion rotation = Quaternion::Identity();
  SceneObject* parent = nullptr;
};

// Where an effect at `node` appears (the origin without a node).
Placement PlaceAt(const Transform* node, const SkillEvent& e) {
  Placement p;
  if (!node) return p;
  p.position = node->Position();
  // An unattached effect takes the node's position and rotation once and stays behind when the
  // node moves on. An attached one becomes a child of the node's object and keeps the identity
  // rotation unless IsReferenceRotation is set.
  if (!e.IsAttached) {
    p.rotation = node->Rotation();
  } else {
    p.parent = &node->Object();
    if (e.IsReferenceRotation) p.rotation = node->Rotation();
  }
  return p;
}

}  // namespace

// Binary search over the live prefix alone, because the spares behind _fxRefCount hold stale names
// in no useful order. For a missing name the result is its insertion place: with live names a and
// c, b gives 1 and d gives 2, which equals the live count.
std::size_t SkillBehaviour::ReferenceSlot(const std::string& name) const {
  const auto live = _fxRefNodes.begin() + static_cast<std::ptrdiff_t>(_fxRefCount);
  const auto at = std::lower_bound(_fxRefNodes.begin(), live, name,
                                   [](const ReferenceNodeEntry& entry, const std::string& key) { return entry.Name < key; });
  return static_cast<std::size_t>(at - _fxRefNodes.begin());
}

Transform* SkillBehaviour::ReferenceNode(const std::string& name) const {
  const std::size_t at = ReferenceSlot(name);
  // The bound is tested first, since the slot can equal _fxRefCount and so point at a spare or
  // past the storage. Null means either a name that was not parsed or one whose child was not
  // found on the avatar.
  return at < _fxRefCount && _fxRefNodes[at].Name == name ? _fxRefNodes[at].Node : nullptr;
}

void SkillBehaviour::PreParseEvent(bool unlinkedToo) {
  // Resetting the count alone turns the old entries into spares, whose strings keep their room for
  // the names parsed next.
  _fxRefCount = 0;
  for (const std::vector<SkillTimePoint*>* line : {&SkillTimeLine, &SingTimeLine}) {
    for (const SkillTimePoint* point : *line) {
      if (!point) continue;
      const SkillEvent* event = point->Event;
      if (!event && unlinkedToo) event = point->Object().GetComponent<SkillEvent>();
      if (!event) continue;
      const std::string& name = event->ParticleFXSelfRefTransName;
      const std::size_t at = ReferenceSlot(name);
      // Events that share a name share one entry, so the avatar is searched once per distinct
      // name.
      if (at < _fxRefCount && _fxRefNodes[at].Name == name) continue;
      // The table grows before any iterator is taken, as growing may move the storage; the index
      // from the search stays valid.
      if (_fxRefCount == _fxRefNodes.size()) _fxRefNodes.emplace_back();
      // The first spare moves to the name's sorted place.
      const auto place = _fxRefNodes.begin() + static_cast<std::ptrdiff_t>(at);
      const auto spare = _fxRefNodes.begin() + static_cast<std::ptrdiff_t>(_fxRefCount);
      // With live names a and c, a spare s and slot 1 for b, the rotation turns a, c, s into a, s,
      // c. The spare is then overwritten with b and the order holds for the next search.
      std::rotate(place, spare, spare + 1);
      SceneObject* child = _avatar ? _avatar->FindChild(name) : nullptr;
      place->Name.assign(name);
      place->Node = child ? &child->GetTransform() : nullptr;
      ++_fxRefCount;
    }
  }
}

void SkillBehaviour::ParseEvent(SkillEvent& e) {
  switch (e.Type) {
    case SkillEventTypes::PlayParticleFX: EventFunction_PlayParticleFX(e); break;
    case SkillEventTypes::PlayAudio: EventFunction_PlayAudio(e); break;
    case SkillEventTypes::TriggerAnimation: EventFunction_TriggerAnimation(e); break;
    case SkillEventTypes::MoveToTarget: EventFunction_MoveToTarget(); break;
    case SkillEventTypes::ShakeCamera: EventFunction_ShakeCamera(e); break;
    case SkillEventTypes::PlayParticleFXAtTarget: EventFunction_PlayParticleFXAtTarget(e); break;
    case SkillEventTypes::PlayLineEffect: EventFunction_PlayLineEffect(e); break;
    default: break;  // SkillEffect and unknown kinds show nothing
  }
}

void SkillBehaviour::AddParticle(SceneObject* particle, const SkillEvent& e) {
  _particleList.push_back(particle);
  // Without IsDestroyed the copy stays in the list until ClearParticles. The routine gets a handle
  // rather than a pointer, because the object may be gone when the delay ends.
  if (e.IsDestroyed) _clearParticleRoutine.push_back(StartRoutine(WaitForStoreParticle(Handle<SceneObject>(particle), e.DestroyTime)));
}

void SkillBehaviour::EventFunction_PlayParticleFX(SkillEvent& e) {
  // The node is looked up again at every play and kept on the event, even when there is no
  // template to spawn.
  e.ParticleFXSelfRefTrans = ReferenceNode(e.ParticleFXSelfRefTransName);
  if (e.ParticleFXTemplate.empty()) return;
  const Placement p = PlaceAt(e.ParticleFXSelfRefTrans, e);
  const bool visible = _attackerActor ? _attackerActor->CanBeRenderer() : true;
  // The callback refers to the event and to this behaviour, so both must still exist when the copy
  // is handed over.
  Spawn(e.ParticleFXTemplate, p.position, p.rotation, p.parent, visible, [this, &e](SceneObject* copy) {
    copy->GetTransform().SetLocalScale(Vector3(1, 1, 1));
    const SceneObject* avatar = _attackerActor ? _attackerActor->Avatar() : nullptr;
    const float scale = avatar ? avatar->GetTransform().LocalScale().x : 1.0f;
    zarn::engine::Presentation::Particles().Record({e.ParticleFXTemplate, copy->GetTransform().Position(), scale, Speed});
    if (auto* properties = copy->GetComponent<SceneObjectProperties>()) properties->SetParticleSpeed(Speed);
    AddParticle(copy, e);
  });
}

void SkillBehaviour::EventFunction_PlayParticleFXAtTarget(SkillEvent& e) {
  if (e.ParticleFXTemplate.empty()) return;
  for (Actor* target : _lockedTargets) {
    if (!target) continue;
    Placement p;
    // With locator type 0 the placement stays at its defaults. Otherwise the event's node is
    // overwritten for each target in turn and ends as the last one's.
    if (e.ParticleFXTargetRefLocatorType != 0) {
      e.ParticleFXSelfRefTrans = target->GetActorPartByIndex(e.ParticleFXTargetRefLocatorType);
      p = PlaceAt(e.ParticleFXSelfRefTrans, e);
    }
    const SceneObject* avatar = target->Avatar();
    const float scale = avatar ? avatar->GetTransform().LocalScale().x : 1.0f;
    // Scale and avatar presence are captured by value, so the callback does not have to reach back
    // to the target. The scale goes into the record; the copy itself is reset to one only for a
    // target without an avatar.
    Spawn(e.ParticleFXTemplate, p.position, p.rotation, p.parent, target->CanBeRenderer(), [this, &e, scale, scaled = avatar != nullptr](SceneObject* copy) {
      if (!scaled) copy->GetTransform().SetLocalScale(Vector3(1, 1, 1));
      zarn::engine::Presentation::Particles().Record({e.ParticleFXTemplate, copy->GetTransform().Position(), scale, 1.0f});
      AddParticle(copy, e);
    });
  }
}

void SkillBehaviour::EventFunction_PlayAudio(SkillEvent& e) {
  if (!e.AudioClip) return;
  Audio* audio = SceneObject::FindObjectOfType<Audio>();
  if (!audio) return;
  if (zarn::engine::AudioSource* source = audio->PlayAudioByClip(e.AudioClip, e.IsLoop, e.Volume, e.NeedPauseBgMusic)) {
    source->pitch = Speed;
    _isPlayingAduios.emplace_back(source);
  }
}

void SkillBehaviour::EventFunction_TriggerAnimation(SkillEvent& e) {
  // The routine of the previous animation is stopped before the names change, so it cannot wake
  // later and act on the new ones.
  if (_animationRoutine) StopRoutine(_animationRoutine);
  _animationRoutine = {};
  _continueAniName = e.ContinueAniTriggerName;
  _currentAniName = e.AniTriggerName;
  if (_animator) {
    // A pending Idle trigger is withdrawn first so that it does not compete with the one set next.
    _animator->ResetTrigger("Idle");
    _animator->SetTrigger(e.AniTriggerName);
  }
  if (_attackerActor && _attackerActor->GetHero()) _attackerActor->SetAnimatorAttackSpeed(Speed);
}

void SkillBehaviour::EventFunction_ShakeCamera(SkillEvent& e) {
  zarn::engine::Presentation::Camera().RecordShake(e.ShakeRange, e.ShakeDuration);
  if (auto* facade = ZarnRender::PellumarRenderMasterControlAgent::OnMainCamera()) facade->ShakeCamera(e.ShakeRange, e.ShakeDuration);
}

void SkillBehaviour::EventFunction_PlayLineEffect(SkillEvent& e) {
  e.ParticleFXSelfRefTrans = ReferenceNode(e.ParticleFXSelfRefTransName);
  if (!_lockedTargets.empty() && !e.ParticleFXTemplate.empty()) {
    StoreLineObjects(e);  // a line event that runs again replaces its lines
    // Both lists get their full size before the first spawn, so each callback can write to its own
    // index in whatever order the copies arrive.
    e.LineEffect.assign(_lockedTargets.size(), nullptr);
    e.LineRenders.assign(_lockedTargets.size(), {});
    const bool visible = _attackerActor ? _attackerActor->CanBeRenderer() : true;
    for (std::size_t i = 0; i < _lockedTargets.size(); ++i) {
      Spawn(e.ParticleFXTemplate, Vector3(), Quaternion::Identity(), nullptr, visible, [&e, i](SceneObject* copy) {
        // The lists may have been emptied before this copy arrives: index 1 against size 0 sends
        // it straight back, as no list would hold it for a later return.
        if (i >= e.LineEffect.size()) {
          StoreObject(copy);
          return;
        }
        e.LineEffect[i] = copy;
        e.LineRenders[i] = copy->GetComponentsInChildren<zarn::engine::LineDrawer>(true);
      });
    }
  }
  // An event that plays again is listed once, so its lines are not refreshed twice a pass.
  if (std::find(_lineEffectEvent.begin(), _lineEffectEvent.end(), &e) == _lineEffectEvent.end()) _lineEffectEvent.push_back(&e);
  WantFrames();
  _clearParticleRoutine.push_back(StartRoutine(WaitForStoreLineParticle(&e, e.DestroyTime)));
}

void SkillBehaviour::RefreshLineEffect() {
  for (SkillEvent* e : _lineEffectEvent) {
    // Without its caster node a line has no start: nothing is drawn.
    if (!e->ParticleFXSelfRefTrans) continue;
    const Vector3 from = e->ParticleFXSelfRefTrans->Position();
    // Line i belongs to locked target i. Both sizes bound the loop because the targets may have
    // changed in number since the lines were spawned.
    for (std::size_t i = 0; i < e->LineRenders.size() && i < _lockedTargets.size(); ++i) {
      if (!e->LineEffect[i] || !_lockedTargets[i]) continue;
      const Transform* part = _lockedTargets[i]->GetActorPartByIndex(e->ParticleFXTargetRefLocatorType);
      if (!part) continue;
      for (zarn::engine::LineDrawer* line : e->LineRenders[i]) line->SetPositions({from, part->Position()});
    }
  }
}

zarn::engine::Routine SkillBehaviour::WaitForStoreParticle(Handle<SceneObject> particle, float delay) {
  co_await WaitSeconds(delay);
  SceneObject* copy = particle.Get();
  // Membership in the list decides who returns the copy: if ClearParticles already took it, it is
  // not found here and is not stored a second time.
  const auto found = std::find(_particleList.begin(), _particleList.end(), copy);
  if (found == _particleList.end()) co_return;
  _particleList.erase(found);
  StoreObject(copy);
}

zarn::engine::Routine SkillBehaviour::WaitForStoreLineParticle(SkillEvent* e, float delay) {
  co_await WaitSeconds(delay);
  StoreLineObjects(*e);
  std::erase(_lineEffectEvent, e);
}

// Emptying the lists also marks the event as finished for copies still to come, which then find
// their index out of range and go back at once.
void SkillBehaviour::StoreLineObjects(SkillEvent& e) {
  for (SceneObject* copy : e.LineEffect) StoreObject(copy);
  e.LineEffect.clear();
  e.LineRenders.clear();
}

void SkillBehaviour::ClearParticles() {
  // The timers stop before the copies go back, so none wakes for a returned one. Line effects keep
  // their timers in this list too; once those are cancelled, ClearLineParticle is what returns the
  // lines.
  for (zarn::engine::RoutineHandle handle : _clearParticleRoutine)
    if (handle) StopRoutine(handle);
  _clearParticleRoutine.clear();
  for (SceneObject* copy : _particleList) StoreObject(copy);
  _particleList.clear();
}

void SkillBehaviour::StopPlayingAudios() {
  // The scene is searched for the Audio object only when there is something to stop. Sources that
  // have ended since are skipped through their handles.
  Audio* audio = _isPlayingAduios.empty() ? nullptr : SceneObject::FindObjectOfType<Audio>();
  for (const Handle<zarn::engine::AudioSource>& source : _isPlayingAduios)
    if (audio && source.Get()) audio->StopSkillAudio(source.Get());
  _isPlayingAduios.clear();
}

void SkillBehaviour::ClearLineParticle() {
  for (SkillEvent* e : _lineEffectEvent) StoreLineObjects(*e);
  _lineEffectEvent.clear();
}

}  // namespace ZarnGamePlay
