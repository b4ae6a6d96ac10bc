/*
 * Flies an icon from a point in the battle scene to a spot on the battle panel. FlyToUIByTypeID
 * looks up the item, converts the start point and takes a copy of the icon from the pool. On a
 * flight to the energy bubble the copy's own component does the work: Move sets it up, OnFrame
 * steers the balls, and Finish pools the copy and reports a landing. A flight to the CKL bar is
 * left to a position tween.
 */
#include "battle/hud/ItemFlyToUIController.h"

#include "battle/actors/ActorServices.h"
#include "battle/hud/BattlePanelParts.h"
#include "battle/hud/HudParts.h"
#include "battle/hud/HudServices.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UITweener.h"
#include "records/StaticConfigManager.h"
#include "records/presentation/PresentationRecords.h"

#include <exception>

namespace ZarnGameUI {

ZARN_COMPONENT(ItemFlyToUIController);

using zarn::engine::Quaternion;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;

void ItemFlyToUIController::OnCreated() {
  // Indices are zero-based but the names start at 1, so _balls[0] is "Ball1". A ball the template
  // lacks stays null and OnFrame skips it.
  for (std::size_t k = 0; k < _balls.size(); ++k) _balls[k] = FindPart(Object(), "Ball" + std::to_string(k + 1));
}

Vector3 ItemFlyToUIController::GetTargetScreenPosByType(ScreenPosType type) {
  const BattlePanelParts* panel = Hud::Services().Panel.get();
  if (!panel) return Vector3::Zero();
  if (type == ScreenPosType::Boss_CKL) return panel->CKLProgressBarPosition();
  if (type == ScreenPosType::Boss_BuffBubble) return panel->GetCurrentEnergyBallPosition();
  return Vector3::Zero();
}

void ItemFlyToUIController::FlyToUIByTypeID(int typeId, const Vector3& scenePoint) {
  // The type comes from a buff row (or a server report): one the tables lack flies nowhere.
  ZarnGamePlay::FlyToUIItem item;
  try {
    item = ZarnGamePlay::StaticConfigManager::GetInstance().GetFlyToUIItemByItemID(typeId);
  } catch (const std::exception& e) {
    zarn::engine::Log::Error("item flight {}: {}; nothing flies", typeId, e.what());
    return;
  }
  // Holding a shared_ptr keeps the panel alive to the end of this call even if the services are
  // replaced meanwhile.
  const std::shared_ptr<BattlePanelParts> panel = Hud::Services().Panel;
  if (!panel) {
    zarn::engine::Log::Warning("item flight {}: no battle panel to fly to", typeId);
    return;
  }
  const Vector3 start = Hud::Services().View->SceneToWidgetWorld(scenePoint);
  const ScreenPosType target = item->FlyTargetType;
  if (target == ScreenPosType::Boss_BuffBubble) {
    if (!panel->CanFlyToCollectEnergy()) {
      // The energy still counts when the panel takes no flight; only the animation is left out.
      panel->AddEnergy();
      return;
    }
    // The energy is added before the position is read, and both results are captured now, because
    // the copy may arrive after further energy has changed the current ball.
    const int index = panel->AddEnergy();
    const Vector3 end = GetTargetScreenPosByType(ScreenPosType::Boss_BuffBubble);
    Hud::Pool().Instantiate(item->Icon, start, Quaternion::Identity(), nullptr, true, [index, start, end](SceneObject* copy) {
      if (!copy) return;
      auto* flight = copy->GetComponent<ItemFlyToUIController>();
      if (!flight) {
        zarn::engine::Log::Error("flying icon {} without an ItemFlyToUIController", copy->Name());
        Hud::Pool().Store(copy, 0);
        return;
      }
      flight->EnergyBallIndex = index;
      flight->screenPosType = ScreenPosType::Boss_BuffBubble;
      flight->Move(start, end);
    });
  } else if (target == ScreenPosType::Boss_CKL) {
    Hud::Pool().Instantiate(item->Icon, start, Quaternion::Identity(), nullptr, true, [start](SceneObject* copy) {
      if (!copy) return;
      // Unlike the bubble's, this end point is read when the copy arrives, so it is where the bar
      // is at that moment.
      const Vector3 end = GetTargetScreenPosByType(ScreenPosType::Boss_CKL);
      const float duration = Vector3::Distance(start, end) / _speed;
      if (auto* tween = zarn::ui::TweenPosition::Begin(*copy, duration, end, true)) tween->ignoreTimeScale = false;
      // The tween has no landing step, so the return to the pool is scheduled here, after the
      // flight time plus a short linger.
      Hud::Pool().Store(copy, duration + kCklLinger);
    });
  }
}

// Resets the whole flight state, since a pooled copy may still carry that of an earlier flight.
// The time follows from the distance, so flights move at one average speed: twice as far takes
// twice as long.
void ItemFlyToUIController::Move(const Vector3& start, const Vector3& end) {
  _startPosition = start;
  _endPosition = end;
  _curPos = start;
  _time = 0;
  _totalTime = Vector3::Distance(start, end) / _speed;
  _isMoveBegain = true;
  // A flight of length 0 has nowhere to go: it lands at once (rather than
  // dividing by its zero length each frame).
  if (_totalTime <= 0) MoveEnd();
}

void ItemFlyToUIController::OnFrame() {
  if (!_isMoveBegain) return;
  _time += zarn::engine::Time::DeltaTime();
  if (screenPosType == ScreenPosType::Boss_BuffBubble) {
    const float u = _time / _totalTime;
    for (std::size_t k = 0; k < _balls.size(); ++k) {
      SceneObject* ball = _balls[k].Get();
      if (!ball) continue;
      // The curve gives the share of the way covered, separately for x and y, so each ball can
      // bend along its own path. From x = 2 to x = 10, a curve value of 0.25 puts the ball at 4.
      const float x = _startPosition.x + (_endPosition.x - _startPosition.x) * animationCurveX[k].Evaluate(u);
      const float y = _startPosition.y + (_endPosition.y - _startPosition.y) * animationCurveY[k].Evaluate(u);
      ball->GetTransform().SetPosition({x, y, 0});
    }
  }
  if (_time >= _totalTime) MoveEnd();
}

void ItemFlyToUIController::Finish(bool landed) {
  _totalTime = 0;
  // Stops OnFrame from moving the balls while the copy lingers before it is pooled.
  _isMoveBegain = false;
  Hud::Pool().Store(&Object(), kBallsLinger);
  // Only a landed bubble flight is reported to the panel; a stopped one is pooled without raising
  // the shown count.
  if (!landed || screenPosType != ScreenPosType::Boss_BuffBubble) return;
  if (BattlePanelParts* panel = Hud::Services().Panel.get()) panel->AddEnergyShownCount(EnergyBallIndex);
}

void ItemFlyToUIController::MoveEnd() { Finish(true); }
void ItemFlyToUIController::StopMove() { Finish(false); }

void ItemFlyToUIController::Deserialize(const zarn::io::Json& json) {
  const zarn::ui::Fields f(json, "ItemFlyToUIController");
  for (std::size_t k = 0; k < 3; ++k) {
    const std::string n = std::to_string(k + 1);
    f.Read(("animationCurveX" + n).c_str(), animationCurveX[k]);
    f.Read(("animationCurveY" + n).c_str(), animationCurveY[k]);
  }
}

}  // namespace ZarnGameUI
