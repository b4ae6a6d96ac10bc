#include "startup/StoryConnection.h"

#include "render/PellumarRenderMasterControlAgent.h"
#include "shell/AssetLoader.h"
#include "shell/Audio.h"
#include "shell/SeamRegistry.h"
#include "startup/Daemon.h"
#include "world/PlotManager.h"
#include "startup/RenderConnections.h"
#include "world/StoryCommandManager.h"
#include "world/StoryServices.h"

#include "platform/engine/Asset.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

#include <exception>
#include <memory>

namespace ZarnDaemon {

namespace {

using AssetBundleManagement::AssetLoader;
using ZarnGamePlay::StoryCommandManager;

constexpr const char* kStoryPlayerObject = "StoryCommandManager";

// Loads a voice clip and hands it to play; a clip that cannot be loaded is
// logged by the loader and plays nothing.
void WithClip(const std::string& path, std::function<void(const ZarnGamePlay::Audio::Clip&)> play) {
  try {
    AssetLoader::Instance().LoadAssetAsync(path, [play = std::move(play)](const AssetLoader::AssetPtr& asset) {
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
      if (ZarnGamePlay::Audio* audio = Daemon::Audio.Get()) audio->PlayGuideAudio(loaded);
    });
  }
  void PlayStoryVoice(const std::string& clip) override {
    if (zarn::engine::AudioSource* last = last_->Get()) last->Stop();
    WithClip(clip, [last = last_](const ZarnGamePlay::Audio::Clip& loaded) {
      ZarnGamePlay::Audio* audio = Daemon::Audio.Get();
      if (!audio) return;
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

}  // namespace

void ConnectStoryPlayer() {
  // A root of its own: the object pool on the start-up object clears that
  // object's children at every scene change.
  zarn::engine::SceneObject* holder = zarn::engine::SceneObject::Find(kStoryPlayerObject);
  if (!holder) {
    holder = &zarn::engine::SceneObject::Create(kStoryPlayerObject);
    zarn::engine::SceneObject::DontDestroyOnLoad(*holder);
  }
  StoryCommandManager* player = holder->GetComponent<StoryCommandManager>();
  if (!player) player = holder->AddComponent<StoryCommandManager>();
  if (!player) return;
  if (!player->Panel) player->Panel = Daemon::UIDoNotDestroyedContainer.Get();
  player->SetServices(std::make_shared<ClientStoryServices>());
  SeamRegistry::Connect(Seam::StoryAudio);
  SeamRegistry::Connect(Seam::StoryRender);
  SeamRegistry::Connect(Seam::BattleStory);
}

void ConnectPlotManager(zarn::engine::SceneObject& daemon) {
  if (!daemon.GetComponent<ZarnGamePlay::PlotManager>()) daemon.AddComponent<ZarnGamePlay::PlotManager>();
}

void PlayBattleStory(int storyId, std::function<void()> done) {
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
  player->StoryHideAndFinish();
  player->DestoryStory();
}

}  // namespace ZarnDaemon
