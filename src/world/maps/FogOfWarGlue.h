#pragma once
// The glue between the big secret area and the fog-of-war package: the
// controller the scripts call, the starter that instantiates the package's
// system and the revealing hero, and the keeper that takes the system across
// scene loads.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector3.h"

namespace zarn::fog {
class FogOfWarManager;
}

namespace Pellumar_FogOfWar {

class FogOfWarController {
public:
  static constexpr const char* kManagerObjectName = "FogOfWarManager";
  static inline zarn::engine::Handle<zarn::fog::FogOfWarManager> fowm;

  // Keeps the manager component of the object "FogOfWarManager"; without
  // one, logs and leaves fowm as it was.
  static void InitSelf();
  // Has the manager make its visibility maps; without a manager only logs.
  static void InitFogOfWarMap();
  static void SetMapOriginalWorldPosition(const zarn::engine::Vector3& position);
  static void SetMapCurrentWorldPosition(const zarn::engine::Vector3& position);
};

}  // namespace Pellumar_FogOfWar

namespace ZarnAux {

class FowsStarter : public zarn::engine::Component {
public:
  static constexpr const char* kSystemTemplate = "ZarnTemplates/UI/Windows/BigSecretArea/FogOfWarSystem";
  static constexpr const char* kRevealerTemplate = "ZarnTemplates/UI/Windows/BigSecretArea/SecretMissionHero";

  zarn::engine::Handle<zarn::engine::SceneObject> panelObj;
  zarn::engine::Handle<zarn::engine::SceneObject> fowsObj;
  zarn::engine::Handle<zarn::engine::SceneObject> fowsRevealerObj;

protected:
  // Makes "FogOfWarSystem" and then "Revealer" at the world origin; a
  // resource that is not a template is logged and ends the start, keeping
  // what was made.
  void OnFirstFrame() override;
};

class FogOfWarDontDestroy : public zarn::engine::Component {
protected:
  void OnFirstFrame() override;
};

}  // namespace ZarnAux
