/*
 * Looks up the scene's main, two auxiliary and UI cameras by path, brings them to a known starting
 * state on the first frame and then keeps the active auxiliary cameras on the main camera's pose.
 * OnCreated fills the handles that the other methods read through GetCameraObject and GetCamera,
 * so it has to run first. A camera that was not found stays null, and calls on it do nothing.
 */
#include "render/RenderControlPanel.h"

#include "platform/engine/Camera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

#include <nlohmann/json.hpp>

using zarn::engine::Camera;
using zarn::engine::CameraClearFlags;
using zarn::engine::Log;
using zarn::engine::SceneObject;

namespace ZarnRender {

ZARN_COMPONENT(RenderControlPanel);

namespace {

Camera* CameraOf(SceneObject* object) { return object ? object->GetComponent<Camera>() : nullptr; }

// A missing object is only logged; the null it returns turns later calls for that camera into
// no-ops.
SceneObject* FindCamera(const char* name) {
  SceneObject* object = SceneObject::FindByPath(name);
  if (!object) Log::Warning("render control panel: the scene has no camera object \"{}\"", name);
  return object;
}

}  // namespace

// An absent key gives 0. The number is cast unchecked, and FollowMain leaves the camera alone for
// any type but Default.
void RenderControlPanel::Deserialize(const zarn::io::Json& fields) {
  AuxCamera1TransformType = static_cast<AuxCameraTransformType>(fields.value("AuxCamera1TransformType", 0));
  AuxCamera2TransformType = static_cast<AuxCameraTransformType>(fields.value("AuxCamera2TransformType", 0));
}

void RenderControlPanel::OnCreated() {
  _cameraMainObj = FindCamera("camera_main");
  _cameraAux1Obj = FindCamera("camera_aux1");
  _cameraAux2Obj = FindCamera("camera_aux2");
  _cameraUIObj = FindCamera("camera_ui");
  _cameraMain = CameraOf(_cameraMainObj.Get());
  _cameraAux1 = CameraOf(_cameraAux1Obj.Get());
  _cameraAux2 = CameraOf(_cameraAux2Obj.Get());
  // The UI camera component sits on a child object, so activation switches the parent camera_ui
  // while camera settings go to the child. This lookup logs nothing if the child is absent.
  _cameraUI = CameraOf(SceneObject::FindByPath("camera_ui/Camera"));
}

void RenderControlPanel::OnFirstFrame() { Reset(); }

// Main shares the final return, so a value outside the enum also yields the main camera's object.
SceneObject* RenderControlPanel::GetCameraObject(CameraID id) const {
  switch (id) {
    case CameraID::Aux1: return _cameraAux1Obj.Get();
    case CameraID::Aux2: return _cameraAux2Obj.Get();
    case CameraID::UI: return _cameraUIObj.Get();
    case CameraID::Main: break;
  }
  return _cameraMainObj.Get();
}

Camera* RenderControlPanel::GetCamera(CameraID id) const {
  switch (id) {
    case CameraID::Aux1: return _cameraAux1.Get();
    case CameraID::Aux2: return _cameraAux2.Get();
    case CameraID::UI: return _cameraUI.Get();
    case CameraID::Main: break;
  }
  return _cameraMain.Get();
}

// Compares the object's own flag first, so repeated calls do not trigger SetActive again.
void RenderControlPanel::SetObjectActive(CameraID id, bool active) {
  SceneObject* object = GetCameraObject(id);
  if (object && object->ActiveSelf() != active) object->SetActive(active);
}

void RenderControlPanel::EnableCameraObject(CameraID id) { SetObjectActive(id, true); }
void RenderControlPanel::DisableCameraObject(CameraID id) { SetObjectActive(id, false); }

// Copying a camera onto itself is skipped, as is a copy with either side missing.
void RenderControlPanel::CameraSettingCopy(CameraID destCamID, CameraID sourceCamID) {
  Camera* dest = GetCamera(destCamID);
  const Camera* source = GetCamera(sourceCamID);
  if (dest && source && dest != source) dest->CopyFrom(*source);
}

void RenderControlPanel::EnableHDR(CameraID id) {
  if (Camera* camera = GetCamera(id)) camera->allowHDR = true;
}
void RenderControlPanel::DisableHDR(CameraID id) {
  if (Camera* camera = GetCamera(id)) camera->allowHDR = false;
}

// A missing camera reads as 0, which a caller cannot tell from a real depth of 0.
float RenderControlPanel::GetCameraDepth(CameraID id) const {
  const Camera* camera = GetCamera(id);
  return camera ? camera->depth : 0.0f;
}
void RenderControlPanel::SetCameraDepth(CameraID id, float depth) {
  if (Camera* camera = GetCamera(id)) camera->depth = depth;
}

void RenderControlPanel::SetCameraCullingMask(CameraID id, int layerMask) {
  if (Camera* camera = GetCamera(id)) camera->cullingMask = layerMask;
}

// SkyBox leaves the switch for the last line, so an unknown value also selects the skybox.
void RenderControlPanel::SetCameraClearOperation(CameraID id, CameraClearOperations op) {
  Camera* camera = GetCamera(id);
  if (!camera) return;
  switch (op) {
    case CameraClearOperations::None: camera->clearFlags = CameraClearFlags::Nothing; return;
    case CameraClearOperations::Depth: camera->clearFlags = CameraClearFlags::Depth; return;
    case CameraClearOperations::SolidColor: camera->clearFlags = CameraClearFlags::SolidColor; return;
    case CameraClearOperations::SkyBox: break;
  }
  camera->clearFlags = CameraClearFlags::Skybox;
}

// Inactive cameras can still be configured, because GetCamera does not look at the active state.
void RenderControlPanel::Reset() {
  EnableCameraObject(CameraID::Main);
  DisableCameraObject(CameraID::Aux1);
  DisableCameraObject(CameraID::Aux2);
  EnableCameraObject(CameraID::UI);
  CameraSettingCopy(CameraID::Aux1, CameraID::Main);
  CameraSettingCopy(CameraID::Aux2, CameraID::Main);
  // Masks and the clear operation are set after the copies, which could otherwise overwrite them
  // with the main camera's values.
  SetCameraCullingMask(CameraID::Aux1, kAux1CullingMask);
  SetCameraCullingMask(CameraID::Aux2, kAux2CullingMask);
  // Aux1 alone is set to clear nothing; Aux2 gets no clear operation of its own here.
  SetCameraClearOperation(CameraID::Aux1, CameraClearOperations::None);
}

// An inactive camera is skipped, so after Reset neither auxiliary camera follows until it is
// enabled; it then takes the main pose at the next late frame.
void RenderControlPanel::FollowMain(SceneObject* aux, AuxCameraTransformType type) const {
  const SceneObject* main = _cameraMainObj.Get();
  if (!aux || !main || type != AuxCameraTransformType::Default || !aux->ActiveInHierarchy()) return;
  aux->GetTransform().SetPositionAndRotation(main->GetTransform().Position(), main->GetTransform().Rotation());
}

void RenderControlPanel::OnLateFrame() {
  FollowMain(_cameraAux1Obj.Get(), AuxCamera1TransformType);
  FollowMain(_cameraAux2Obj.Get(), AuxCamera2TransformType);
}

}  // namespace ZarnRender
