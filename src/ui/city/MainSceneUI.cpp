/*
 * Runs the city's look, its hero models and the taps on them. Deserialize only stores object
 * paths; OnCreated resolves them before it picks a theme, because the theme code looks its objects
 * up in those lists. CheckHeroData removes models that no longer fit their slot, then
 * RefreshHeroList fills the slots and requests a relax object for each shown hero.
 * RelaxObjectArrived counts the answers and starts PlayRelaxation after the last. Taps rely on the
 * tag and name given to the models.
 */
#include "ui/city/MainSceneUI.h"

#include "platform/engine/Animator.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContactVolume.h"
#include "platform/engine/Log.h"
#include "platform/engine/PhysicsWorld.h"
#include "platform/engine/Random.h"
#include "platform/engine/RandomStream.h"
#include "platform/engine/Ray.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UIFields.h"
#include "shell/SceneFlowSeams.h"
#include "ui/city/MainCityServices.h"
#include "ui/city/MainSceneActorEvent.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>
#include <utility>

namespace ZarnGameUI {

using zarn::engine::Handle;
using zarn::engine::Log;
using zarn::engine::Quaternion;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;

ZARN_COMPONENT(MainSceneUI);

namespace {

std::shared_ptr<MainCityServices>& InstalledServices() {
  static std::shared_ptr<MainCityServices> services;
  return services;
}

Handle<MainSceneUI>& CurrentController() {
  static Handle<MainSceneUI> current;
  return current;
}

// A hero model's name is its hero's instance id in decimal.
std::optional<int> HeroIdOf(std::string_view name) {
  int id = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), id);
  // The whole name must be a number: "12" gives 12, "12a" stops early, and a number too large for
  // int reports an error, so the last two give no id.
  if (error != std::errc() || end != name.data() + name.size() || name.empty()) return std::nullopt;
  return id;
}

}  // namespace

void MainSceneUI::SetServices(std::shared_ptr<MainCityServices> services) { InstalledServices() = std::move(services); }

// A reference to installed services shares no ownership, so fetch it anew each time and do not
// keep it across SetServices.
MainCityServices& MainSceneUI::Services() {
  static MainCityServices fallback;
  MainCityServices* installed = InstalledServices().get();
  return installed ? *installed : fallback;
}

MainSceneUI* MainSceneUI::Current() { return CurrentController().Get(); }

// ---------------------------------------------------------------- fields

void MainSceneUI::Deserialize(const zarn::io::Json& fields) {
  const zarn::ui::Fields f(fields, "MainSceneUI");
  f.Read("HeroList", paths_.heroList);
  f.Read("Shadow", paths_.shadow);
  f.Read("SceneThemes", paths_.sceneThemes);
  f.Read("RenderingControllers", paths_.renderingControllers);
  f.Read("Environment", paths_.environment);
  f.Read("SceneRenderingController", paths_.sceneRenderingController);
  f.Read("CutScene", paths_.cutScene);
  f.Read("RelaxPool", paths_.relaxPool);
  f.Read("HeroInfoScene", paths_.heroInfoScene);
  // The empty first name makes each name's position equal its enum value: Normal_Day is 1 and Auto
  // is 3.
  f.ReadEnum("MainSceneThemeType", MainSceneThemeType, {"", "Normal_Day", "Normal_Night", "Auto"});
}

