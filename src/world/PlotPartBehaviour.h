#pragma once
// A plot part: a child object of its plot, holding a list of plot events.
// Starting it (StartPlot) starts every event as its own routine in the same
// frame; each waits its EventTime from that moment, acts, and counts itself
// complete at the moment its type says. Each frame the part runs its click
// trigger, the touch that closes an open dialog, its end check (all events
// counted and no bubble open: it activates NextPlot, resumes the battle when
// the root says the plot's battle is over, disables itself and tells its
// plot) and the camera shake.
//
// Every start is a run of its own (an ended part is enabled again): completions
// that arrive from the routines and callbacks of an earlier run are not counted. A "plot_move_released"
// post counts for a part only while one of its PlayerMove events waits for
// it (PlotManager posts one when the player lifts a drag in a client battle).
// An EnemyMove event walks the battle's enemies to its places and counts
// complete when each place has been reached. An event whose actor, object or template is missing is logged and
// counted complete, so that its part still ends.
//
// Fields: "PlotEventList" (event records, PlotEvent.h), "TriggerType",
// "TriggerObject", "ClickTrigger", "NextPlot" (paths), "PartName",
// "PartDescription".
#include "world/PlotEvent.h"

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Vector3.h"

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ZarnNotification {
class ZarnEventArgs;
}
namespace zarn::engine {
class Camera;
class SceneObject;
class Transform;
}  // namespace zarn::engine

namespace ZarnGamePlay {

class PlotBehaviour;
class PlotManagerBehaviour;

class PlotPartBehaviour : public zarn::engine::Component {
public:
  using ObjectRef = zarn::engine::Handle<zarn::engine::SceneObject>;
  // Seconds between two checks of a "wait until".
  static constexpr double kPollSeconds = 0.1;
  static constexpr float kMoveSpeed = 5.5f;
  static constexpr const char* kExpressionTemplate = "ZarnTemplates/UI/Windows/ImageDialog.template";
  static constexpr const char* kCheckRingTemplate = "ZarnTemplates/Auxiliary/guangquan.template";

  std::string PartName;
  std::string PartDescription;
  std::vector<PlotEvent> PlotEventList;
  PlotTriggerTypes TriggerType = PlotTriggerTypes::None;
  ObjectRef TriggerObject;
  ObjectRef ClickTrigger;
  ObjectRef NextPlot;

  void StartPlot();
  void ExecutePlotEvent(PlotEvent& pe);
  // The part's plot battle was won: counts the start-battle event.
  void OnStartBattle();
  void OnPlotMoveRelease(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void OnPatrollingEnd() { AddCompletion(run_); }
  // One enemy of the current enemy-move event arrived.
  void OnEnemyMoveRelease();
  void EnablePlot() { SetEnabled(true); }
  // The move trigger of the part was entered by `other`.
  void OnMoveTriggerEntered(zarn::engine::SceneObject& other);

  [[nodiscard]] int CurrentEventIndex() const noexcept { return _currentEventIndex; }
  [[nodiscard]] bool Started() const noexcept { return _isEditor; }
  [[nodiscard]] bool IsClickCloseDialogWindow() const noexcept { return _isClickCloseDialogWindow; }
  [[nodiscard]] zarn::engine::SceneObject* CurrentDialogWindow() const { return _currentDialogWindow.Get(); }
  [[nodiscard]] zarn::engine::SceneObject* CurrentNarration() const { return _currentNarration.Get(); }
  [[nodiscard]] zarn::engine::SceneObject* CurrentAirDialog() const { return _currentAirDialog.Get(); }
  [[nodiscard]] PlotBehaviour* Plot() const { return _plot.Get(); }
  [[nodiscard]] PlotManagerBehaviour* Root() const { return _plotManager.Get(); }

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;
  void OnFirstFrame() override;
  void OnFrame() override;

private:
  // The routines of the event types (PlotPartEvents.cpp); run is the start
  // they belong to.
  zarn::engine::Routine RunEvent(std::size_t index, std::uint64_t run);
  zarn::engine::Routine Dialogue(PlotEvent& pe, std::uint64_t run);
  zarn::engine::Routine Narration(PlotEvent& pe, std::uint64_t run);
  zarn::engine::Routine AirWindow(PlotEvent& pe, std::uint64_t run);
  zarn::engine::Routine Rotation(PlotEvent& pe, std::uint64_t run);
  zarn::engine::Routine ShowDialogFace(ObjectRef face, float delay);
  zarn::engine::Routine DestroyAfter(std::vector<ObjectRef> objects, float delay);
  // Enemy i of the battle's living enemies walks to place i of the enemy-move
  // event; each arrival is reported to OnEnemyMoveRelease.
  void SendEnemies(const PlotEvent& pe, std::uint64_t run);
  zarn::engine::SceneObject* CreateDialogWindow(PlotEvent& pe, std::size_t i);
  zarn::engine::SceneObject* BuildAirDialog(PlotEvent& pe, std::size_t i);
  // The actor an event names: a plot avatar in a plot battle, an NPC of the
  // root for tag Npc, else the authored object.
  zarn::engine::SceneObject* ActorOf(const PlotEvent& pe, int actorId, const ObjectRef& authored) const;

  // Adds one completion when run is the current one.
  void AddCompletion(std::uint64_t run);
  // Logs what is missing and counts the event complete.
  void SkipEvent(const PlotEvent& pe, std::uint64_t run, const std::string& what);
  void ClickTriggerStep();
  void ClickCloseDialogWindow();
  void EndCheck();
  void CameraShake(PlotEvent& pe);
  void OnCameraEnd(std::uint64_t run);

  zarn::engine::Handle<zarn::engine::Camera> gameCamera;
  zarn::engine::Handle<zarn::engine::Camera> uiCamera;
  ObjectRef _uiRoot;
  PlotEvent* _currentPE = nullptr;
  int _currentEventIndex = 0;
  bool _isTrigger = false;
  bool _isEditor = false;
  ObjectRef _currentDialogWindow, _currentFace, _currentNarration, _currentAirDialog;
  double _shakeTime = 0.0, _startShakeTime = 0.0;
  zarn::engine::Vector3 _currentShakeCameraPosition;
  bool _isShake = false;
  std::uint64_t shakeRun_ = 0;
  int _enemyCount = 0;
  zarn::engine::Handle<PlotManagerBehaviour> _plotManager;
  zarn::engine::Handle<PlotBehaviour> _plot;
  bool _isClickCloseDialogWindow = false;
  int _dialogCount = 0;
  int _lenCount = 0;
  // The current start, and the PlayerMove events of it that wait for a release.
  std::uint64_t run_ = 0;
  int awaitingMoveRelease_ = 0;
  std::shared_ptr<const zarn::io::Json> fields_;
  std::string triggerObjectPath_, clickTriggerPath_, nextPlotPath_;
};

}  // namespace ZarnGamePlay
