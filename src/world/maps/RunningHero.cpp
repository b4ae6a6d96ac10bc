/*
 * Runs the moving parts of the running-hero game. The manager resolves its scene references when
 * created, takes over the main camera and passes speed, reset and defeat on to the background and
 * heroes. Obstacles move themselves each frame until a pause notification arrives, and go back to
 * the pool through Store, the manager's Reset or the boundary's contact exit. A hero's contact
 * travels through the manager's static Instance to OnDefeatAction, which decides what happens
 * next.
 */
#include "world/maps/RunningHero.h"

#include "world/maps/MapServices.h"

#include "battle/actors/Actor.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"

#include "platform/engine/Animator.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/MaterialRecorder.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/io/Json.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UITweener.h"

using ZarnAux::MapServices;
using ZarnAux::ObjectRef;
using ZarnNotification::EventHandler;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;
using zarn::engine::Log;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;

namespace {

// The plain look of a model's materials.
constexpr int kOriginalMaterialPreset = 0;

}  // namespace

// ---------------------------------------------------------------- manager

void RunningHeroManager::SetSpeed(float speed) {
  // The value is kept even without a background, so Speed still answers with the last one set.
  speed_ = speed;
  if (ScrollableBackground.Get()) ScrollableBackground->SetScrollSpeed(speed);
}

void RunningHeroManager::Reset() {
  if (ScrollableBackground.Get()) ScrollableBackground->Reset();
  for (const auto& hero : RunningHeroActors) {
    if (hero.Get()) hero->Reset();
  }
  MapServices& services = MapServices::Current();
  for (const ObjectRef& point : ObstaclesSpawnPoints) {
    if (!point.Get()) continue;
    // Storing an object changes the spawn point's children, so the loop walks a copy of the list
    // rather than the live one.
    const std::vector<SceneObject*> children = point->Children();  // the pool takes them away
    for (auto it = children.rbegin(); it != children.rend(); ++it) services.StoreToPool(**it);
  }
}

void RunningHeroManager::Defeat() {
  // Disabling the component halts the tiles where they are and leaves the scroll speed untouched.
  if (ScrollableBackground.Get()) ScrollableBackground->SetEnabled(false);
}

void RunningHeroManager::OnCreated() {
  SceneObject& self = Object();
  ZarnAux::ResolvePaths(self, spawnPaths_, ObstaclesSpawnPoints);
  ZarnAux::ResolveComponents(self, actorPaths_, RunningHeroActors);
  if (ObjectRef o = ZarnAux::ResolveRef(self, backgroundPath_); o.Get()) ScrollableBackground = o->GetComponent<::ScrollableBackground>();
  if (ObjectRef o = ZarnAux::ResolveRef(self, boundaryPath_); o.Get()) HideByBoundary = o->GetComponent<::HideByBoundary>();
  if (!cameraPath_.empty()) Camera = ZarnAux::ResolveRef(self, cameraPath_);

  // Set before the camera work, so the manager can be reached even when a camera is missing and
  // the errors below are logged.
  Instance = this;
  MapServices& services = MapServices::Current();
  if (Camera.Get()) {
    services.SwitchCameraToStatic(*Camera);
    services.SetCutSceneCamera(Camera.Get());
  } else {
    Log::Error("RunningHeroManager: no Camera pose to view the game from");
  }
  mainCamera_ = services.MainCamera();
  if (auto* camera = mainCamera_.Get()) {
    camera->orthographic = true;
    // The size must be saved before the next line overwrites it, as OnDestroyed puts this value
    // back.
    _orthographicSize = camera->orthographicSize;
    camera->orthographicSize = kGameOrthographicSize;
  } else {
    Log::Error("RunningHeroManager: no main camera");
  }
  // Deactivated last, after its pose has been used for the static view and it has been handed over
  // as the cut-scene camera.
  if (Camera.Get()) Camera->SetActive(false);
}

void RunningHeroManager::OnDestroyed() {
  // Cleared only while it still points here: if another manager was created before this one goes,
  // its registration survives.
  if (Instance.Get() == this) Instance = nullptr;
  // The handle is checked again because the camera may have been destroyed before the manager.
  if (auto* camera = mainCamera_.Get()) {
    camera->orthographic = false;
    camera->orthographicSize = _orthographicSize;
  }
}

