#pragma once
// What plots use of the rest of the client: the battle's type and flow
// state, the enemies and their plot conditions, the plot avatars and what
// events make actors do, synchronous template loads, the dialogue panels and
// the battle camera. The defaults reach the battle, the records, the asset
// loader and the panel manager directly; the battle camera is a seam that the
// client fills (the default logs once and ends every camera move at once, so
// that a plot never waits on a camera that is not there). Tests hand the
// plots a fake.
#include "battle/flow/BattleEnums.h"
#include "records/maps/MapEnemyRecords.h"
#include "world/PlotEvent.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zarn::engine {
class SceneObject;
}

namespace ZarnGamePlay {

class Actor;

struct PlotHealth {
  float hp = 0.0f;
  float maxHp = 0.0f;
};

struct PlotCondition {
  int type = 0;  // 1: a ratio of the maximum HP
  float value = 0.0f;
};

class PlotServices {
public:
  virtual ~PlotServices() = default;

  // --- the battle
  [[nodiscard]] virtual BattleTypes CurrentBattleType();
  [[nodiscard]] virtual BattleStates CurrentState();
  virtual void SetBattleState(BattleStates state);
  virtual void CheckBattleState();
  virtual void CheckPointBattleStart();
  [[nodiscard]] virtual std::vector<Actor*> EnemyTeam();
  // The plot conditions of the enemy's map monster row (null when none).
  [[nodiscard]] virtual std::shared_ptr<const PlotMap> PlotsOf(Actor& actor);
  [[nodiscard]] virtual PlotHealth Health(Actor& actor);
  [[nodiscard]] virtual std::optional<PlotCondition> Condition(int conditionId);

  // --- actors
  // A plot avatar of the hero config id, registered under the actor id, or
  // null when its template or config is missing.
  [[nodiscard]] virtual zarn::engine::SceneObject* SpawnAvatar(int itemId, int actorId);
  // Walks the actor along the way points; done when it reaches the last.
  // False (nothing happens) when the object cannot walk.
  virtual bool WalkPath(zarn::engine::SceneObject& walker, const std::vector<zarn::engine::SceneObject*>& wayPoints,
                        float speed, std::function<void()> done);
  // Sets the animator trigger; the length in seconds of the state layer 0 is
  // then in, or none when the object has no actor or animator.
  [[nodiscard]] virtual std::optional<float> TriggerAnimation(zarn::engine::SceneObject& actor, const std::string& trigger);
  // The actor's skill of that id becomes its current one, and a copy of its
  // first action's template is bound to the actor, aimed at target when that
  // is an actor (may be null). Logged, and nothing played, when the hero has
  // no such skill or the action cannot be made.
  virtual void StartSkillEffect(zarn::engine::SceneObject& actor, int skillId, zarn::engine::SceneObject* target);
  virtual void KillActor(zarn::engine::SceneObject& actor);
  // The object of the actor's body-part locator (4 the head, 6 the feet): a
  // unit's part as the unit gives it (its own place for a part its avatar
  // does not author), else the first such locator under the object; or null.
  [[nodiscard]] virtual zarn::engine::SceneObject* Locator(zarn::engine::SceneObject& actor, int bodyPart);

  // --- assets and panels
  // A copy of the template at path (loaded synchronously), or null when missing.
  [[nodiscard]] virtual zarn::engine::SceneObject* Instantiate(const std::string& path);
  // Opens the panel of that PanelName number and returns its object, or null.
  [[nodiscard]] virtual zarn::engine::SceneObject* ShowPanel(int panelName);
  // Whether the panel's opening transition still plays (the black screen's).
  [[nodiscard]] virtual bool IsPanelPlaying(zarn::engine::SceneObject& panel);

  // --- the battle camera
  virtual void MoveCamera(const PlotCameraMove& move, std::function<void()> done);
  virtual void FollowCameraPath(float speedThreshold);
  virtual void KeepFollowRange(zarn::engine::SceneObject& cameraTrigger, bool keep);
  virtual void SetPlotCameraState();
};

}  // namespace ZarnGamePlay
