/*
 * Connects the battle camera to the battle and to the scene flow. ConnectCameras installs three
 * seams: the facts the camera triggers ask for, the screen size, and the scene flow's render
 * calls. DisconnectCameras removes the same three. The free functions at the end act on the
 * registry's main camera controller, which Controller looks up anew each time. A missing
 * controller is logged there, once per request, and the request is then dropped.
 */
#include "startup/CameraConnections.h"

#include "battle/actors/Actor.h"
#include "battle/flow/BattleManager.h"
#include "battle/flow/ClientBattleManager.h"
#include "battle/flow/TeamCircling.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "render/CameraBattleFacts.h"
#include "render/CameraScreen.h"
#include "render/CameraTriggerBehaviour.h"
#include "render/GyroscopeController.h"
#include "render/MainCameraController.h"
#include "render/PellumarRenderMasterControlAgent.h"
#include "shell/SceneFlowSeams.h"
#include "shell/SeamRegistry.h"
#include "startup/Daemon.h"
#include "world/PlotManager.h"

#include <algorithm>

using zarn::engine::Log;
using zarn::engine::SceneObject;
using zarn::engine::Transform;
using zarn::engine::Vector3;
using ZarnGamePlay::BattleManager;
using ZarnGamePlay::ClientBattleManager;
using ZarnRender::MainCameraController;