void RunningHeroManager::Deserialize(const zarn::io::Json& fields) {
  const zarn::ui::Fields f(fields, "RunningHeroManager");
  f.Read("ObstaclesSpawnPoints", spawnPaths_);
  f.Read("RunningHeroActors", actorPaths_);
  f.Read("ScrollableBackground", backgroundPath_);
  f.Read("HideByBoundary", boundaryPath_);
  f.Read("Camera", cameraPath_);
  f.Read("RunningSpeed", RunningSpeed);
  std::vector<std::string> templates;
  f.Read("ObstaclesTemplates", templates);
  // Templates load while the fields are read, whereas scene paths wait for OnCreated. A path that
  // fails to load still adds an entry, an empty one by default, so indexes keep matching the
  // authored list.
  for (const std::string& path : templates) ObstaclesTemplates.push_back(MapServices::Current().LoadTemplate(path));
}

// ---------------------------------------------------------------- heroes

void RunningHeroActor::OnCreated() {
  // References that were already set are kept; the search fills just the gaps, taking the first
  // animator found among the children.
  if (!Tween.Get()) Tween = GetComponent<zarn::ui::TweenPosition>();
  if (!Animator.Get()) {
    const auto animators = Object().GetComponentsInChildren<zarn::engine::Animator>(true);
    if (!animators.empty()) Animator = animators.front();
  }
}

bool RunningHeroActor::Jump() {
  // A jump in progress refuses a second one. The flag is cleared by JumpFinished or Reset, so one
  // of them has to run before the hero can jump again.
  if (_isJumping) return false;
  _isJumping = true;
  if (Animator.Get()) Animator->SetTrigger("Jump");
  if (Tween.Get()) {
    // Rewound first, so that the jump plays from the ground even if the last one left the tween at
    // its end.
    Tween->ResetToBeginning();
    Tween->PlayForward();
  }
  return true;
}

void RunningHeroActor::Reset() {
  if (Tween.Get()) {
    Tween->ResetToBeginning();
    // Stopped after the rewind, so the hero rests at the start of the tween until the next Jump
    // plays it.
    Tween->SetEnabled(false);
  }
  _isJumping = false;
  if (Animator.Get()) {
    // Switching the animator off and on restarts it, dropping whatever a jump had left running.
    Animator->SetEnabled(false);
    Animator->SetEnabled(true);
  }
  const auto locators = Object().GetComponentsInChildren<ZarnGamePlay::ComponentLocator>(true);
  if (locators.empty()) return;
  // Both consoles come from the first locator found, and either may be null.
  for (auto* console : {locators.front()->bodyMaterialConsole, locators.front()->accessoryMaterialConsole}) {
    if (console) console->ChangeMaterial(kOriginalMaterialPreset);
  }
}

void RunningHeroActor::OnContactEntered(zarn::engine::ContactVolume& other) {
  RunningHeroManager* manager = RunningHeroManager::Instance.Get();
  // What was touched plays no part: whichever volume enters, the hero is reported, provided a
  // manager lives and has an action set.
  if (manager && manager->OnDefeatAction) manager->OnDefeatAction(this);
}

// ---------------------------------------------------------------- obstacles

void Obstacles::StartRun(float speed, const Vector3& forward) {
  // Objects from the pool are used again, so a pause left from an earlier run has to be lifted
  // here; nothing else clears it.
  _pause = false;
  _speed = speed;
  _forward = forward;
}

void Obstacles::Store() { MapServices::Current().StoreToPool(Object()); }

void Obstacles::OnActivated() {
  // Paired with the removal in OnDeactivated, which must bind the same method and object to match.
  // An obstacle waiting inactive in the pool therefore does not listen.
  NotificationCenter::GetInstance().AddEventHandler(Events::PAUSE_RUNNING_HERO_OBSTACLES, EventHandler::Bind<&Obstacles::PauseRunning>(this));
}

void Obstacles::OnDeactivated() {
  NotificationCenter::GetInstance().RemoveEventHandler(Events::PAUSE_RUNNING_HERO_OBSTACLES, EventHandler::Bind<&Obstacles::PauseRunning>(this));
}

void Obstacles::PauseRunning(const std::any*, ZarnNotification::ZarnEventArgs*) { _pause = true; }

