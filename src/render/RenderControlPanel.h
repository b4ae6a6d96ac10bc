#pragma once
// The registry of the main, the two auxiliary and the UI camera, addressed by
// CameraID (any other value addresses the main camera). On its first frame it
// resets them: main and UI on, both auxiliary cameras off with the main
// camera's settings, the first drawing only layer 14 without clearing, the
// second only layer 15. After every frame's updates an active auxiliary
// camera of transform type Default takes the main camera's pose.
#include "platform/engine/Component.h"

namespace zarn::engine {
class Camera;
class SceneObject;
class Transform;
}  // namespace zarn::engine

namespace ZarnRender {

enum class CameraID : int { Main = 0, Aux1 = 1, Aux2 = 2, UI = 3 };
// Any other value clears to the sky.
enum class CameraClearOperations : int { None = 0, Depth = 1, SkyBox = 2, SolidColor = 3 };
enum class AuxCameraTransformType : int { Default = 0, Custom = 1 };

class RenderControlPanel : public zarn::engine::Component {
public:
  static constexpr int kAux1CullingMask = 0x4000;
  static constexpr int kAux2CullingMask = 0x8000;

  AuxCameraTransformType AuxCamera1TransformType = AuxCameraTransformType::Default;
  AuxCameraTransformType AuxCamera2TransformType = AuxCameraTransformType::Default;

  [[nodiscard]] zarn::engine::SceneObject* GetCameraObject(CameraID id) const;
  [[nodiscard]] zarn::engine::Camera* GetCamera(CameraID id) const;
  void EnableCameraObject(CameraID id);
  void DisableCameraObject(CameraID id);
  void CameraSettingCopy(CameraID destCamID, CameraID sourceCamID);
  void EnableHDR(CameraID id);
  void DisableHDR(CameraID id);
  [[nodiscard]] float GetCameraDepth(CameraID id) const;
  void SetCameraDepth(CameraID id, float depth);
  void SetCameraCullingMask(CameraID id, int layerMask);
  void SetCameraClearOperation(CameraID id, CameraClearOperations op);
  void Reset();
  void BlaBlaBlaBla() {}

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnLateFrame() override;

private:
  void SetObjectActive(CameraID id, bool active);
  void FollowMain(zarn::engine::SceneObject* aux, AuxCameraTransformType type) const;

  zarn::engine::Handle<zarn::engine::SceneObject> _cameraMainObj, _cameraAux1Obj, _cameraAux2Obj, _cameraUIObj;
  zarn::engine::Handle<zarn::engine::Camera> _cameraMain, _cameraAux1, _cameraAux2, _cameraUI;
};

}  // namespace ZarnRender
