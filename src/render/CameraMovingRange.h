#pragma once
// An area with a trigger volume that pins a follow target to the last place
// where something stood inside it: while a volume enters or stays, the target's
// position is remembered; once the last one has left, the target is put back
// there and held until something enters again. A range-follow camera trigger
// switches the component off when it takes over.
//
// Scene field: "Target" (object path).
#include "platform/engine/Component.h"
#include "platform/engine/ContactVolume.h"
#include "platform/engine/Vector3.h"

#include <vector>

class CameraMovingRange : public zarn::engine::Component, public zarn::engine::ContactReceiver {
public:
  zarn::engine::Handle<zarn::engine::SceneObject> Target;
  zarn::engine::Vector3 Position;

  [[nodiscard]] bool IsHolding() const noexcept { return _flag; }

  void Deserialize(const zarn::io::Json& fields) override;
  void OnContactEntered(zarn::engine::ContactVolume& other) override;
  void OnContactStaying(zarn::engine::ContactVolume& other) override;

protected:
  void OnCreated() override;
  void OnDeactivated() override;
  void OnPhysicsStep() override;
  void OnFrame() override;

private:
  void Touched(zarn::engine::ContactVolume& other);

  bool _flag = false;
  // The contacts, which the engine reports only while they last: a volume
  // not reported at a step has left.
  std::vector<zarn::engine::Handle<zarn::engine::ContactVolume>> inside_, reported_;
  std::string targetPath_;
};