// An empty path or list leaves its field untouched, whereas a path that finds nothing is logged
// and leaves an empty handle in the field.
void MainSceneUI::ResolveFields() {
  SceneObject& self = Object();
  const auto object = [&](const std::string& path) -> ObjectRef {
    if (path.empty()) return {};
    SceneObject* found = zarn::ui::ResolvePath(self, path);
    if (!found) Log::Error("MainSceneUI: no object \"{}\" under \"{}\"", path, self.Name());
    return ObjectRef(found);
  };
  const auto transform = [&](const std::string& path) -> TransformRef {
    const ObjectRef found = object(path);
    return found.Get() ? TransformRef(&found->GetTransform()) : TransformRef();
  };
  const auto objects = [&](const std::vector<std::string>& list, std::vector<ObjectRef>& out) {
    if (list.empty()) return;
    out.clear();
    // A missing object still takes its place as an empty handle, since later code finds entries by
    // position: without entry 0 of SceneThemes, the night theme would answer for day.
    for (const std::string& path : list) out.push_back(object(path));
  };
  if (!paths_.heroList.empty()) {
    HeroList.clear();
    for (const std::string& path : paths_.heroList) HeroList.push_back(transform(path));
  }
  objects(paths_.shadow, Shadow);
  objects(paths_.sceneThemes, SceneThemes);
  objects(paths_.renderingControllers, RenderingControllers);
  if (!paths_.environment.empty()) Environment = object(paths_.environment);
  if (!paths_.sceneRenderingController.empty()) SceneRenderingController = object(paths_.sceneRenderingController);
  if (!paths_.cutScene.empty()) CutScene = transform(paths_.cutScene);
  if (!paths_.relaxPool.empty()) RelaxPool = transform(paths_.relaxPool);
  if (!paths_.heroInfoScene.empty()) HeroInfoScene = object(paths_.heroInfoScene);
}

// ---------------------------------------------------------------- life

void MainSceneUI::OnCreated() {
  ResolveFields();
  if (SceneObject* camera = SceneObject::FindWithTag("MainCamera")) _mainCamera = camera->GetComponent<zarn::engine::Camera>();
  CurrentController() = Handle<MainSceneUI>(this);
  Services().SetMainSceneRoot(&Object());
  // Holding the slots' parent lets SetEnvironmentState hide the heroes in one step. Only the first
  // slot is asked, so the others must share that parent to be hidden with it.
  if (!HeroList.empty() && HeroList.front().Get()) _heroGroup = ObjectRef(HeroList.front()->Object().Parent());
  // The settings' theme is written by the scripts; without one the city
  // keeps its authored theme.
  const std::optional<int> stored = Services().StoredSceneTheme();
  if (!stored) Log::Message("MainSceneUI: no stored scene theme, theme {}", static_cast<int>(MainSceneThemeType));
  SetMainSceneTheme(stored ? static_cast<MainSceneThemeTypes>(*stored) : MainSceneThemeType);
  // Comes after the theme, which decides what Environment refers to.
  SetEnvironmentState(true);
  // Only the ids are taken here; the models are made when RefreshHeroList runs, directly or
  // through CheckHeroData.
  _heros = Services().FormationHeroIds();
  IsAwake = true;
  ShowMainScenePanel();
}

void MainSceneUI::OnFirstFrame() { Services().ShowFloatingMenu(); }

void MainSceneUI::OnActivated() {
  if (!gestures_) gestures_ = std::make_unique<zarn::device::GestureRecognizer>();
  // The handlers look the city up through a handle at each event, so a handler that outlives the
  // component does nothing instead of using a dangling pointer.
  const Handle<MainSceneUI> self(this);
  fingerDown_ = gestures_->AddFingerDownHandler([self](int, zarn::engine::Vector2 position) {
    if (MainSceneUI* city = self.Get()) city->OnFingerDown(position);
  });
  fingerUp_ = gestures_->AddFingerUpHandler([self](int, zarn::engine::Vector2 position) {
    if (MainSceneUI* city = self.Get()) city->OnFingerUp(position);
  });
}

void MainSceneUI::OnDeactivated() {
  if (!gestures_) return;
  gestures_->RemoveHandler(std::exchange(fingerDown_, {}));
  gestures_->RemoveHandler(std::exchange(fingerUp_, {}));
}

void MainSceneUI::OnDestroyed() {
  gestures_.reset();
  // A later city may already have registered itself in OnCreated; the old one must then not clear
  // the new one's registration or scene root.
  if (CurrentController().Get() != this) return;
  CurrentController() = {};
  Services().SetMainSceneRoot(nullptr);
}

// ---------------------------------------------------------------- theme

