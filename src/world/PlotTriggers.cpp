/*
 * Connects marker objects in a scene to the plot code: entering a volume starts a plot part or
 * changes the battle camera, and an avatar marker has its actor spawned. Deserialize stores object
 * paths as text and OnCreated resolves them to handles, so Deserialize has to run first. Each
 * component switches its own object off before it passes the work on to the part, the services or
 * the plot manager.
 */
#include "world/PlotTriggers.h"

#include "world/PlotManager.h"
#include "world/PlotPartBehaviour.h"
#include "world/PlotServices.h"

#include "battle/flow/MarkerFields.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/Json.h"

namespace ZarnGamePlay {

ZARN_COMPONENT(PlotMoveTrigger);
ZARN_COMPONENT(PlayCameraPath);
ZARN_COMPONENT(NpcPoint);
// Has no fields or methods of its own; it is registered like the others so that scene data can
// name it.
ZARN_COMPONENT(PlotWayPoint);

using zarn::engine::Log;
using zarn::engine::SceneObject;

void PlotMoveTrigger::Deserialize(const zarn::io::Json& fields) { ppPath_ = MarkerFields::Path(fields, "pp"); }

// A handle that is already set wins over the path read from the scene data.
void PlotMoveTrigger::OnCreated() {
  if (!pp && !ppPath_.empty()) pp = MarkerFields::ResolveComponent<PlotPartBehaviour>(Object(), ppPath_, "pp");
}

// The volume goes inactive whoever enters it, even when no part is linked; judging the visitor is
// left to the part.
void PlotMoveTrigger::OnContactEntered(zarn::engine::ContactVolume& other) {
  Object().SetActive(false);
  if (PlotPartBehaviour* part = pp.Get()) part->OnMoveTriggerEntered(other.Object());
}

// Each member's present value serves as the default, so a missing SpeedThreshold leaves 1.2.
void PlayCameraPath::Deserialize(const zarn::io::Json& fields) {
  camPathPath_ = MarkerFields::Path(fields, "CamPath");
  closeLastPath_ = MarkerFields::Path(fields, "CloseLastTrigger");
  SpeedThreshold = fields.value("SpeedThreshold", SpeedThreshold);
  IsFollowingActor = fields.value("IsFollowingActor", IsFollowingActor);
}

void PlayCameraPath::OnCreated() {
  if (!CamPath && !camPathPath_.empty()) CamPath = MarkerFields::Resolve(Object(), camPathPath_, "CamPath");
  if (!CloseLastTrigger && !closeLastPath_.empty()) {
    CloseLastTrigger = MarkerFields::Resolve(Object(), closeLastPath_, "CloseLastTrigger");
  }
}

void PlayCameraPath::OnFirstFrame() {
  _camera = zarn::engine::Handle<SceneObject>(SceneObject::Find("camera_main"));
  _flag = true;
}

// A visitor without the "Player" tag, or a missing CamPath, returns before the object is switched
// off, so the trigger stays ready for a later entry.
void PlayCameraPath::OnContactEntered(zarn::engine::ContactVolume& other) {
  if (!other.Object().CompareTag("Player") || !CamPath) return;
  Object().SetActive(false);
  PlotServices& services = PlotManager::Services();
  // The previous trigger's range is released before the new path is followed. This happens even
  // when IsFollowingActor is false, in which case no path following is requested.
  if (SceneObject* last = CloseLastTrigger.Get()) services.KeepFollowRange(*last, false);
  if (IsFollowingActor) services.FollowCameraPath(SpeedThreshold);
}

void NpcPoint::Deserialize(const zarn::io::Json& fields) {
  ItemId = fields.value("ItemId", ItemId);
  ActorId = fields.value("ActorId", ActorId);
  AvatarName = fields.value("AvatarName", AvatarName);
}

// The marker hides itself before it looks for the manager, so it disappears even when no avatar
// can be made.
void NpcPoint::OnFirstFrame() {
  Object().SetActive(false);
  PlotManager* manager = PlotManager::Instance.Get();
  if (!manager) {
    Log::Error("plot: no plot manager; the avatar of actor {} is not made", ActorId);
    return;
  }
  manager->InstantiateAvatar(ItemId, ActorId, GetTransform());
}

}  // namespace ZarnGamePlay
