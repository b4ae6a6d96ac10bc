#pragma once
// The end of a battle and the return to an open room in the running client:
// requests go through the game-server session, music and sound stop through
// the audio of the start-up object, and the result panels, tip panels, the
// confirm dialog and the panel stack are the panel manager's, the scene blur
// the render facade's. The battle camera takes the trigger views, the follow
// and the reset; stories play on the story player.
#include "battle/flow/BattleEndServices.h"

namespace ZarnDaemon {

class ClientBattleEndServices final : public ZarnGamePlay::BattleEndServices {
public:
  void ShowUIPanel(const std::string& name, bool canBeDestroyed, const std::vector<zarn::io::Json>& parameters) override;
  void ShowTipPanel(const std::string& name, const std::vector<zarn::io::Json>& parameters) override;
  void ShowConfirmDialog(ZarnGamePlay::ConfirmDialog dialog) override;
  void CloseAllTipPanels() override;
  void BackUIPanel() override;
  [[nodiscard]] std::string TopPanelName() override;
  void CloseUIPanelByName(const std::string& name) override;
  void StopBgMusic() override;
  void StopSoundEffect() override;
  void ResetCameraState() override;
  void EnterCameraTrigger(zarn::engine::SceneObject& trigger, zarn::engine::Transform& target) override;
  void FollowSingleTarget(zarn::engine::Transform* target, const zarn::engine::Vector3& targetPosition) override;
  void PlayStory(int storyId, std::function<void()> done) override;
  void BlurMainCamera(bool on) override;
};

}  // namespace ZarnDaemon