SceneObject* MainSceneUI::EntryOf(const std::vector<ObjectRef>& list, int index, const char* field) const {
  // The sign is tested before the cast to size_t, so a negative index cannot wrap to a huge one. A
  // bad index and an empty handle end alike, logged and null.
  SceneObject* entry = index >= 0 && static_cast<std::size_t>(index) < list.size() ? list[static_cast<std::size_t>(index)].Get() : nullptr;
  if (!entry) Log::Error("MainSceneUI \"{}\": {} has no entry {}", Object().Name(), field, index);
  return entry;
}

void MainSceneUI::SetMainSceneTheme(MainSceneThemeTypes type) {
  MainSceneThemeType = type;
  for (const ObjectRef& theme : SceneThemes)
    if (SceneObject* object = theme.Get()) object->SetActive(false);
  bool day = true;
  switch (type) {
    case MainSceneThemeTypes::Normal_Day: day = true; break;
    case MainSceneThemeTypes::Normal_Night: day = false; break;
    case MainSceneThemeTypes::Auto: {
      const int hour = Services().ServerHourOfDay();
      // Day includes its first hour and excludes the night hour: with settings 6 and 18, hours 6
      // to 17 are day and the rest night. The span does not wrap past midnight: a night setting at
      // or below the day setting makes every hour night.
      day = Services().GlobalSettingValue(kDayThemeSetting) <= static_cast<float>(hour) &&
            static_cast<float>(hour) < Services().GlobalSettingValue(kNightThemeSetting);
      break;
    }
    default:
      // Not a theme: the current look comes back as it was.
      SetSceneRenderingController(SceneRenderType);
      if (SceneObject* environment = Environment.Get()) environment->SetActive(true);
      return;
  }
  // Remembered so that ResetSceneRenderingController can bring this look back after another screen
  // has used its own controller.
  SceneRenderType = day ? SceneRenderingControllerTypes::NormalDay : SceneRenderingControllerTypes::NormalNight;
  Environment = ObjectRef(EntryOf(SceneThemes, day ? 0 : 1, "SceneThemes"));
  SetSceneRenderingController(SceneRenderType);
  if (SceneObject* environment = Environment.Get()) environment->SetActive(true);
  ZarnDaemon::SceneFlowSeams::TraceStep(day ? "main city: day theme" : "main city: night theme");
}

SceneObject* MainSceneUI::SetSceneRenderingController(SceneRenderingControllerTypes type) {
  const int value = static_cast<int>(type);
  const int index = value >= 1 && value <= 9 ? value - 1 : static_cast<int>(SceneRenderingControllerTypes::HeroInfo) - 1;
  SceneObject* controller = EntryOf(RenderingControllers, index, "RenderingControllers");
  if (controller) controller->SetActive(true);
  Services().SetSceneContentRendering(true);
  return controller;
}

void MainSceneUI::ResetSceneRenderingController() {
  // The flag asks for one full theme choice, which for Auto reads the server hour again. Without
  // it, only the last day or night controller is activated.
  if (IsNeedRefreshTheme) {
    IsNeedRefreshTheme = false;
    SetMainSceneTheme(MainSceneThemeType);
  } else {
    SetSceneRenderingController(SceneRenderType);
  }
}

// SetSceneRenderingController switches content rendering on by itself, so calling it after
// SetEnvironmentState(false) undoes that part of the hiding while the hero group stays inactive.
void MainSceneUI::SetEnvironmentState(bool state) {
  if (SceneObject* environment = Environment.Get()) environment->SetActive(state);
  if (SceneObject* group = _heroGroup.Get()) group->SetActive(state);
  Services().SetSceneContentRendering(state);
}

void MainSceneUI::ResetCamera() {
  if (const Transform* pose = CutScene.Get()) Services().ResetCamera(*pose, kCameraFieldOfView);
  else Log::Error("MainSceneUI \"{}\": no CutScene pose for the camera", Object().Name());
}

void MainSceneUI::SetActive(bool isActive) { Object().SetActive(isActive); }

