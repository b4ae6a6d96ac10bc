/*
 * Answers the showcase screens' requests from the Daemon handles, looked up anew on each call, so
 * a component replaced later is still found. Without an audio component the sound calls do
 * nothing, and without a player the UID is 0. ConnectShowcase installs the object;
 * DisconnectShowcase installs null in its place.
 */
#include "startup/ShowcaseConnection.h"

#include "net/data/Player.h"
#include "render/PellumarRenderMasterControlAgent.h"
#include "shell/Audio.h"
#include "shell/SeamRegistry.h"
#include "startup/Daemon.h"
#include "world/maps/ChapterMaps.h"

#include "platform/engine/SceneObject.h"

#include <memory>

namespace ZarnDaemon {

ZarnRender::PellumarRenderMasterControlAgent* ClientShowcaseServices::RenderFacade() {
  return Daemon::RenderMasterControlAgent.Get();
}

void ClientShowcaseServices::PauseBgMusic() {
  if (ZarnGamePlay::Audio* audio = Daemon::Audio.Get()) audio->PauseBgMusic();
}

void ClientShowcaseServices::PlaySound(int audioId, float volume) {
  if (ZarnGamePlay::Audio* audio = Daemon::Audio.Get()) audio->PlayAudioById(audioId, false, volume, false);
}

int ClientShowcaseServices::PlayerUid() {
  const ZarnGamePlay::Player* player = Daemon::Player.Get();
  return player ? player->UID : 0;
}

bool ClientShowcaseServices::InitLevelGrid(zarn::engine::SceneObject& grid, zarn::engine::SceneObject* mainScene) {
  auto* levels = grid.GetComponent<ZarnAux::GameLevelsBehaviour>();
  if (!levels) return false;
  // Set before Init so that the grid already has its root when it initialises; a grid without the
  // behaviour returns false untouched.
  levels->MainSceneRoot = mainScene;
  levels->Init();
  return true;
}

void ConnectShowcase() {
  ZarnGameUI::ShowcaseServices::Install(std::make_shared<ClientShowcaseServices>());
  SeamRegistry::Connect(Seam::ShowcaseServices);
}

void DisconnectShowcase() { ZarnGameUI::ShowcaseServices::Install(nullptr); }

}  // namespace ZarnDaemon
