#pragma once
// The main city's controller in the running client: the start-up registry's
// main scene, the server clock, the battle camera, the main camera and the
// render facade; the channel's floating menu; the stored theme of the local
// settings; the global settings; the player's first formation and heroes
// from the player data store; hero models through the asset loader and
// their bundles; the relax skills from the object pool and their skill
// performers.
#include "ui/city/MainCityServices.h"

namespace ZarnDaemon {

class ClientMainCityServices final : public ZarnGameUI::MainCityServices {
public:
  void SetMainSceneRoot(SceneObject* root) override;
  void ShowFloatingMenu() override;
  [[nodiscard]] std::optional<int> StoredSceneTheme() override;
  [[nodiscard]] int ServerHourOfDay() override;
  [[nodiscard]] float GlobalSettingValue(std::string_view name) override;
  [[nodiscard]] std::vector<int> FormationHeroIds() override;
  [[nodiscard]] std::optional<ZarnGameUI::MainCityHero> HeroOf(int cid) override;
  SceneObject* InstantiateModel(const std::string& path) override;
  void ReleaseModelBundle(const std::string& path) override;
  void ScaleModel(SceneObject& model, float scale) override;
  void RequestRelaxObject(int cid, std::function<void(SceneObject*)> arrived) override;
  void ReturnToPool(SceneObject& object) override;
  void PrepareRelax(SceneObject& relax, SceneObject& model) override;
  void PlayRelax(SceneObject& relax) override;
  void StopRelax(SceneObject& relax) override;
  void SetSceneContentRendering(bool on) override;
  void ResetCamera(const zarn::engine::Transform& pose, float fieldOfView) override;
  [[nodiscard]] bool IsPointerOverUI() override;
};

void ConnectMainCity();
void DisconnectMainCity();

}  // namespace ZarnDaemon