void MainSceneUI::ShowMainScenePanel() { Services().ShowHeader(); }

// ---------------------------------------------------------------- heroes

void MainSceneUI::LookAtCamera() {
  const zarn::engine::Camera* camera = _mainCamera.Get();
  if (!camera) return;
  const Vector3 eye = camera->GetTransform().Position();
  for (const TransformRef& slotRef : HeroList) {
    Transform* slot = slotRef.Get();
    if (!slot) continue;
    Vector3 toward = eye - slot->Position();
    // Dropping the height keeps the heroes upright: a camera at (0, 5, 10) and a slot at the
    // origin give (0, 0, 10). A slot straight below the camera has no direction left and keeps its
    // rotation.
    toward.y = 0;
    if (toward.x == 0 && toward.z == 0) continue;
    slot->SetRotation(Quaternion::LookRotation(toward));
  }
}

SceneObject* MainSceneUI::PooledModel(int heroCid) const {
  const auto it = _heroPool.find(heroCid);
  return it == _heroPool.end() ? nullptr : it->second.Get();
}

// Clears the hero from all three maps together, so a later CreateHeroTemplate builds the model
// afresh. The bundle is released by the path noted at creation, not by the hero's present data,
// and before the erase, which destroys that string.
void MainSceneUI::DiscardModel(int heroCid, SceneObject& model) {
  SceneObject::Destroy(&model);
  _heroPool.erase(heroCid);
  _skinPool.erase(heroCid);
  const auto path = _modelPathPool.find(heroCid);
  if (path == _modelPathPool.end()) return;
  Services().ReleaseModelBundle(path->second);
  _modelPathPool.erase(path);
}

void MainSceneUI::CheckHeroData() {
  const std::vector<int> formation = Services().FormationHeroIds();
  for (std::size_t i = 0; i < HeroList.size(); ++i) {
    Transform* slot = HeroList[i].Get();
    if (!slot) continue;
    const std::optional<int> wanted = i < formation.size() ? std::optional<int>(formation[i]) : std::nullopt;
    std::optional<int> wantedSkin;
    if (wanted) {
      if (const auto hero = Services().HeroOf(*wanted)) wantedSkin = hero->skinId;
    }
    // The children are copied out first because DiscardModel destroys models while the loop goes
    // on.
    std::vector<SceneObject*> models;
    for (SceneObject* child : slot->Object().Children()) models.push_back(child);
    for (SceneObject* model : models) {
      const std::optional<int> id = HeroIdOf(model->Name());
      if (!id) continue;  // authored content of the slot, not a hero model
      const auto skin = _skinPool.find(*id);
      // A model stays only in its own slot and with its recorded skin. If heroes 11 and 12 swap
      // slots, both are discarded and built again; a hero that HeroOf cannot find has no wanted
      // skin, so its model goes too.
      const bool keep = wanted && *id == *wanted && wantedSkin && skin != _skinPool.end() && skin->second == *wantedSkin;
      if (!keep) DiscardModel(*id, *model);
    }
  }
  _heros = formation;
  // Must precede LookAtCamera, because the refresh sets each slot it fills to the camera's own
  // rotation and would undo the turn.
  RefreshHeroList();
  LookAtCamera();
}

void MainSceneUI::StopRelaxes() {
  for (const ObjectRef& relaxRef : _relax) {
    if (SceneObject* relax = relaxRef.Get()) {
      Services().StopRelax(*relax);
      Services().ReturnToPool(*relax);
    }
  }
  _relax.clear();
}

