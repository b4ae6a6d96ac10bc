#pragma once
// Trigger zones of a battle scene. The air wall stops the player's team while
// it circles a boss in battle mode B: the first hero (or a unit summoned by
// one, tagged "Player" too) to enter it stops the circling and records the
// direction the team was turning; turning on in that same direction is
// stopped again at the wall, turning the other way passes. The memory is the
// coordinator's AirWallBlockFlag. The checkpoint trigger hides itself when
// created and does nothing on entry.
//
// Both sit on an object with a contact volume; entries arrive as contacts.
#include "battle/flow/BattleEnums.h"
#include "platform/engine/Component.h"
#include "platform/engine/ContactVolume.h"

#include <cstdint>

namespace ZarnGamePlay {

class AirWall : public zarn::engine::Component, public zarn::engine::ContactReceiver {
public:
  // The turning direction the sign of the coordinator's AroundAngle gives.
  [[nodiscard]] static AroundDirection GetCurrentAroundDirection(float aroundAngle) noexcept;
  // The wall blocks when no direction is recorded or the team turns the recorded way.
  [[nodiscard]] static bool CanNotThroughTheWall(AroundDirection recorded, AroundDirection turning) noexcept;

  void OnZoneEntered(zarn::engine::ContactVolume& collider);
  void OnContactEntered(zarn::engine::ContactVolume& other) override { OnZoneEntered(other); }

private:
  static void StopActorsMove();
};

class CheckPointTrigger : public zarn::engine::Component, public zarn::engine::ContactReceiver {
public:
  std::int32_t CheckPointNumber = 0;

  void Deserialize(const zarn::io::Json& fields) override;
  void OnZoneEntered(zarn::engine::ContactVolume&) {}
  void OnContactEntered(zarn::engine::ContactVolume& other) override { OnZoneEntered(other); }

protected:
  void OnCreated() override;
};

}  // namespace ZarnGamePlay
