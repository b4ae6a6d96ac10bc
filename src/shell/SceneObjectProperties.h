#pragma once
// The component on every copy the object pool makes: which template the copy
// is of, and the switching of its components when it is parked on the pool's
// layer and brought back. It collects, at creation, the game's own components,
// particle systems, animators, colliders and trail renderers of the copy and
// of its active descendants (hierarchy order), each particle system's speed
// and each animator's state on its first layer, which bringing the copy back
// plays again from its start. Engine components other than these (renderers,
// audio sources, cameras) are left as they are.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zarn::engine {
class Animator;
class Collider;
class ContactVolume;
class ParticleSystem;
class TrailRenderer;
}  // namespace zarn::engine

namespace ZarnGamePlay {

class SceneObjectProperties : public zarn::engine::Component {
public:
  // The hash of the template's name (a bucket; the key is TemplateKey).
  int InstanceId = 0;
  // The template's full asset key, in lower case.
  std::string TemplateKey;
  // The pool clearing the copy was made after; a copy of an earlier one is not taken back.
  std::uint64_t PoolGeneration = 0;
  // The copy is in its idle list.
  bool IsIdle = false;

  void Init(std::string key, std::uint64_t generation);
  void SetParticleSpeed(float speed);
  void SetObjectPoolLayer(int layer, bool enabled);
  void SetOriginalLayer();
  // An idle copy takes no part in the contact pass: parking switches off the
  // contact volumes of the copy that are on, and bringing it back switches
  // those same ones on again (one its own code had switched off stays off).
  void ParkContactVolumes();
  void RestoreContactVolumes();

  [[nodiscard]] int OriginalLayer() const noexcept { return _originalLayer; }

private:
  int _originalLayer = 0;
  std::vector<zarn::engine::Handle<zarn::engine::Component>> _behaviours;
  std::vector<zarn::engine::Handle<zarn::engine::ParticleSystem>> _particles;
  std::vector<zarn::engine::Handle<zarn::engine::Animator>> _animators;
  // Full-path hash ("Layer.State") of each animator's state on layer 0 at
  // creation; 0 for an animator without a clip table. Empty without animators.
  std::vector<int> _animatorNameHash;
  std::vector<zarn::engine::Handle<zarn::engine::Collider>> _colliders;
  std::vector<zarn::engine::Handle<zarn::engine::TrailRenderer>> _trailRenderers;
  std::vector<float> _originalParticleSpeed;
  std::vector<zarn::engine::Handle<zarn::engine::ContactVolume>> _volumes;
  std::vector<std::uint8_t> _volumeParked;  // one a volume: parking switched it off
};

// Sets the layer on the object and its active descendants when the object's
// own layer differs.
void ChangeLayersOf(zarn::engine::SceneObject& object, int layer);

// The full-path hash of an animator state ("Base Layer.Idle"), as recorded
// for a pooled copy's animators.
[[nodiscard]] int AnimatorStateHash(std::string_view layer, std::string_view state);

// The pool's hash of a name: two lanes over its UTF-16 code units ("abc" gives
// 1099313834).
[[nodiscard]] int PoolNameHash(std::string_view utf8Name);

}  // namespace ZarnGamePlay