void MainSceneUI::RefreshHeroList() {
  // PlayRelaxation keeps a count into _relax across its waits, so it must end before StopRelaxes
  // empties that list.
  StopAllRoutines();
  _playRelaxRoutine = {};
  for (const TransformRef& heroRef : Heros)
    if (Transform* hero = heroRef.Get()) hero->Object().SetActive(false);
  Heros.clear();
  StopRelaxes();
  // Requests still under way carry an older number, and RelaxObjectArrived turns them away.
  const std::uint64_t generation = ++relaxGeneration_;
  const std::size_t count = std::min(_heros.size(), HeroList.size());
  // Set in full before any request, so an answer that comes at once cannot bring it to zero while
  // heroes remain. Each hero lowers it once, by its answer or by failing to show: three heroes
  // with the second missing give 3, 2, 1, 0, and the performances start at 0.
  _loadedSkillCount = static_cast<int>(count);
  const zarn::engine::Camera* camera = _mainCamera.Get();
  for (std::size_t i = 0; i < count; ++i) {
    const int cid = _heros[i];
    Transform* slot = HeroList[i].Get();
    const auto hero = Services().HeroOf(cid);
    SceneObject* model = slot && hero ? CreateHeroTemplate(cid) : nullptr;
    if (!model) {
      Log::Error("MainSceneUI: hero {} of the formation cannot be shown", cid);
      --_loadedSkillCount;
      continue;
    }
    if (camera) slot->SetLocalRotation(camera->GetTransform().Rotation());
    // The name carries the id: CheckHeroData and OnFingerUp read it back through HeroIdOf.
    model->SetName(std::to_string(cid));
    model->SetParent(&slot->Object(), false);
    model->GetTransform().SetLocalPosition(Vector3());
    model->GetTransform().SetLocalRotation(Quaternion::Identity());
    Services().ScaleModel(*model, hero->scalingSize);
    model->SetActive(true);
    Heros.emplace_back(TransformRef(&model->GetTransform()));
    if (auto* animator = model->GetComponent<zarn::engine::Animator>()) {
      animator->SetLayerWeight(1, 1.0f);
      animator->SetTrigger(kStandbyTrigger);
    }
    const Handle<MainSceneUI> self(this);
    Services().RequestRelaxObject(cid, [self, generation, cid](SceneObject* relax) {
      // If the city is gone when the object arrives, nobody else would take it, so it goes back to
      // the pool.
      if (MainSceneUI* city = self.Get()) city->RelaxObjectArrived(generation, cid, relax);
      else if (relax) Services().ReturnToPool(*relax);
    });
  }
  ZarnDaemon::SceneFlowSeams::TraceStep(fmt::format("main city: {} heroes on the slots", Heros.size()));
  // The last hero could not be shown: the loaded ones start relaxing now.
  if (_loadedSkillCount == 0 && !_relax.empty() && !_playRelaxRoutine && IsActiveAndEnabled())
    _playRelaxRoutine = StartRoutine(PlayRelaxation());
}

void MainSceneUI::RelaxObjectArrived(std::uint64_t generation, int cid, SceneObject* relax) {
  // A late answer leaves _loadedSkillCount alone, as that count now belongs to the newer refresh.
  if (generation != relaxGeneration_) {
    // Asked for before the last refresh: that refresh has its own.
    if (relax) Services().ReturnToPool(*relax);
    return;
  }
  SceneObject* model = PooledModel(cid);
  if (relax && model) {
    Services().PrepareRelax(*relax, *model);
    _relax.emplace_back(relax);
  } else {
    Log::Error("MainSceneUI: the relax skill of hero {} could not be made", cid);
    if (relax) Services().ReturnToPool(*relax);
  }
  // Failed objects are counted as well, so the others still start once the last answer is in.
  if (--_loadedSkillCount > 0) return;
  if (_playRelaxRoutine) StopRoutine(std::exchange(_playRelaxRoutine, {}));
  if (_relax.empty() || !IsActiveAndEnabled()) return;
  ZarnDaemon::SceneFlowSeams::TraceStep(fmt::format("main city: {} relax skills in", _relax.size()));
  _playRelaxRoutine = StartRoutine(PlayRelaxation());
}

