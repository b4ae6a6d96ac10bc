#pragma once
// What the end of a client battle and the return to an open battle room need
// of their neighbours: game-server requests with a body, the panel manager
// (script panels by name, tip panels, the confirm dialog, the shown-panel
// stack), the scene blur, the audio, the camera, the story player and the
// scripts' checks. The start-up library installs what exists
// (BattleFlowServices::End); every default that has nothing to call logs once,
// at its first use, that it is not connected, and answers so the battle can
// still end: a story is skipped, a panel is not shown.
//
// Main thread only.
#include "net/gateway/GatewayDialogs.h"
#include "platform/io/JsonFwd.h"

#include <functional>
#include <string>
#include <vector>

namespace zarn::engine {
class SceneObject;
class Transform;
struct Vector3;
}  // namespace zarn::engine

namespace ZarnGamePlay {

class BattleEndServices {
public:
  using Reply = std::function<void(bool ok, const zarn::io::Json& data)>;

  virtual ~BattleEndServices() = default;

  // Queues a request on the game-server session (the connection adds
  // "transId" and shows its own error tips). `timedOut` runs when the session
  // gives up waiting for the reply; the request is then out of the queue.
  virtual void Request(const std::string& route, const zarn::io::Json& body, Reply reply, std::function<void()> timedOut);
  // A request whose reply nobody reads.
  void Request(const std::string& route);

  // --- the panel manager
  // A script panel by name with its parameters by position.
  virtual void ShowUIPanel(const std::string& name, bool canBeDestroyed, const std::vector<zarn::io::Json>& parameters);
  virtual void ShowTipPanel(const std::string& name, const std::vector<zarn::io::Json>& parameters);
  // The confirm dialog ("ConfirmCancelPanel").
  virtual void ShowConfirmDialog(ConfirmDialog dialog);
  virtual void CloseAllTipPanels();
  // Closes the top panel and shows the one below.
  virtual void BackUIPanel();
  // The name of the top of the shown-panel stack ("" when empty).
  [[nodiscard]] virtual std::string TopPanelName();
  // Closes a panel by name, without clearing the stack or waiting for the next panel.
  virtual void CloseUIPanelByName(const std::string& name);

  // --- scene, audio, camera, story and scripts
  virtual void BlurMainCamera(bool on);
  virtual void StopBgMusic();
  virtual void StopSoundEffect();
  virtual void ResetCameraState();
  // The battle camera takes the view of the camera trigger on `trigger`, its
  // follow object on `target` and its rotation frozen.
  virtual void EnterCameraTrigger(zarn::engine::SceneObject& trigger, zarn::engine::Transform& target);
  // The battle camera follows `target` at once (a null target keeps the one
  // it has), keeping the offset from where it looks now to `targetPosition`.
  virtual void FollowSingleTarget(zarn::engine::Transform* target, const zarn::engine::Vector3& targetPosition);
  // Plays a story and runs done after it (the default runs done at once).
  virtual void PlayStory(int storyId, std::function<void()> done);
  // The scripts let the guide battle report its end.
  [[nodiscard]] virtual bool CheckEndBattleGuide();
  // The scripts run a guide that no dialog may interrupt.
  [[nodiscard]] virtual bool IsInConstraintGuide();
  // The localised text of a key.
  [[nodiscard]] virtual std::string LocalText(const std::string& key);
};

}  // namespace ZarnGamePlay
