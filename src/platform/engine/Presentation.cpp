/*
 * Gives access to the running engine's recorders and writes presentation calls down as data.
 * Showing a particle effect also poses its scene object, so the scene and the record agree. Shadow
 * casters live in a list that Find searches, while a log keeps each add and removal by id.
 */
#include "platform/engine/Presentation.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/detail/World.h"

#include <algorithm>

namespace zarn::engine {

ParticleRecorder& Presentation::Particles() { return detail::World::Get().presentation->particles; }
ShadowCasterRecorder& Presentation::PlanarShadows() { return detail::World::Get().presentation->planarShadows; }
CameraRecorder& Presentation::Camera() { return detail::World::Get().presentation->camera; }

void ParticleRecorder::Show(SceneObject& effect, ParticleShow show) {
  effect.GetTransform().SetPosition(show.position);
  // Replaces any local scale the effect had, with the same factor on each axis.
  effect.GetTransform().SetLocalScale(Vector3::One() * show.scale);
  // Comes last because the move gives `show` away after its position and scale were read.
  Record(std::move(show));
}

int ShadowCasterRecorder::Add(SceneObject* renderer, SceneObject* heightLocator, bool needClip, float radius,
                              float height) {
  int id = nextId_++;
  casters_.push_back(Caster{id, renderer, heightLocator, needClip, radius, height});
  log_.Record(Change{true, id});
  return id;
}

bool ShadowCasterRecorder::Delete(int id) {
  // An unknown id removes nothing, logs nothing and returns false.
  auto removed = std::erase_if(casters_, [id](const Caster& c) { return c.id == id; });
  if (removed > 0) log_.Record(Change{false, id});
  return removed > 0;
}

void ShadowCasterRecorder::DeleteAll() {
  // Logged before the clear, since the ids come from the list.
  for (const Caster& c : casters_) log_.Record(Change{false, c.id});
  casters_.clear();
}

// The pointer leads into casters_, so don't keep it across Add, Delete or DeleteAll.
const ShadowCasterRecorder::Caster* ShadowCasterRecorder::Find(int id) const noexcept {
  auto it = std::find_if(casters_.begin(), casters_.end(), [id](const Caster& c) { return c.id == id; });
  return it == casters_.end() ? nullptr : &*it;
}

void CameraRecorder::RecordShake(float range, float seconds) { shakes_.Record(Shake{range, seconds, Time::FrameCount()}); }
void CameraRecorder::RecordTransferUpdate() { transfers_.Record(TransferUpdate{Time::FrameCount()}); }

}  // namespace zarn::engine