SceneObject* MainSceneUI::CreateHeroTemplate(int heroCid) {
  Log::Message("CreateHeroTemplate {}", heroCid);
  // A pooled model is returned without comparing skins; CheckHeroData is what discards outdated
  // ones beforehand.
  if (SceneObject* pooled = PooledModel(heroCid)) return pooled;
  const auto hero = Services().HeroOf(heroCid);
  if (!hero) return nullptr;
  SceneObject* model = Services().InstantiateModel(hero->modelPath);
  if (!model) return nullptr;
  model->SetTag(kPlayerTag);
  if (auto* event = model->AddComponent<MainSceneActorEvent>()) event->mainSceneUI = Handle<MainSceneUI>(this);
  _heroPool[heroCid] = ObjectRef(model);
  _skinPool[heroCid] = hero->skinId;
  _modelPathPool[heroCid] = hero->modelPath;
  return model;
}

zarn::engine::Routine MainSceneUI::PlayRelaxation() {
  const int heroes = static_cast<int>(_heros.size());
  // Worked out once per start, so a changed formation counts from the next refresh. A setting of
  // 10 gives 12 seconds for three heroes and 10 for five.
  const double interval = Services().GlobalSettingValue(kRelaxIntervalSetting) - heroes + 5;
  // One round draws every loaded performance once, without repeats.
  int n = std::min(heroes, static_cast<int>(_relax.size()));
  zarn::engine::RandomStream& random = zarn::engine::Random::Cosmetic();
  while (true) {
    co_await zarn::engine::WaitSeconds(interval);
    if (n <= 0) n = static_cast<int>(_relax.size());
    if (n <= 0) co_return;
    // Entries 0 to n − 1 are still to play in this round. With [A, B, C] and n = 3, drawing k = 0
    // plays A, lowers n to 2 and swaps to [C, B, A], so the next draw picks from C and B. An entry
    // whose object is gone still uses up its turn.
    const int k = random.Range(0, n);
    --n;
    if (SceneObject* relax = _relax[static_cast<std::size_t>(k)].Get()) {
      ZarnDaemon::SceneFlowSeams::TraceStep(fmt::format("main city: relax {}", relax->Name()));
      Services().PlayRelax(*relax);
    }
    std::swap(_relax[static_cast<std::size_t>(k)], _relax[static_cast<std::size_t>(n)]);
    if (n == 0) n = static_cast<int>(_relax.size());
  }
}

// ---------------------------------------------------------------- touch

zarn::engine::Transform* MainSceneUI::TouchedHero(zarn::engine::Vector2 position) const {
  const zarn::engine::Camera* camera = _mainCamera.Get();
  zarn::engine::PhysicsWorld* physics = zarn::engine::PhysicsWorld::TryCurrent();
  if (!camera || !physics) return nullptr;
  const auto hit = physics->Raycast(camera->ScreenPointToRay(Vector3(position.x, position.y, 0)), kTouchRayLength,
                                    zarn::engine::PhysicsWorld::kAllLayers, false);
  // The tag, and later the name, are read from the object that carries the volume, so the volume
  // must sit on the model object itself and not on a child.
  if (!hit || !hit->volume || !hit->volume->Object().CompareTag(kPlayerTag)) return nullptr;
  return &hit->volume->GetTransform();
}

void MainSceneUI::OnFingerDown(zarn::engine::Vector2 position) {
  if (Services().IsPointerOverUI() || !Object().ActiveInHierarchy()) return;
  if (Transform* hero = TouchedHero(position)) _currentClickHero = TransformRef(hero);
}

void MainSceneUI::OnFingerUp(zarn::engine::Vector2 position) {
  if (Services().IsPointerOverUI() || !Object().ActiveInHierarchy()) return;
  Transform* hero = TouchedHero(position);
  // The null test matters: with no hero remembered, a release over empty ground would otherwise
  // compare null with null and go on.
  if (!hero || hero != _currentClickHero.Get()) return;
  _currentClickHero = {};
  if (const auto cid = HeroIdOf(hero->Object().Name())) ShowHeroInfo(*cid, 0);
}

void MainSceneUI::ShowHeroInfo(int cid, int /*pageIndex*/) {
  Log::Message("OnHeroInfo");
  Services().OpenHeroInfo(cid);
}

}  // namespace ZarnGameUI
