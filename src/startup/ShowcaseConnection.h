#pragma once
// The hero showcase screens in the running client: the render facade and the
// audio component of the start-up registry, the signed-in player's UID, and
// the world maps' level grids for the level map's panel.
#include "ui/showcase/ShowcaseServices.h"

namespace ZarnDaemon {

class ClientShowcaseServices final : public ZarnGameUI::ShowcaseServices {
public:
  [[nodiscard]] ZarnRender::PellumarRenderMasterControlAgent* RenderFacade() override;
  void PauseBgMusic() override;
  void PlaySound(int audioId, float volume) override;
  [[nodiscard]] int PlayerUid() override;
  bool InitLevelGrid(zarn::engine::SceneObject& grid, zarn::engine::SceneObject* mainScene) override;
};

void ConnectShowcase();
void DisconnectShowcase();

}  // namespace ZarnDaemon
