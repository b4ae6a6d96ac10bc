#pragma once
// A scene's alternative render parameters, one group per graphics tier, on
// the object "SceneRenderingControllerContainer". Enabling activates one
// element of one group; nothing is deactivated here (the render facade
// deactivates the parameters connected before when the new ones connect).
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

#include <string>
#include <vector>

namespace ZarnRender {

// The same numbers as the quality tiers Tier0 to Tier2.
enum class SceneRenderingControllerTiers : int { Tier0 = 1, Tier1 = 2, Tier2 = 3 };

class SceneRenderingControllerConsole : public zarn::engine::Component {
public:
  using Group = std::vector<zarn::engine::Handle<zarn::engine::SceneObject>>;

  // For the scene's author.
  SceneRenderingControllerTiers tier = SceneRenderingControllerTiers::Tier0;
  int index = 0;
  // Objects that each carry one SceneRenderParams.
  Group sceneRenderingControllerSceneObjectGroupT0;
  Group sceneRenderingControllerSceneObjectGroupT1;
  Group sceneRenderingControllerSceneObjectGroupT2;

  void EnableSceneRenderingController(SceneRenderingControllerTiers t, int index);
  // A tier other than 1 to 3, an index outside the group or an element that
  // is not set activates nothing; the third argument changes nothing.
  void EnableSceneRenderingControllerPrivate(SceneRenderingControllerTiers t, int index, bool controlByEditorInspector);

  // "tier", "index", and each group as a list of paths from this object
  // (inactive objects included).
  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;

private:
  std::vector<std::string> groupPaths_[3];
};

}  // namespace ZarnRender
