#pragma once
// An item icon that flies from a point of the battle scene to the battle
// panel: to the boss's CKL bar (a straight tween at 2.5 UI world units a
// second), or, as three balls on curved paths, to the next energy ball of
// the boss-buff bubble. A boss-buff flight the panel cannot take now becomes
// an immediate energy gain; the panel counts a ball only when it lands. A
// flight of length 0 arrives at once.
//
// Parts: the children "Ball1", "Ball2", "Ball3". Ball k goes, at u = time /
// total time, to start + (end - start) scaled by (Xk(u), Yk(u)) on x and y,
// Xk and Yk its two curves (straight lines unless the template says
// otherwise).
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector3.h"
#include "platform/ui/AnimationCurve.h"
#include "records/vocabulary/ScreenPosType.h"

#include <array>

namespace ZarnGameUI {

class ItemFlyToUIController : public zarn::engine::Component {
public:
  static constexpr float _speed = 2.5f;
  // How long a landed flight's object stays before it goes back to the pool,
  // and how long after its tween a CKL flight's icon does.
  static constexpr float kBallsLinger = 0.35f;
  static constexpr float kCklLinger = 0.05f;

  std::array<zarn::ui::AnimationCurve, 3> animationCurveX{zarn::ui::AnimationCurve::Linear(), zarn::ui::AnimationCurve::Linear(),
                                                          zarn::ui::AnimationCurve::Linear()};
  std::array<zarn::ui::AnimationCurve, 3> animationCurveY{zarn::ui::AnimationCurve::Linear(), zarn::ui::AnimationCurve::Linear(),
                                                          zarn::ui::AnimationCurve::Linear()};
  int EnergyBallIndex = 0;
  ScreenPosType screenPosType = ScreenPosType::None;

  // Starts the flight of the FlyToUIItem `typeId` from a battle-scene point.
  static void FlyToUIByTypeID(int typeId, const zarn::engine::Vector3& scenePoint);
  [[nodiscard]] static zarn::engine::Vector3 GetTargetScreenPosByType(ScreenPosType type);

  void Move(const zarn::engine::Vector3& start, const zarn::engine::Vector3& end);
  void StopMove();
  void MoveEnd();

  [[nodiscard]] bool IsMoving() const noexcept { return _isMoveBegain; }
  [[nodiscard]] float TotalTime() const noexcept { return _totalTime; }

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;
  void OnFrame() override;

private:
  void Finish(bool landed);

  std::array<zarn::engine::Handle<zarn::engine::SceneObject>, 3> _balls;
  float _time = 0;
  float _totalTime = 0;
  zarn::engine::Vector3 _curPos, _startPosition, _endPosition;
  bool _isMoveBegain = false;
};

}  // namespace ZarnGameUI
