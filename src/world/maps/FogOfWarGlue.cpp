/*
 * Finds the fog-of-war manager for the scripts and builds the fog objects when a scene starts. The
 * controller keeps the manager in a static handle, so InitSelf has to succeed before
 * InitFogOfWarMap can do anything. The starter works separately from the controller, making its
 * two objects from templates.
 */
#include "world/maps/FogOfWarGlue.h"

#include "world/maps/MapServices.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/FogOfWar.h"
#include "platform/engine/Log.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"

namespace Pellumar_FogOfWar {

using zarn::engine::Log;
using zarn::fog::FogOfWarManager;

void FogOfWarController::InitSelf() {
  auto* object = zarn::engine::SceneObject::Find(kManagerObjectName);
  auto* manager = object ? object->GetComponent<FogOfWarManager>() : nullptr;
  if (!manager) {
    Log::Error("FogOfWarController: no fog-of-war manager on an object \"{}\"", kManagerObjectName);
    return;
  }
  fowm = manager;
}

void FogOfWarController::InitFogOfWarMap() {
  // Tested on each call, since the handle is empty before InitSelf and reads as missing once the
  // manager is destroyed.
  if (!fowm.Get()) {
    Log::Error("FogOfWarController: no fog-of-war manager to initialise (InitSelf first)");
    return;
  }
  fowm->InitializeVisibilityMaps();
}

void FogOfWarController::SetMapOriginalWorldPosition(const zarn::engine::Vector3& position) {
  // A static member of the manager class, so this works without InitSelf.
  FogOfWarManager::MapOriginalWorldPosition = position;
}

void FogOfWarController::SetMapCurrentWorldPosition(const zarn::engine::Vector3& position) {
  FogOfWarManager::MapCurrentWorldPosition = position;
}

}  // namespace Pellumar_FogOfWar

namespace ZarnAux {

using zarn::engine::SceneObject;

namespace {

SceneObject* MakeFrom(const char* path, const char* name) {
  const zarn::engine::Template original = MapServices::Current().LoadTemplate(path);
  if (!original) {
    zarn::engine::Log::Error("FowsStarter: {} is not a template", path);
    return nullptr;
  }
  SceneObject* made = zarn::engine::SceneManager::Instantiate(original);
  // The instance is checked before it is named, and a null one goes back to the caller, which
  // stops there.
  if (made) made->SetName(name);
  return made;
}

}  // namespace

void FowsStarter::OnFirstFrame() {
  SceneObject* system = MakeFrom(kSystemTemplate, "FogOfWarSystem");
  if (!system) return;
  // Stored before the revealer is tried, so a failure there still leaves fowsObj set.
  fowsObj = system;
  SceneObject* revealer = MakeFrom(kRevealerTemplate, "Revealer");
  if (!revealer) return;
  fowsRevealerObj = revealer;
  revealer->GetTransform().SetPosition(zarn::engine::Vector3::Zero());
}

void FogOfWarDontDestroy::OnFirstFrame() { SceneObject::DontDestroyOnLoad(Object()); }

ZARN_COMPONENT(FowsStarter);
ZARN_COMPONENT(FogOfWarDontDestroy);

}  // namespace ZarnAux
