/*
 * Finds departures by comparing the contact lists of two physics steps. Reports fill reported_
 * after a step; the next step compares it with inside_ and then makes it the new inside_. A
 * departure sets _flag, which makes OnFrame repeat the position write until another contact clears
 * it.
 */
#include "render/CameraMovingRange.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

#include <algorithm>
#include <nlohmann/json.hpp>

using zarn::engine::ContactVolume;
using zarn::engine::Handle;

ZARN_COMPONENT(CameraMovingRange);

void CameraMovingRange::Deserialize(const zarn::io::Json& fields) {
  targetPath_ = fields.value("Target", std::string());
}

void CameraMovingRange::OnCreated() {
  if (targetPath_.empty()) return;
  Target = zarn::engine::SceneObject::FindByPath(targetPath_);
  if (!Target) zarn::engine::Log::Warning("camera moving range '{}': no target at \"{}\"", Object().Name(), targetPath_);
}

void CameraMovingRange::Touched(ContactVolume& other) {
  if (zarn::engine::SceneObject* target = Target.Get()) Position = target->GetTransform().Position();
  // A volume that remains after another has left ends the hold with its next report.
  _flag = false;
  if (std::none_of(reported_.begin(), reported_.end(), [&](const auto& h) { return h.Get() == &other; })) {
    reported_.emplace_back(&other);
  }
}

void CameraMovingRange::OnContactEntered(ContactVolume& other) { Touched(other); }
void CameraMovingRange::OnContactStaying(ContactVolume& other) { Touched(other); }

void CameraMovingRange::OnPhysicsStep() {
  // The contacts of the previous step that were not reported again have left
  // (the engine reports contacts after the step's callbacks).
  const bool left = std::any_of(inside_.begin(), inside_.end(), [&](const auto& was) {
    return std::none_of(reported_.begin(), reported_.end(), [&](const auto& now) { return now.Get() == was.Get(); });
  });
  inside_ = std::move(reported_);
  // A moved-from vector has unspecified contents, so it is emptied before new reports arrive.
  reported_.clear();
  if (left) {
    if (zarn::engine::SceneObject* target = Target.Get()) target->GetTransform().SetPosition(Position);
    _flag = true;
  }
}

void CameraMovingRange::OnFrame() {
  if (!_flag) return;
  if (zarn::engine::SceneObject* target = Target.Get()) target->GetTransform().SetPosition(Position);
}

void CameraMovingRange::OnDeactivated() {
  // Otherwise volumes from before the deactivation would count as departures at the next step.
  inside_.clear();
  reported_.clear();
}
