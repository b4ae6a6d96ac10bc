/*
 * Sets up the story player and the plot manager and gives each a services object through which it
 * reaches audio, rendering and the main camera. The services fetch their target from the Daemon
 * handles at call time, so they may be installed before those components exist; a missing audio
 * component or render facade turns the call into nothing. The battle's story calls go through
 * StoryCommandManager::Instance(), so ConnectStoryPlayer has to run before a story can really
 * play.
 */
#include "startup/StoryConnection.h"

#include "render/CameraTriggerBehaviour.h"
#include "render/MainCameraController.h"
#include "render/PellumarRenderMasterControlAgent.h"
#include "shell/AssetLoader.h"
#include "shell/Audio.h"
#include "shell/SeamRegistry.h"
#include "startup/Daemon.h"
#include "world/PlotManager.h"
#include "world/PlotServices.h"
#include "startup/RenderConnections.h"
#include "world/StoryCommandManager.h"
#include "world/StoryServices.h"

#include "platform/engine/Asset.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

#include <cstddef>
#include <exception>
#include <iterator>
#include <memory>

namespace ZarnDaemon {

namespace {

using AssetBundleManagement::AssetLoader;
using ZarnGamePlay::StoryCommandManager;

constexpr const char* kStoryPlayerObject = "StoryCommandManager";

// Loads a voice clip and hands it to play; a clip that cannot be loaded is
// logged by the loader and plays nothing.
void WithClip(const std::string& path, std::function<void(const ZarnGamePlay::Audio::Clip&)> play) {
  // The catch covers what is thrown during the LoadAssetAsync call itself; a callback that runs
  // later is outside it.
  try {
    AssetLoader::Instance().LoadAssetAsync(path, [play = std::move(play)](const AssetLoader::AssetPtr& asset) {
      // An asset that is missing or is not an audio clip casts to null, and play is then not
      // called.
      if (auto clip = zarn::engine::AssetAs<zarn::engine::AudioClip>(asset)) play(clip);
    });
  } catch (const std::exception& e) {
    zarn::engine::Log::Error("story: the voice {} cannot be loaded: {}", path, e.what());
  }
}

class ClientStoryServices final : public ZarnGamePlay::StoryServices {
public:
  void PlayGuideVoice(const std::string& clip) override {
    WithClip(clip, [](const ZarnGamePlay::Audio::Clip& loaded) {
      // Audio is looked up when the clip arrives, not when it was requested, because the component
      // may have gone in between.
      if (ZarnGamePlay::Audio* audio = Daemon::Audio.Get()) audio->PlayGuideAudio(loaded);
    });
  }
  void PlayStoryVoice(const std::string& clip) override {
    // Silences the previous line at once, so it does not talk on while the new clip is still
    // loading.
    if (zarn::engine::AudioSource* last = last_->Get()) last->Stop();
    // The callback takes its own share of the handle, not this, so a load that ends after the
    // services object was replaced still has valid state to write to.
    WithClip(clip, [last = last_](const ZarnGamePlay::Audio::Clip& loaded) {
      ZarnGamePlay::Audio* audio = Daemon::Audio.Get();
      if (!audio) return;
      // Needed besides the stop above: if voices A and B are both requested before either has
      // loaded, there is nothing to stop at request time. A then starts when its clip arrives, and
      // B's callback stops A here before it plays.
      if (zarn::engine::AudioSource* previous = last->Get()) previous->Stop();
      *last = zarn::engine::Handle<zarn::engine::AudioSource>(audio->PlayActorDubByClip(loaded));
    });
  }
  void PauseBgMusic() override {
    if (ZarnGamePlay::Audio* audio = Daemon::Audio.Get()) audio->PauseBgMusic();
  }
  void PlayBgMusic() override {
    if (ZarnGamePlay::Audio* audio = Daemon::Audio.Get()) audio->PlayBgMusic();
  }
  // The story characters stand on the on-screen-display layer, lit by its
  // camera-space light rigs; their effects follow their size.
  void ToggleOSDLayer(bool on) override {
    if (auto* facade = Daemon::RenderMasterControlAgent.Get()) facade->ToggleOSDLayer(on);
  }
  void ChangeCameraSpaceLightSetup(ZarnRender::CameraSpaceLightingSetupFlags flags) override {
    if (auto* facade = Daemon::RenderMasterControlAgent.Get()) facade->ChangeCameraSpaceLightSetup(flags);
  }
  void SetParticleScale(zarn::engine::SceneObject& model, float scale) override { SetParticleScaleOf(model, scale); }

private:
  // The voice playing last, shared with the loads still on their way.
  std::shared_ptr<zarn::engine::Handle<zarn::engine::AudioSource>> last_ =
      std::make_shared<zarn::engine::Handle<zarn::engine::AudioSource>>();
};

using ZarnRender::CameraUpdateMode;
using ZarnRender::CameraViewType;
using ZarnRender::MainCameraController;

// Shared lookup for the plot calls: it logs which call had no effect and returns null, and each
// caller decides what to do then.
MainCameraController* PlotController(const char* what) {
  MainCameraController* controller = Daemon::MainCameraController.Get();
  if (!controller) zarn::engine::Log::Error("plot: the main camera has no camera controller; {} leaves it as it is", what);
  return controller;
}

// Turns an unset or expired handle into a null transform, so a camera move may come without a
// position or a target.
zarn::engine::Transform* TransformOf(const zarn::engine::Handle<zarn::engine::SceneObject>& object) {
  zarn::engine::SceneObject* o = object.Get();
  return o ? &o->GetTransform() : nullptr;
}

// The plots' camera work goes to the battle camera on the main camera; the
// rest of what plots use keeps the defaults, which reach the battle directly.
class ClientPlotServices final : public ZarnGamePlay::PlotServices {
public:
  // A lens event ends when the camera reaches its camera position. Without a
  // controller nothing would ever call back, so the move ends at once.
  void MoveCamera(const ZarnGamePlay::PlotCameraMove& move, std::function<void()> done) override {
    MainCameraController* controller = PlotController("a camera lens event");
    if (!controller) {
      if (done) done();
      return;
    }
    ZarnRender::CameraFollowingParameters following;
    // The order of this table fixes the meaning of move.Following: distance, height, up-down
    // rotation, left-right rotation. Reordering it would silently change the plots' camera work.
    float* fields[] = {&following._distance, &following._height, &following._rotationUpAndDwon,
                       &following._rotationLeftAndRight};
    // Copies up to the shorter of the two lists. With Following = {5, 2} the distance becomes 5
    // and the height 2, while both rotations keep the struct's defaults; a fifth value would be
    // ignored.
    for (std::size_t i = 0; i < std::size(fields) && i < move.Following.size(); ++i) *fields[i] = move.Following[i];
    controller->FollowingPosSmoothFactor = move.FollowingSmoothFactor;
    // From here the controller owns done, so this method must not call it as well; otherwise the
    // plot would step on twice for one move.
    controller->OnCameraTriggerEntered(TransformOf(move.CameraPosition), static_cast<CameraViewType>(move.ViewType),
                                       following, TransformOf(move.Target),
                                       static_cast<CameraUpdateMode>(move.UpdateMode), std::move(done));
  }
  void FollowCameraPath(float speedThreshold) override {
    MainCameraController* controller = PlotController("a camera path");
    if (!controller) return;
    // Speed and both modes are set before the controller is enabled, so its first update on the
    // path already works with them.
    controller->SpeedThreshold = speedThreshold;
    controller->UpdateMode = CameraUpdateMode::Interpolated;
    controller->ViewType = CameraViewType::FollowCameraPathPoint;
    controller->SetEnabled(true);
  }
  void KeepFollowRange(zarn::engine::SceneObject& cameraTrigger, bool keep) override {
    if (auto* trigger = cameraTrigger.GetComponent<ZarnAux::CameraTriggerBehaviour>()) {
      trigger->SetFollowRange(keep);
    } else {
      zarn::engine::Log::Error("plot: \"{}\" has no camera trigger to keep its follow range", cameraTrigger.Name());
    }
  }
  // Only the main camera draws; the camera takes the pose of the scene's
  // "maincamera_position" trigger, its rotation frozen, with no target.
  void SetPlotCameraState() override {
    // Switched before the lookups below, so the main camera is the active one even when the
    // controller or the trigger turns out to be missing and the pose is left alone.
    Daemon::SetActiveCameras(ZarnRender::CameraType::Main);
    MainCameraController* controller = PlotController("the plot battle's camera set-up");
    if (!controller) return;
    zarn::engine::SceneObject* position = zarn::engine::SceneObject::Find(kPlotCameraPosition);
    // One null check serves both cases: no object of that name in the scene, or an object without
    // a trigger component.
    const auto* trigger = position ? position->GetComponent<ZarnAux::CameraTriggerBehaviour>() : nullptr;
    if (!trigger) {
      zarn::engine::Log::Error("plot: the scene has no camera trigger \"{}\"; the camera stays as it is",
                               kPlotCameraPosition);
      return;
    }
    // The null is the target: the plot camera has nobody to follow.
    trigger->ApplyTo(*controller, nullptr);
  }

private:
  static constexpr const char* kPlotCameraPosition = "maincamera_position";
};

}  // namespace

void ConnectStoryPlayer() {
  // A root of its own: the object pool on the start-up object clears that
  // object's children at every scene change.
  zarn::engine::SceneObject* holder = zarn::engine::SceneObject::Find(kStoryPlayerObject);
  // Looked up by name first, so a repeated call reuses the object that survived the scene changes
  // instead of making a second player.
  if (!holder) {
    holder = &zarn::engine::SceneObject::Create(kStoryPlayerObject);
    zarn::engine::SceneObject::DontDestroyOnLoad(*holder);
  }
  StoryCommandManager* player = holder->GetComponent<StoryCommandManager>();
  if (!player) player = holder->AddComponent<StoryCommandManager>();
  // Leaving here keeps the seams below unmarked, since no player took the services.
  if (!player) return;
  // A panel that is already set is kept; only an empty one gets the resident container.
  if (!player->Panel) player->Panel = Daemon::UIDoNotDestroyedContainer.Get();
  // Each call installs a fresh services object, whose record of the last voice starts empty.
  player->SetServices(std::make_shared<ClientStoryServices>());
  SeamRegistry::Connect(Seam::StoryAudio);
  SeamRegistry::Connect(Seam::StoryRender);
  SeamRegistry::Connect(Seam::BattleStory);
}

void ConnectPlotManager(zarn::engine::SceneObject& daemon) {
  // The component is added only once, while the services below are replaced on every call. They
  // are set on the class, not on the component, so they do not depend on which object carries the
  // manager.
  if (!daemon.GetComponent<ZarnGamePlay::PlotManager>()) daemon.AddComponent<ZarnGamePlay::PlotManager>();
  ZarnGamePlay::PlotManager::SetServices(std::make_shared<ClientPlotServices>());
  SeamRegistry::Connect(Seam::PlotCamera);
}

void PlayBattleStory(int storyId, std::function<void()> done) {
  // Passing done on hands the duty to call it to the player. The other branch calls it directly,
  // because a battle flow waiting for the story would otherwise never continue.
  if (StoryCommandManager* player = StoryCommandManager::Instance()) {
    player->StoryBegin(storyId, std::move(done));
  } else if (done) {
    done();
  }
}

void PrepareBattleStory(int storyId) {
  if (StoryCommandManager* player = StoryCommandManager::Instance()) player->StoryPrepare(storyId);
}

void StopBattleStories() {
  StoryCommandManager* player = StoryCommandManager::Instance();
  if (!player) return;
  // The running story is finished first and the stories destroyed after, so the finish still finds
  // what it has to close.
  player->StoryHideAndFinish();
  player->DestoryStory();
}

}  // namespace ZarnDaemon