void Obstacles::OnFrame() {
  if (_pause) return;
  auto& t = GetTransform();
  // Scaled by frame time, so the pace doesn't depend on the frame rate: speed 20 along (-1,0,0)
  // for 0.05 s moves it 1 unit to the left. The direction is used as given, so its length scales
  // the speed too.
  t.SetPosition(t.Position() + _forward * _speed * zarn::engine::Time::DeltaTime());
}

// ---------------------------------------------------------------- background

void ScrollableBackground::Reset() {
  // Goes back to the positions recorded in OnFirstFrame, so it relies on that having run.
  if (_cachedTransform1.Get()) _cachedTransform1->GetTransform().SetLocalPosition(_initialPosition1);
  if (_cachedTransform2.Get()) _cachedTransform2->GetTransform().SetLocalPosition(_initialPosition2);
}

void ScrollableBackground::OnFirstFrame() {
  m_forward = (_endPosition - _startPosition).Normalized();
  if (_cachedTransform1.Get()) _initialPosition1 = _cachedTransform1->GetTransform().LocalPosition();
  if (_cachedTransform2.Get()) _initialPosition2 = _cachedTransform2->GetTransform().LocalPosition();
  // The signed offset from tile 2 to tile 1, measured before anything scrolls; the wrap in OnFrame
  // depends on it.
  _gapPosition = _initialPosition1 - _initialPosition2;
}

void ScrollableBackground::OnFrame() {
  if (!_cachedTransform1.Get() || !_cachedTransform2.Get()) return;
  auto& tile1 = _cachedTransform1->GetTransform();
  auto& tile2 = _cachedTransform2->GetTransform();
  const Vector3 step = m_forward * zarn::engine::Time::DeltaTime() * _scrollSpeed;
  tile1.SetLocalPosition(tile1.LocalPosition() + step);
  tile2.SetLocalPosition(tile2.LocalPosition() + step);
  // A tile still short of the end sees the end straight ahead along the track.
  auto passedEnd = [this](const zarn::engine::Transform& tile) {
    // With an end at x = -10 and forward (-1,0,0), a tile at -9 sees the end along (-1,0,0), a
    // difference of 0; at -11 it sees (1,0,0), a difference of 2. The small threshold absorbs
    // rounding. Tiles must lie on the line through the end, since a sideways offset also counts as
    // passed.
    return ((_endPosition - tile.LocalPosition()).Normalized() - m_forward).Magnitude() > 0.00001f;
  };
  if (passedEnd(tile1)) {
    // Placed from the other tile after both have moved, so no seam opens whatever the overshoot.
    // With tiles starting at x = 0 and 10 the gap is -10; when tile 1 is at -10.5 and tile 2 at
    // -0.5, tile 1 goes to -0.5 + 10 = 9.5.
    tile1.SetLocalPosition(tile2.LocalPosition() - _gapPosition);
  } else if (passedEnd(tile2)) {
    tile2.SetLocalPosition(tile1.LocalPosition() - _gapPosition);
  }
}

void ScrollableBackground::Deserialize(const zarn::io::Json& fields) {
  const zarn::ui::Fields f(fields, "ScrollableBackground");
  f.Read("scrollSpeed", _scrollSpeed);
  f.Read("tile1", tile1Path_);
  f.Read("tile2", tile2Path_);
  f.Read("startPosition", _startPosition);
  f.Read("endPosition", _endPosition);
}

void ScrollableBackground::OnCreated() {
  // An empty path leaves the reference alone, so a tile assigned earlier is not lost.
  if (!tile1Path_.empty()) _cachedTransform1 = ZarnAux::ResolveRef(Object(), tile1Path_);
  if (!tile2Path_.empty()) _cachedTransform2 = ZarnAux::ResolveRef(Object(), tile2Path_);
}

void HideByBoundary::OnContactExited(zarn::engine::ContactVolume& other) { MapServices::Current().StoreToPool(other.Object()); }

ZARN_COMPONENT(RunningHeroManager);
ZARN_COMPONENT(RunningHeroActor);
ZARN_COMPONENT(Obstacles);
ZARN_COMPONENT(ScrollableBackground);
ZARN_COMPONENT(HideByBoundary);
