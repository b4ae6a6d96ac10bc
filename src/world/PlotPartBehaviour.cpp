/*
 * Runs one part of a plot from its trigger to its end. A trigger calls StartPlot, which launches a
 * routine for each event of a known type; completions raise _currentEventIndex, and EndCheck
 * closes the part once that count equals the number of events. A run number travels with the
 * routines, so a restarted part can tell old completions from new ones. The end goes to the parent
 * plot, after the next part, if there is one, has been activated.
 */
#include "world/PlotPartBehaviour.h"

#include "world/PlotBehaviour.h"
#include "world/PlotManagerBehaviour.h"
#include "world/PlotManager.h"
#include "world/PlotServices.h"

#include "battle/flow/MarkerFields.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContactVolume.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/PhysicsWorld.h"
#include "platform/engine/Random.h"
#include "platform/engine/RandomStream.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/io/Json.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

namespace ZarnGamePlay {

ZARN_COMPONENT(PlotPartBehaviour);

using zarn::engine::Log;
using zarn::engine::SceneObject;
using ZarnNotification::EventHandler;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;

void PlotPartBehaviour::Deserialize(const zarn::io::Json& fields) {
  PartName = fields.value("PartName", PartName);
  PartDescription = fields.value("PartDescription", PartDescription);
  TriggerType = static_cast<PlotTriggerTypes>(fields.value("TriggerType", static_cast<int>(TriggerType)));
  triggerObjectPath_ = MarkerFields::Path(fields, "TriggerObject");
  clickTriggerPath_ = MarkerFields::Path(fields, "ClickTrigger");
  nextPlotPath_ = MarkerFields::Path(fields, "NextPlot");
  if (const auto events = fields.find("PlotEventList"); events != fields.end() && events->is_array()) {
    // The events hold object paths, so they are kept as a copy of the JSON until OnCreated can
    // resolve them, and released there.
    fields_ = std::make_shared<const zarn::io::Json>(*events);
  }
}

void PlotPartBehaviour::OnCreated() {
  // References are resolved once the whole scene exists.
  SceneObject& self = Object();
  if (!triggerObjectPath_.empty()) TriggerObject = MarkerFields::Resolve(self, triggerObjectPath_, "TriggerObject");
  if (!clickTriggerPath_.empty()) ClickTrigger = MarkerFields::Resolve(self, clickTriggerPath_, "ClickTrigger");
  if (!nextPlotPath_.empty()) NextPlot = MarkerFields::Resolve(self, nextPlotPath_, "NextPlot");
  if (fields_) {
    for (const zarn::io::Json& entry : *fields_) PlotEventList.push_back(ReadPlotEvent(entry, self));
    fields_.reset();
  }
}

void PlotPartBehaviour::OnActivated() {
  NotificationCenter::GetInstance().AddEventHandler(Events::PLOT_MOVE_RELEASED,
                                                    EventHandler::Bind<&PlotPartBehaviour::OnPlotMoveRelease>(this));
}

void PlotPartBehaviour::OnDeactivated() {
  NotificationCenter::GetInstance().RemoveEventHandler(Events::PLOT_MOVE_RELEASED,
                                                       EventHandler::Bind<&PlotPartBehaviour::OnPlotMoveRelease>(this));
}

namespace {

zarn::engine::Camera* CameraOf(const char* name) {
  SceneObject* object = SceneObject::Find(name);
  return object ? object->GetComponent<zarn::engine::Camera>() : nullptr;
}

}  // namespace

void PlotPartBehaviour::OnFirstFrame() {
  // The lookup relies on the hierarchy: the plot is the parent and the plot root the grandparent.
  // A missing level leaves its handle unset, and the methods here test the handles before use.
  if (SceneObject* parent = Object().Parent()) {
    _plot = zarn::engine::Handle<PlotBehaviour>(parent->GetComponent<PlotBehaviour>());
    if (SceneObject* root = parent->Parent()) {
      _plotManager = zarn::engine::Handle<PlotManagerBehaviour>(root->GetComponent<PlotManagerBehaviour>());
    }
  }
  // The choice depends on the cutscene object existing, not on its camera: if it carries no
  // Camera, the result is null and the main camera is not tried.
  zarn::engine::Camera* game = SceneObject::Find("camera_cutscenes") ? CameraOf("camera_cutscenes") : CameraOf("camera_main");
  gameCamera = zarn::engine::Handle<zarn::engine::Camera>(game);
  uiCamera = zarn::engine::Handle<zarn::engine::Camera>(CameraOf("Camera"));
  if (SceneObject* ui = SceneObject::Find("camera_ui")) _uiRoot = ObjectRef(ui);
  // Comes last, so that the handles and cameras above are set when the routines start.
  if (TriggerType == PlotTriggerTypes::Activated) StartPlot();
}

void PlotPartBehaviour::StartPlot() {
  Log::Message("plot: {} starts {} events", Object().Name(), PlotEventList.size());
  // A part that had ended is enabled again, so that its end check runs
  // (else a plot started twice would never end). A new run: what earlier
  // runs still deliver is not counted.
  if (!Enabled()) SetEnabled(true);
  ++run_;
  awaitingMoveRelease_ = 0;
  _lenCount = 0;
  // Marks the part as started; until then EndCheck and OnPlotMoveRelease do nothing.
  _isEditor = true;
  // Despite its name this is a count of completed events, which may finish in any order.
  _currentEventIndex = 0;
  // The routines are started in list order, without waiting for the completion of the event
  // before.
  for (PlotEvent& pe : PlotEventList) ExecutePlotEvent(pe);
}

void PlotPartBehaviour::ExecutePlotEvent(PlotEvent& pe) {
  const int type = static_cast<int>(pe.EventType);
  if (type < 1 || type > 19) return;
  // The position is worked out from the address, so pe has to be an element of PlotEventList and
  // not a copy.
  const auto index = static_cast<std::size_t>(&pe - PlotEventList.data());
  if (index >= PlotEventList.size()) return;
  StartRoutine(RunEvent(index, run_));
}

void PlotPartBehaviour::AddCompletion(std::uint64_t run) {
  // If run 2 has begun and a routine of run 1 reports, 1 differs from 2 and the completion is
  // dropped.
  if (run == run_) ++_currentEventIndex;
}

// An event that cannot be carried out still adds its completion; otherwise the count would stay
// short and the part would never end.
void PlotPartBehaviour::SkipEvent(const PlotEvent& pe, std::uint64_t run, const std::string& what) {
  Log::Error("plot {}: {} event: {}; it counts as done", Object().Name(), EventTypeName(pe.EventType), what);
  AddCompletion(run);
}

void PlotPartBehaviour::OnPlotMoveRelease(const std::any*, ZarnNotification::ZarnEventArgs*) {
  // Each release completes one waiting event, so two waiting PlayerMove events need two releases.
  if (!_isEditor || awaitingMoveRelease_ <= 0) return;
  --awaitingMoveRelease_;
  AddCompletion(run_);
}

void PlotPartBehaviour::OnEnemyMoveRelease() {
  if (!_currentPE) return;
  ++_enemyCount;
  // The whole group of enemies is one event: with three positions, the third call adds the single
  // completion.
  if (_enemyCount == static_cast<int>(_currentPE->EnemyMovePosition.size())) AddCompletion(run_);
}

void PlotPartBehaviour::OnCameraEnd(std::uint64_t run) {
  if (run != run_) return;
  // One camera end settles all the lens events gathered in _lenCount. The reset keeps a second end
  // from adding them again.
  _currentEventIndex += _lenCount;
  _lenCount = 0;
}

void PlotPartBehaviour::OnStartBattle() {
  // Judged before the completion below is added. With two of three events done the count is 2, so
  // the flag is 0 unless NextPlot is set; the increment then gives 3, and EndCheck can close the
  // part.
  const bool ended = _currentEventIndex == static_cast<int>(PlotEventList.size()) || NextPlot;
  if (PlotManagerBehaviour* root = _plotManager.Get()) root->PlotIsEnd = ended ? 1 : 0;
  ZarnNotification::ZarnEventArgs args;
  args.Data().Add(ZarnNotification::ArgKeys::plotIsEnd, ended ? 1 : 0);
  NotificationCenter::GetInstance().PostNotification(Events::WEATHER_PLOT_IS_END, nullptr, &args);
  ++_currentEventIndex;
}

void PlotPartBehaviour::OnMoveTriggerEntered(SceneObject& other) {
  if (!other.CompareTag("Player") && !other.CompareTag("Enemy")) return;
  // With a TriggerObject set, only that object starts the part; without one, any object tagged
  // Player or Enemy does.
  if (TriggerObject && TriggerObject.Get() != &other) return;
  StartPlot();
}

void PlotPartBehaviour::OnFrame() {
  ClickTriggerStep();
  if (_isClickCloseDialogWindow) ClickCloseDialogWindow();
  EndCheck();
  // Runs after EndCheck, so a completion added by the shake is seen in the next frame.
  if (_isShake && _currentPE) CameraShake(*_currentPE);
}

void PlotPartBehaviour::ClickTriggerStep() {
  // _isTrigger limits the click trigger to a single start.
  if (TriggerType != PlotTriggerTypes::ClickTrigger || _isTrigger) return;
  if (!zarn::engine::Input::GetMouseButtonDown(0)) return;
  // Without a live target object, a press of the button anywhere starts the part.
  if (SceneObject* wanted = ClickTrigger.Get()) {
    zarn::engine::Camera* main = CameraOf("camera_main");
    zarn::engine::PhysicsWorld* physics = zarn::engine::PhysicsWorld::TryCurrent();
    if (!main || !physics) return;
    const zarn::engine::Vector2 at = zarn::engine::Input::MousePosition();
    const auto hit = physics->Raycast(main->ScreenPointToRay({at.x, at.y, 0.0f}));
    // The volume that was hit must sit on the wanted object itself; one on a child object does not
    // count.
    if (!hit || !hit->volume || &hit->volume->Object() != wanted) return;
  }
  _isTrigger = true;
  StartPlot();
}

void PlotPartBehaviour::EndCheck() {
  // The first test matters for a part without events: its count 0 equals its size 0, and it would
  // end before it was started.
  if (!_isEditor || _currentEventIndex != static_cast<int>(PlotEventList.size())) return;
  const bool bubbleOpen = static_cast<bool>(_currentDialogWindow);
  if (SceneObject* next = NextPlot.Get()) {
    Log::Message("plot: next part {}", next->Name());
    // An open bubble delays the end of this part but not the activation of the next one.
    next->SetActive(true);
  } else if (PlotManagerBehaviour* root = _plotManager.Get(); root && root->PlotIsEnd == 1 && !bubbleOpen) {
    PlotManager::Services().CheckBattleState();
  }
  if (bubbleOpen) return;
  // Switched off before the plot is told, so the end is not reported again in later frames;
  // StartPlot switches the part on again.
  SetEnabled(false);
  if (PlotBehaviour* plot = _plot.Get()) plot->OnPlotPartEnd();
  Log::Message("End {}..", Object().Name());
}

void PlotPartBehaviour::CameraShake(PlotEvent& pe) {
  SceneObject* camera = pe.ShakeCamera.Get();
  if (!camera) {
    // Stopped first, so the event is skipped once and not in each frame.
    _isShake = false;
    SkipEvent(pe, shakeRun_, "the shaken camera is gone");
    return;
  }
  const double now = zarn::engine::Time::Now();
  // ShakeCD is the least time between two offsets. At 60 frames a second a frame lasts about 0.017
  // s, so the default 0.002 gives a new offset each frame.
  if (now <= _shakeTime + pe.ShakeCD) return;
  const float r = zarn::engine::Random::Cosmetic().Range(-pe.ShakeRange, pe.ShakeRange);
  _shakeTime = now;
  // One random value serves all three axes, so the camera moves along a diagonal. The offset is
  // added to the saved position, not the current one, and so does not build up.
  camera->GetTransform().SetPosition(_currentShakeCameraPosition + zarn::engine::Vector3{r, r, r});
  if (now - _startShakeTime > pe.ShakeTime) {
    // Puts the camera back exactly where it was, replacing the offset just applied.
    camera->GetTransform().SetPosition(_currentShakeCameraPosition);
    _isShake = false;
    AddCompletion(shakeRun_);
  }
}

}  // namespace ZarnGamePlay
