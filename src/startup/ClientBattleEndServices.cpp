/*
 * Forwards what the battle's end asks for to the parts of the client that do it: UIManager for
 * panels, Daemon's audio and render agent for sound and blur, and free functions of this namespace
 * for camera and stories. The class keeps no state, and audio or blur requests do nothing while
 * their component is absent.
 */
#include "startup/ClientBattleEndServices.h"

#include "platform/io/Json.h"
#include "render/PellumarRenderMasterControlAgent.h"
#include "shell/Audio.h"
#include "startup/CameraConnections.h"
#include "startup/ClientGatewayDialogs.h"
#include "startup/Daemon.h"
#include "startup/StoryConnection.h"
#include "ui/UIManager.h"

namespace ZarnDaemon {

using ZarnGameUI::UIManager;

void ClientBattleEndServices::ShowUIPanel(const std::string& name, bool canBeDestroyed,
                                          const std::vector<zarn::io::Json>& parameters) {
  UIManager::ShowUIPanel(name, canBeDestroyed, ZarnGameUI::ToPanelParams(parameters));
}

void ClientBattleEndServices::ShowTipPanel(const std::string& name, const std::vector<zarn::io::Json>& parameters) {
  UIManager::ShowTipPanel(name, ZarnGameUI::ToPanelParams(parameters));
}

void ClientBattleEndServices::ShowConfirmDialog(ZarnGamePlay::ConfirmDialog dialog) {
  // The dialog is taken by value and moved on, so its callbacks end up in the panel's parameters.
  // ConfirmParams also serves the gateway dialogs, which keeps the parameter order the same for
  // both.
  UIManager::ShowConfirCancelPanel(ConfirmParams(std::move(dialog)));
}

void ClientBattleEndServices::CloseAllTipPanels() { UIManager::CloseAllTipPanels(); }

void ClientBattleEndServices::BackUIPanel() { UIManager::BackUIPanel(); }

std::string ClientBattleEndServices::TopPanelName() {
  // Peek is reached only with at least one panel on the stack; an empty stack answers with an
  // empty name.
  return UIManager::ShowingPanelStack.Count() > 0 ? UIManager::ShowingPanelStack.Peek() : std::string();
}

void ClientBattleEndServices::CloseUIPanelByName(const std::string& name) { UIManager::CloseUIPanelByName(name, false, false); }

void ClientBattleEndServices::StopBgMusic() {
  if (ZarnGamePlay::Audio* audio = Daemon::Audio.Get()) audio->StopBgMusic();
}

void ClientBattleEndServices::StopSoundEffect() {
  if (ZarnGamePlay::Audio* audio = Daemon::Audio.Get()) audio->StopSoundEffect();
}

// The namespace qualifier is needed: inside the class the plain name finds this method first, and
// the call would recurse without end. The two camera methods below are qualified for the same
// reason.
void ClientBattleEndServices::ResetCameraState() { ZarnDaemon::ResetCameraState(); }

void ClientBattleEndServices::EnterCameraTrigger(zarn::engine::SceneObject& trigger, zarn::engine::Transform& target) {
  ZarnDaemon::EnterCameraTrigger(trigger, target);
}

void ClientBattleEndServices::FollowSingleTarget(zarn::engine::Transform* target,
                                                 const zarn::engine::Vector3& targetPosition) {
  ZarnDaemon::FollowSingleTarget(target, targetPosition);
}

void ClientBattleEndServices::PlayStory(int storyId, std::function<void()> done) { PlayBattleStory(storyId, std::move(done)); }

void ClientBattleEndServices::BlurMainCamera(bool on) {
  if (auto* facade = Daemon::RenderMasterControlAgent.Get()) facade->BlurMainCamera(on);
}

}  // namespace ZarnDaemon
