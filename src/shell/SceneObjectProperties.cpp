/*
 * Remembers how a pooled copy was set up and switches its components when it is parked and when it
 * is brought back. Init comes first: it sorts the components into lists of handles and fills the
 * vectors of recorded values, which share their index with those lists. The other methods walk
 * these lists and pass over a handle that no longer yields a component. SetObjectPoolLayer
 * switches the copy to a given layer and state, and SetOriginalLayer returns it to the recorded
 * layer and restarts its effects. Contact volumes are parked and restored separately.
 */
#include "shell/SceneObjectProperties.h"

#include "platform/engine/Animator.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Camera.h"
#include "platform/engine/CharacterController.h"
#include "platform/engine/ContactVolume.h"
#include "platform/engine/LineDrawer.h"
#include "platform/engine/MaterialRecorder.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/Collider.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/TrailRenderer.h"
#include "platform/io/Utf16Text.h"

#include <array>

namespace ZarnGamePlay {
ZARN_COMPONENT(SceneObjectProperties);

namespace {

using zarn::engine::Handle;

// The object itself is set whether or not it is active. An inactive child ends the descent there,
// so its whole subtree keeps the layer it had.
void SetLayerDeep(zarn::engine::SceneObject& object, int layer) {
  object.SetLayer(layer);
  for (auto* child : object.Children())
    if (child->ActiveInHierarchy()) SetLayerDeep(*child, layer);
}

// Engine components that parking leaves alone: only the game's own script
// components are switched with the copy.
bool IsOtherEngineComponent(zarn::engine::Component* c) {
  namespace e = zarn::engine;
  // Contact volumes belong here although parking does switch them: ParkContactVolumes keeps its
  // own list. Among the behaviours they would be switched on again even where game code had them
  // off.
  return dynamic_cast<e::AudioSource*>(c) || dynamic_cast<e::Camera*>(c) || dynamic_cast<e::CharacterController*>(c) ||
         dynamic_cast<e::ContactVolume*>(c) || dynamic_cast<e::LineDrawer*>(c) || dynamic_cast<e::MaterialRecorder*>(c) ||
         dynamic_cast<e::MeshRenderer*>(c) || dynamic_cast<e::SkinnedMeshRenderer*>(c);
}

// The state of an animator's clip table whose full-path hash is `hash`, or null.
const zarn::engine::AnimationClip* StateByHash(const zarn::engine::Animator& animator, int hash) {
  const auto* table = animator.ClipTable();
  if (!table) return nullptr;
  const auto& layers = table->Layers();
  for (const auto& clip : table->Clips()) {
    // A clip whose layer index lies outside the table is hashed with an empty layer name, as
    // ".state", instead of reading past the layers.
    const std::string_view layer =
        clip.layer >= 0 && clip.layer < static_cast<int>(layers.size()) ? std::string_view(layers[clip.layer]) : "";
    if (AnimatorStateHash(layer, clip.state) == hash) return &clip;
  }
  return nullptr;
}

}  // namespace

namespace {

// The two lanes of PoolNameHash, fed the name a piece at a time: the pieces
// hash as the name they make together. Each piece is decoded on its own, which
// decodes as the whole does where the pieces are joined by ASCII (a byte that
// always starts a new character). Names are decoded on the stack; only a piece
// longer than the room there is decoded into a string.
class NameHasher {
public:
  void Add(std::string_view utf8) {
    if (ended_) return;
    std::array<char16_t, 256> room;
    std::u16string longer;
    const char16_t* units = room.data();
    std::size_t count = 0;
    // The byte length is a sufficient test, since UTF-8 text never has more UTF-16 units than
    // bytes: four bytes give at most two units.
    if (utf8.size() <= room.size()) {
      count = zarn::io::DecodeUtf8ToUtf16(utf8, room.data());
    } else {
      longer = zarn::io::DecodeUtf8ToUtf16(utf8);
      units = longer.data();
      count = longer.size();
    }
    for (std::size_t i = 0; i < count; ++i) {
      // The name ends at its first NUL unit.
      if (units[i] == 0) {
        ended_ = true;
        return;
      }
      // Units go to the lanes in turn: of "abc", h1_ takes 'a' and 'c' and h2_ takes 'b', which
      // leaves 5860903 and 177607.
      std::uint32_t& lane = (hashed_++ % 2 == 0) ? h1_ : h2_;
      lane = (lane * 33u) ^ units[i];
    }
  }
  // The arithmetic wraps modulo 2^32 in unsigned values, and the result may be negative once cast.
  [[nodiscard]] int Value() const noexcept { return static_cast<int>(h1_ + h2_ * 1566083941u); }

private:
  std::uint32_t h1_ = 5381, h2_ = 5381;
  // Counts units across all pieces, not within one, so that a new piece carries on with the lane
  // whose turn it is.
  std::size_t hashed_ = 0;
  bool ended_ = false;
};

}  // namespace

int AnimatorStateHash(std::string_view layer, std::string_view state) {
  // Hashed as "layer.state" without building it: the hash runs on every
  // return of a pooled copy's animators.
  NameHasher hash;
  // "Base Layer" and "Idle" give the same value as PoolNameHash("Base Layer.Idle"). Init and
  // StateByHash both come through here, so the hashes they compare are built alike.
  hash.Add(layer);
  hash.Add(".");
  hash.Add(state);
  return hash.Value();
}

void ChangeLayersOf(zarn::engine::SceneObject& object, int layer) {
  // An object already on the layer is left without a walk, so descendants on another layer stay
  // there.
  if (object.Layer() != layer) SetLayerDeep(object, layer);
}

int PoolNameHash(std::string_view utf8Name) {
  NameHasher hash;
  hash.Add(utf8Name);
  return hash.Value();
}

void SceneObjectProperties::Init(std::string key, std::uint64_t generation) {
  const auto slash = key.rfind('/');
  const auto dot = key.rfind('.');
  const std::string_view file(key);
  const auto start = slash == std::string::npos ? 0 : slash + 1;
  // Takes the name without folders and extension: "ui/hero.prefab" has start 3 and dot 7, which
  // leaves "hero". A dot before start belongs to a folder, as in "v1.2/hero", and cuts nothing
  // off.
  InstanceId = PoolNameHash(file.substr(start, dot == std::string::npos || dot < start ? std::string::npos : dot - start));
  // The key is moved only after hashing, because `file` is a view of its characters.
  TemplateKey = std::move(key);
  PoolGeneration = generation;
  // Read while the copy is still on its own layer; after parking, this would record the pool's
  // layer as the one to return to.
  _originalLayer = Object().Layer();
  for (auto* component : Object().GetComponentsInChildren<zarn::engine::Component>(false)) {
    if (auto* volume = dynamic_cast<zarn::engine::ContactVolume*>(component)) _volumes.emplace_back(volume);
    // This component is left out so that switching the behaviours does not switch it too.
    if (component == this || IsOtherEngineComponent(component)) continue;
    if (auto* animator = dynamic_cast<zarn::engine::Animator*>(component)) {
      _animators.emplace_back(animator);
      const auto* table = animator->ClipTable();
      const auto state = animator->GetCurrentState(0).state;
      // An entry is pushed for each animator, with 0 where no state can be named, to keep the
      // hashes in step with _animators.
      _animatorNameHash.push_back(table && !state.empty() && !table->Layers().empty()
                                      ? AnimatorStateHash(table->Layers().front(), state)
                                      : 0);
    } else if (auto* particles = dynamic_cast<zarn::engine::ParticleSystem*>(component)) {
      _particles.emplace_back(particles);
      _originalParticleSpeed.push_back(particles->simulationSpeed);
    } else if (auto* collider = dynamic_cast<zarn::engine::Collider*>(component)) {
      _colliders.emplace_back(collider);
    } else if (auto* trail = dynamic_cast<zarn::engine::TrailRenderer*>(component)) {
      _trailRenderers.emplace_back(trail);
    } else {
      _behaviours.emplace_back(component);
    }
  }
  _volumeParked.assign(_volumes.size(), 0);
}

void SceneObjectProperties::ParkContactVolumes() {
  for (std::size_t i = 0; i < _volumes.size(); ++i) {
    auto* volume = _volumes[i].Get();
    // A volume that is already off gets no mark, and a second call leaves earlier marks as they
    // are.
    if (!volume || !volume->Enabled()) continue;
    volume->SetEnabled(false);
    _volumeParked[i] = 1;
  }
}

void SceneObjectProperties::RestoreContactVolumes() {
  for (std::size_t i = 0; i < _volumes.size(); ++i) {
    if (!_volumeParked[i]) continue;
    _volumeParked[i] = 0;
    if (auto* volume = _volumes[i].Get()) volume->SetEnabled(true);
  }
}

void SceneObjectProperties::SetParticleSpeed(float speed) {
  // Scales the recorded speed, not the current one, so calls do not add up: a system recorded at 2
  // runs at 1 after 0.5, however often it is set. Animators take the speed as given.
  for (std::size_t i = 0; i < _particles.size(); ++i)
    if (auto* p = _particles[i].Get()) p->simulationSpeed = _originalParticleSpeed[i] * speed;
  for (auto& a : _animators)
    if (auto* animator = a.Get()) animator->SetSpeed(speed);
}

void SceneObjectProperties::SetObjectPoolLayer(int layer, bool enabled) {
  ChangeLayersOf(Object(), layer);
  for (auto& b : _behaviours)
    if (auto* c = b.Get()) c->SetEnabled(enabled);
  for (auto& a : _animators)
    if (auto* animator = a.Get()) animator->SetEnabled(enabled);
  for (auto& collider : _colliders)
    if (auto* c = collider.Get()) c->SetEnabled(enabled);
  // Particle systems are stopped for either value of `enabled`; only SetOriginalLayer plays them
  // again.
  for (auto& p : _particles)
    if (auto* particles = p.Get()) particles->Stop(false);
  for (auto& t : _trailRenderers) {
    if (auto* trail = t.Get()) {
      if (!enabled) trail->Clear();
      trail->SetEnabled(enabled);
    }
  }
}

void SceneObjectProperties::SetOriginalLayer() {
  ChangeLayersOf(Object(), _originalLayer);
  // Switches on every recorded behaviour, whatever its state before parking, unlike the contact
  // volumes, which keep a mark.
  for (auto& b : _behaviours)
    if (auto* c = b.Get()) c->SetEnabled(true);
  for (auto& p : _particles) {
    if (auto* particles = p.Get()) {
      particles->Simulate(zarn::engine::Time::DeltaTime(), false, true);
      particles->Play(false);
    }
  }
  for (std::size_t i = 0; i < _animators.size(); ++i) {
    auto* animator = _animators[i].Get();
    if (!animator) continue;
    animator->SetEnabled(true);
    // The hash is looked up in the animator's present clip table; if no state matches, the
    // animator is enabled but nothing is played.
    if (const auto* state = StateByHash(*animator, _animatorNameHash[i])) animator->Play(state->state, -1, 0.0f);
  }
  for (auto& collider : _colliders)
    if (auto* c = collider.Get()) c->SetEnabled(true);
  for (auto& t : _trailRenderers) {
    if (auto* trail = t.Get()) {
      trail->SetEnabled(true);
      // Drops points left from before, so the trail does not stretch from the copy's earlier place
      // to its new one.
      trail->Clear();
    }
  }
}

}  // namespace ZarnGamePlay
