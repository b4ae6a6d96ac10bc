#pragma once
// Touch input of the battle screen, on the persistent start-up object beside
// the client battle manager. A horizontal drag of more than 10 pixels turns
// the player's team around its target (in a mode-B checkpoint battle, or a
// started server-run team instance); the turn speed goes to the coordinator
// only when it changes, and after the drag the team may slide on at its
// initial speed. While the player chooses a skill target, a tap of a second
// finger chooses the actor under it (once a caller has added that handler).
#include "platform/device/GestureRecognizer.h"
#include "platform/engine/Component.h"
#include "platform/engine/Vector2.h"

#include <any>
#include <memory>

namespace ZarnNotification {
class ZarnEventArgs;
}

namespace ZarnGamePlay {
class BattleManager;
}

namespace ZarnDaemon {

class InputManager : public zarn::engine::Component {
public:
  static constexpr float kDragThreshold = 10.0f;  // pixels
  static constexpr float kStillSpeed = 0.000001f;
  static inline zarn::engine::Handle<InputManager> Instance;

  float TeamMoveSpeed = 0;

  void AddFingerDownDelegate();
  void RemoveFingerDownDelegate();
  [[nodiscard]] bool CanMoveTeamInBattle() const;
  [[nodiscard]] bool IsSlideMove() const noexcept { return !_dragIsBegan && _isSlideMove; }
  [[nodiscard]] bool DragIsBegan() const noexcept { return _dragIsBegan; }
  [[nodiscard]] int DirectionFlag() const noexcept { return _directionFlag; }

  void HandleOnDragBegin(int fingerIndex, zarn::engine::Vector2 fingerPos, zarn::engine::Vector2 startPos);
  void HandleOnDragMove(int fingerIndex, zarn::engine::Vector2 fingerPos, zarn::engine::Vector2 delta);
  void HandleOnDragEnd(int fingerIndex, zarn::engine::Vector2 fingerPos);
  void HandleOnFingerDown(int fingerIndex, zarn::engine::Vector2 fingerPos);
  void OnRefreshTeamMoveSpeed(const std::any* sender, ZarnNotification::ZarnEventArgs* e);

protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;
  void OnFrame() override;

private:
  [[nodiscard]] ZarnGamePlay::BattleManager* Coordinator() const;
  [[nodiscard]] bool NeedCheckFingerDown() const;
  void HandOver();

  std::unique_ptr<zarn::device::GestureRecognizer> _gestures;
  zarn::device::GestureRecognizer::Subscription _dragBegin, _dragMove, _dragEnd, _fingerDown;
  bool _listening = false;
  bool _dragIsBegan = false;
  bool _isSlideMove = false;
  zarn::engine::Vector2 _dragBeginPosition;
  float _oldMoveSpeed = 0;
  int _directionFlag = 0;
};

}  // namespace ZarnDaemon