namespace ZarnDaemon {

namespace {

// Logs the error itself, so callers need only test for null and should not report it again.
MainCameraController* Controller() {
  MainCameraController* controller = Daemon::MainCameraController.Get();
  if (!controller) Log::Error("battle camera: the main camera has no camera controller; the camera stays as it is");
  return controller;
}

// The battle as the camera triggers see it.
class CoordinatorCameraFacts final : public ZarnRender::CameraBattleFacts {
public:
  // These facts are read live from the battle singletons, which may be absent between battles. A
  // missing one gives 0, false, null or a default vector, so a trigger can ask at any time.
  [[nodiscard]] int CurrentBattleType() const override {
    const BattleManager* m = BattleManager::Instance.Get();
    return m ? static_cast<int>(m->CurrentBattleType()) : 0;
  }
  [[nodiscard]] bool IsPatrolling() const override {
    const ClientBattleManager* c = ClientBattleManager::Instance.Get();
    return c && c->CurrentState == ZarnGamePlay::BattleStates::Patrolling;
  }
  [[nodiscard]] Transform* FirstLivingHero() const override {
    const BattleManager* m = BattleManager::Instance.Get();
    if (!m) return nullptr;
    // Takes the first match in team order and passes over empty slots. With a team of {null, a
    // dead hero, a living hero, a living hero} the third entry is returned; with nobody alive the
    // result is null.
    const auto found = std::find_if(m->PlayerTeam.begin(), m->PlayerTeam.end(),
                                    [](const ZarnGamePlay::Actor* a) { return a && !a->IsDead(); });
    return found == m->PlayerTeam.end() ? nullptr : &(*found)->GetTransform();
  }
  [[nodiscard]] Vector3 BattleTeamCenterPosition() const override {
    const BattleManager* m = BattleManager::Instance.Get();
    return m ? m->Circling().GetBattleTeamCenterPosition() : Vector3{};
  }
  [[nodiscard]] Vector3 PlayerTeamCenterPosition() const override {
    const BattleManager* m = BattleManager::Instance.Get();
    return m ? m->Circling().GetplayerTeamCenterPos() : Vector3{};
  }
  [[nodiscard]] bool NeedBossIntroduce() const override {
    const BattleManager* m = BattleManager::Instance.Get();
    return m && m->CurrentMapLevelItem()->NeedBossIntroduce;
  }
  [[nodiscard]] bool IsPlayAgain() const override {
    const ClientBattleManager* c = ClientBattleManager::Instance.Get();
    return c && c->IsPlayAgain;
  }
  // The plot battles' avatars, kept by the plot manager.
  [[nodiscard]] SceneObject* PlotAvatar(int actorId) const override {
    const ZarnGamePlay::PlotManager* plots = ZarnGamePlay::PlotManager::Instance.Get();
    return plots ? plots->Avatar(actorId) : nullptr;
  }
};

// The scene flow's camera calls.
class CameraRenderSeam final : public RenderSeam {
public:
  void SwitchMainCameraToStatic(SceneObject& anchor) override {
    // The anchor's pose is read once, at this call, and the Immediate mode makes the camera take
    // it without easing.
    if (MainCameraController* controller = Controller()) {
      const Transform& pose = anchor.GetTransform();
      controller->SwitchToStatic(pose.Position(), pose.Rotation(), ZarnRender::CameraUpdateMode::Immediate);
    }
  }
  void EnableGyroscope() override {
    // Searches the scene for the controller at each call; a scene without one simply has no
    // gyroscope to enable.
    if (auto* gyroscope = SceneObject::FindObjectOfType<ZarnAux::GyroscopeController>()) gyroscope->EnableGyroscope();
  }
  // The newly loaded scene's render parameters and the 3D scene behind
  // full-screen panels go through the render facade.
  void ConnectWithScene() override {
    if (auto* facade = Daemon::RenderMasterControlAgent.Get()) facade->ConnectWithScene();
  }
  void SetSceneRendering(bool on) override {
    if (auto* facade = Daemon::RenderMasterControlAgent.Get()) facade->ToggleSceneContentRendering(on);
  }
  // A plot battle's scene has loaded: the plot manager sets its camera up.
  void SetPlotCameraState() override {
    if (auto* plots = ZarnGamePlay::PlotManager::Instance.Get()) {
      plots->SetCameraState();
    } else {
      // Reported, unlike the missing facade above, because the plot battle would otherwise start
      // with its camera not set up and nothing to show why.
      Log::Error("battle camera: no plot manager; the plot battle's camera is not set up");
    }
  }
};

}  // namespace

void ConnectCameras() {
  ZarnRender::CameraBattleFacts::Set(std::make_shared<CoordinatorCameraFacts>());
  ZarnRender::CameraScreen::Install([](float width, float height) {
    // A negative width means the width is not to be changed, while the height is stored either
    // way. (-1, 900) sets ScreenHeight to 900 and keeps ScreenWidth; (1600, 900) sets both.
    if (width >= 0) Daemon::ScreenWidth = width;
    Daemon::ScreenHeight = height;
  });
  SceneFlowSeams::InstallRender(std::make_shared<CameraRenderSeam>());
  // Marks the three seams as connected in the registry. DisconnectCameras repeats this list, so a
  // seam added to one has to be added to the other.
  for (Seam seam : {Seam::CameraBattleFacts, Seam::CameraScreenSize, Seam::SceneFlowRender}) SeamRegistry::Connect(seam);
}

void DisconnectCameras() {
  ZarnRender::CameraBattleFacts::Set(nullptr);
  ZarnRender::CameraScreen::Install(nullptr);
  SceneFlowSeams::InstallRender(nullptr);
  for (Seam seam : {Seam::CameraBattleFacts, Seam::CameraScreenSize, Seam::SceneFlowRender}) {
    SeamRegistry::Connect(seam, false);
  }
}

void EnterCameraTrigger(SceneObject& trigger, Transform& target) {
  // The trigger is checked before the controller is looked up, so an object without settings logs
  // that one error and no second one about the camera.
  const auto* settings = trigger.GetComponent<ZarnAux::CameraTriggerBehaviour>();
  if (!settings) {
    Log::Error("battle camera: \"{}\" has no camera trigger; the camera stays as it is", trigger.Name());
    return;
  }
  if (MainCameraController* controller = Controller()) settings->ApplyTo(*controller, &target);
}

void FollowSingleTarget(Transform* target, const Vector3& targetPosition) {
  MainCameraController* controller = Controller();
  if (!controller) return;
  // Lifts the freeze that a camera trigger's view leaves behind; otherwise the camera would keep
  // the trigger's rotation while following.
  controller->FrozenRotation = false;
  // Has to be read before the assignment below replaces the follow target, since the offset is
  // measured from the old one.
  const Transform* current = controller->FollowingSingleTransform.Get();
  if (!current) {
    Log::Warning("battle camera: no follow target to keep the offset from; the camera follows without one");
  }
  // A null target leaves the old one followed, but the offset is still worked out anew.
  if (target) controller->FollowingSingleTransform = target;
  // Old target position minus the new position. With the old target at (10, 0, 5) and
  // `targetPosition` (4, 0, 5) the offset is (6, 0, 0), so new position plus offset gives the old
  // point and the view does not jump. With no old target the offset is a default vector, and the
  // warning above has said so.
  controller->Offset = current ? current->Position() - targetPosition : Vector3{};
  controller->ViewType = ZarnRender::CameraViewType::FollowSingleTarget;
  // Set along with the view type, so the camera snaps to the new target instead of easing towards
  // it.
  controller->UpdateMode = ZarnRender::CameraUpdateMode::Immediate;
}

void ResetCameraState() {
  if (MainCameraController* controller = Controller()) controller->ResetCameraData();
}

}  // namespace ZarnDaemon
