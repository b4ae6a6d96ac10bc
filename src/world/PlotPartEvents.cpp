// The routines of the plot event types, the touch step that closes dialogs,
// and the bubbles and dialogs they show.
#include "world/PlotPartBehaviour.h"

#include "world/DialogEffect.h"
#include "world/PlotManager.h"
#include "world/PlotBehaviour.h"
#include "world/PlotManagerBehaviour.h"
#include "world/PlotServices.h"

#include "battle/actors/Actor.h"

#include "platform/engine/AudioSource.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/TypewriterEffect.h"
#include "platform/ui/UIFollowTarget.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISprite.h"

#include <algorithm>
#include <cmath>

namespace ZarnGamePlay {

using zarn::engine::Log;
using zarn::engine::Routine;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;
using zarn::engine::WaitFrame;
using zarn::engine::WaitSeconds;

namespace {

float Entry(const std::vector<float>& list, std::size_t i, float fallback) { return i < list.size() ? list[i] : fallback; }

// The label child of a bubble or dialog gets the text; typed out at that
// speed when cps is above 0. The typewriter, or null.
zarn::ui::TypewriterEffect* SetLabel(SceneObject& holder, const std::string& text, int cps) {
  SceneObject* child = holder.FindChild("Label");
  zarn::ui::UILabel* label = child ? child->GetComponent<zarn::ui::UILabel>() : nullptr;
  if (!label) {
    Log::Warning("plot: {} has no child \"Label\"; its text is not shown", holder.Name());
    return nullptr;
  }
  label->SetText(text);
  // At speed 0 the text is already there in full, and the null result tells the caller that there
  // is no typing to wait for.
  if (cps <= 0) return nullptr;
  auto* typewriter = child->AddComponent<zarn::ui::TypewriterEffect>();
  if (typewriter) {
    typewriter->charsPerSecond = cps;
    typewriter->keepFullDimensions = true;
  }
  return typewriter;
}

// The object is switched off before it is destroyed, so it is out of sight from this call on.
// Emptying the reference matters as much: the routines poll it before they open the next line and
// would wait on a handle that stays set.
void Close(PlotPartBehaviour::ObjectRef& ref) {
  if (SceneObject* object = ref.Get()) {
    object->SetActive(false);
    SceneObject::Destroy(object);
  }
  ref = {};
}

// Until the text is typed out; a bubble hidden by its follower takes its
// text on the first frame it shows.
bool Typing(const zarn::engine::Handle<zarn::ui::TypewriterEffect>& typewriter) {
  // An empty handle ends the wait as well, so a line without a typewriter, or one whose typewriter
  // could not be added, does not hold up its routine.
  return typewriter && (typewriter->IsActive() || typewriter->IsWaitingForText());
}

}  // namespace

// The battle type is asked first, so in a plot battle neither the event's tag nor the authored
// object has a say: the actor comes from the id alone. An unknown id or a missing manager or root
// gives null, and callers must be ready for that.
SceneObject* PlotPartBehaviour::ActorOf(const PlotEvent& pe, int actorId, const ObjectRef& authored) const {
  PlotServices& services = PlotManager::Services();
  if (services.CurrentBattleType() == BattleTypes::PLOT) {
    const PlotManager* manager = PlotManager::Instance.Get();
    return manager ? manager->Avatar(actorId) : nullptr;
  }
  if (pe.ActorTagType == ActorTagType::Npc) {
    const PlotManagerBehaviour* root = _plotManager.Get();
    if (!root) return nullptr;
    const auto found = root->NpcDic.find(actorId);
    return found == root->NpcDic.end() ? nullptr : found->second.Get();
  }
  return authored.Get();
}

// Places and enemies are paired by index after the dead have been removed, so the pairing depends
// on who is alive at this moment. With 3 places and 2 living enemies, places 0 and 1 get a walker
// and place 2 is reported as reached at once.
void PlotPartBehaviour::SendEnemies(const PlotEvent& pe, std::uint64_t run) {
  PlotServices& services = PlotManager::Services();
  std::vector<Actor*> enemies = services.EnemyTeam();
  std::erase_if(enemies, [](const Actor* enemy) { return !enemy || enemy->IsDead(); });
  const zarn::engine::Handle<PlotPartBehaviour> self(this);
  const auto arrived = [self, run] {
    // OnEnemyMoveRelease takes no run number, so the check is made here; an enemy still walking
    // from an earlier start would otherwise add an arrival to the present one. The handle covers a
    // part that is gone when the walk ends.
    if (PlotPartBehaviour* part = self.Get(); part && part->run_ == run) part->OnEnemyMoveRelease();
  };
  for (std::size_t i = 0; i < pe.EnemyMovePosition.size(); ++i) {
    SceneObject* place = pe.EnemyMovePosition[i].Get();
    SceneObject* enemy = i < enemies.size() ? &enemies[i]->Object() : nullptr;
    if (place && enemy && services.WalkPath(*enemy, {place}, kMoveSpeed, arrived)) continue;
    // A place that no enemy can reach counts as reached, so that the event still ends.
    Log::Warning("plot {}: no enemy walks to enemy-move place {}; it counts as reached", Object().Name(), i);
    arrived();
  }
}

// Waits out EventTime, then acts by type. Some types count their completion here, others leave it
// to a callback, a later post or the touch step, so each path must count an event once and not
// twice. The event is held by reference across the waits, so PlotEventList must not be resized or
// replaced while a routine runs.
Routine PlotPartBehaviour::RunEvent(std::size_t index, std::uint64_t run) {
  PlotEvent& pe = PlotEventList[index];
  Log::Message("Execute PlotEvent_{}..", EventTypeName(pe.EventType));
  PlotServices& services = PlotManager::Services();
  const EventTypes type = pe.EventType;
  // ClickCloseDialogWindow does nothing while this is null, and reads from it the number of lines,
  // the ring and the air window.
  if (type == EventTypes::Dialogue || type == EventTypes::Narration || type == EventTypes::AirWindow) _currentPE = &pe;
  co_await WaitSeconds(pe.EventTime);
  switch (type) {
    case EventTypes::Move: {
      // Only a plot battle supplies a walker. In other battle types it stays null and the event
      // ends through SkipEvent.
      SceneObject* walker = services.CurrentBattleType() == BattleTypes::PLOT
                                ? ActorOf(pe, pe.MoveObjectID, {})
                                : nullptr;
      std::vector<SceneObject*> points;
      for (const ObjectRef& point : pe.WayPoints) {
        if (point) points.push_back(point.Get());
      }
      // The walk may end after the part has been destroyed or started again. The handle answers
      // the first case, the run number handed to AddCompletion the second.
      zarn::engine::Handle<PlotPartBehaviour> self(this);
      auto done = [self, run] {
        Log::Message("onmovecallback");
        if (PlotPartBehaviour* part = self.Get()) part->AddCompletion(run);
      };
      if (!walker) {
        SkipEvent(pe, run, "no walker for actor " + std::to_string(pe.MoveObjectID));
      } else if (points.empty() || !services.WalkPath(*walker, points, kMoveSpeed, done)) {
        SkipEvent(pe, run, walker->Name() + " has no way points or cannot walk");
      }
      break;
    }
    case EventTypes::PlayerMove:
      // Nothing is counted yet. The event stays open until OnPlotMoveRelease hears of a lifted
      // drag, and this counter is what tells it that an event is waiting.
      ++awaitingMoveRelease_;
      break;
    case EventTypes::PlayAnimation: {
      SceneObject* actor = ActorOf(pe, pe.AniPlayerID, pe.AniPlayer);
      if (!actor) {
        SkipEvent(pe, run, "no animated actor " + std::to_string(pe.AniPlayerID));
        break;
      }
      // An empty length means the actor has no animator. That is looked at only after the effect
      // has been started, so the effect does not depend on the animation.
      const std::optional<float> length = services.TriggerAnimation(*actor, pe.AnimationName);
      if (pe.IsPlayEffect) {
        if (SceneObject* target = pe.EffectTarget.Get()) {
          // Target minus actor is the direction to face: an actor at (1, 0, 2) and a target at (3,
          // 0, 5) give (2, 0, 3). The turn is made before the skill effect starts.
          const Vector3 forward = target->GetTransform().Position() - actor->GetTransform().Position();
          actor->GetTransform().SetRotation(zarn::engine::Quaternion::LookRotation(forward));
        }
        SceneObject* aimed = pe.EffectTarget.Get();
        // For an avatar target the authored EffectTarget serves for the turn above alone; the
        // effect itself is aimed at the avatar with EffectTargetID, which may be null.
        if (pe.SkillTargetType == SkillTargetType::Avatar) {
          const PlotManager* manager = PlotManager::Instance.Get();
          aimed = manager ? manager->Avatar(pe.EffectTargetID) : nullptr;
        }
        services.StartSkillEffect(*actor, pe.EffectID, aimed);
      }
      if (!length) {
        SkipEvent(pe, run, actor->Name() + " has no animator");
        // SkipEvent has already counted the event, so the wait and the second count below must not
        // be reached.
        break;
      }
      co_await WaitSeconds(*length);
      AddCompletion(run);
      break;
    }
    case EventTypes::Dialogue:
      co_await Dialogue(pe, run);
      break;
    case EventTypes::ObjectAppear:
      if (pe.AppearObject && pe.AppearPosition) {
        pe.AppearObject->GetTransform().SetPosition(pe.AppearPosition->GetTransform().Position());
        AddCompletion(run);
      } else {
        SkipEvent(pe, run, "the object or its place is unset");
      }
      break;
    case EventTypes::ObjectDisappear:
      if (SceneObject* gone = pe.DisappearObject.Get()) {
        // An actor tagged Player leaves through KillActor, while other objects are simply
        // destroyed.
        gone->CompareTag("Player") ? services.KillActor(*gone) : SceneObject::Destroy(gone);
        AddCompletion(run);
      } else {
        SkipEvent(pe, run, "the object is unset");
      }
      break;
    case EventTypes::CameraLens: {
      ++_lenCount;
      zarn::engine::Handle<PlotPartBehaviour> self(this);
      // Completion is left to OnCameraEnd, which gets the run this move was started in, so a move
      // that ends after a restart can be told apart.
      services.MoveCamera(pe.Lens, [self, run] {
        if (PlotPartBehaviour* part = self.Get()) part->OnCameraEnd(run);
      });
      break;
    }
    case EventTypes::PlayCameraPath:
      AddCompletion(run);
      break;
    case EventTypes::Effect:
      if (SceneObject* copy = pe.RuntimeEffect.empty() ? nullptr : services.Instantiate(pe.RuntimeEffect)) {
        copy->GetTransform().SetPositionAndRotation(pe.EffectPosition, zarn::engine::Quaternion::Euler(pe.EffectRotation));
        AddCompletion(run);
      } else {
        SkipEvent(pe, run, "the effect template is unset or missing");
      }
      break;
    case EventTypes::CameraShake: {
      _currentPE = &pe;
      SceneObject* camera = gameCamera ? &gameCamera->Object() : nullptr;
      if (!camera) {
        SkipEvent(pe, run, "no game camera");
        break;
      }
      pe.ShakeCamera = ObjectRef(camera);
      Log::Message("plot: shaking {}", camera->Name());
      // The resting position, the start time and the run are stored before _isShake is raised,
      // because the frame step works from them once the flag is set. The event is not counted
      // here.
      _currentShakeCameraPosition = camera->GetTransform().Position();
      _startShakeTime = zarn::engine::Time::Now();
      shakeRun_ = run;
      _isShake = true;
      break;
    }
    case EventTypes::StartBattle:
      if (PlotManagerBehaviour* root = _plotManager.Get()) {
        // The root learns which part and plot the battle belongs to before the battle is started.
        // The event stays open until OnStartBattle reports the win.
        root->Ppb = zarn::engine::Handle<PlotPartBehaviour>(this);
        if (const PlotBehaviour* plot = _plot.Get()) root->PlotID = plot->ID;
      }
      services.CheckPointBattleStart();
      break;
    case EventTypes::EnemyMove:
      _currentPE = &pe;
      // Event and counter are set before SendEnemies, which can report arrivals before it returns
      // when a place has no walker. A reset after the call would come too late for those.
      _enemyCount = 0;
      SendEnemies(pe, run);
      break;
    case EventTypes::ShowObject:
      if (SceneObject* shown = pe.ShowObject.Get()) {
        shown->SetActive(true);
        AddCompletion(run);
      } else {
        SkipEvent(pe, run, "the object is unset");
      }
      break;
    case EventTypes::Face:
      if (SceneObject* face = pe.Face.Get()) {
        face->SetActive(true);
        // The removal runs as a routine of its own beside the wait below, which has the same
        // length. With no face set the event still takes its CloseFaceTime and is then counted.
        StartRoutine(DestroyAfter({pe.Face}, pe.CloseFaceTime));
      }
      co_await WaitSeconds(pe.CloseFaceTime);
      AddCompletion(run);
      break;
    case EventTypes::Narration:
      co_await Narration(pe, run);
      break;
    case EventTypes::BlackScreen: {
      SceneObject* panel = services.ShowPanel(5);
      if (!panel) {
        SkipEvent(pe, run, "the black screen cannot be shown");
        break;
      }
      // The panel can disappear between two polls, so it is held by handle and tested before each
      // use; a vanished panel ends the wait.
      ObjectRef shown(panel);
      while (shown && services.IsPanelPlaying(*shown)) co_await WaitSeconds(kPollSeconds);
      AddCompletion(run);
      break;
    }
    case EventTypes::AirWindow:
      co_await AirWindow(pe, run);
      break;
    case EventTypes::Rotation:
      co_await Rotation(pe, run);
      break;
    case EventTypes::PlayAudio:
      if (pe.PlayAudioType == PlayAudioType::Target) {
        for (const ObjectRef& holder : pe.AudioList) {
          if (!holder) continue;
          for (auto* source : holder->GetComponents<zarn::engine::AudioSource>()) source->Play();
        }
      }
      // Counted as soon as the sources have been started; the part does not wait for the sound to
      // end.
      AddCompletion(run);
      break;
    default:
      break;
  }
}

// The list is taken by value because the routine outlives the call that starts it; a reference to
// the caller's temporary would dangle after the first wait. The handles are resolved only after
// the delay, when some objects may already be gone.
Routine PlotPartBehaviour::DestroyAfter(std::vector<ObjectRef> objects, float delay) {
  co_await WaitSeconds(delay);
  for (const ObjectRef& object : objects) SceneObject::Destroy(object.Get());
}

Routine PlotPartBehaviour::ShowDialogFace(ObjectRef face, float delay) {
  co_await WaitSeconds(delay);
  // Tested after the wait, since Dialogue starts this routine for each line, also for lines
  // without a face, and a face may be removed during the delay.
  if (face) face->SetActive(true);
}

// Builds the bubble for line i, which must be below Text.size(). It also writes the talker, follow
// target and ring it found back into the event, where later lines, the timed removal and the touch
// step pick them up. Null means that no talker or no template was found.
SceneObject* PlotPartBehaviour::CreateDialogWindow(PlotEvent& pe, std::size_t i) {
  PlotServices& services = PlotManager::Services();
  SceneObject* talker = ActorOf(pe, pe.TalkerID, pe.Talker);
  if (!talker) {
    Log::Error("plot {}: dialogue: no talker {}", Object().Name(), pe.TalkerID);
    return nullptr;
  }
  pe.Talker = ObjectRef(talker);
  SceneObject* bubble = services.Instantiate(pe.DialogName);
  if (!bubble) return nullptr;
  bubble->GetTransform().SetLocalPosition({});
  bubble->GetTransform().SetLocalScale({1, 1, 1});
  // At 15 characters a second a line of 30 characters takes about 2 seconds to type out.
  SetLabel(*bubble, pe.Text[i], pe.IsTypeWriter ? 15 : 0);
  // An authored target is kept; otherwise the talker's locator is looked up once and reused for
  // the following lines.
  if (!pe.FollowTarget) pe.FollowTarget = ObjectRef(services.Locator(*talker, 4));
  // The ring is removed together with each bubble, which empties this handle, so the next line
  // makes a new one. While a ring is still there, no second one is added.
  if (!pe.CheckRing) {
    if (SceneObject* ring = services.Instantiate(kCheckRingTemplate)) {
      pe.CheckRing = ObjectRef(ring);
      if (SceneObject* foot = services.Locator(*talker, 6)) {
        ring->SetParent(foot);
        ring->GetTransform().SetPosition(foot->GetTransform().Position() + Vector3{0, 0.1f, 0});
      }
    }
  }
  if (auto* follow = bubble->AddComponent<zarn::ui::UIFollowTarget>()) {
    follow->target = pe.FollowTarget;
    follow->gameCamera = gameCamera;
    follow->uiCamera = uiCamera;
    follow->disableIfInvisible = false;
    const auto* sprite = bubble->GetComponent<zarn::ui::UISprite>();
    // Half the sprite's height: a bubble 75 high gets an offset of 37.5. Without a sprite the
    // offset is 0.
    follow->Offset = sprite ? static_cast<float>(sprite->Height()) * 0.5f : 0.0f;
  }
  if (pe.DialogEffect == PlotDialogEffectType::Shake) {
    if (auto* shake = bubble->AddComponent<DialogEffect>()) shake->Type = DialogEffectType::Shake;
  }
  return bubble;
}

// Shows the lines one after another in one of two ways. Timed lines close by themselves and the
// event is counted here at the end. Touch lines wait for the player, and ClickCloseDialogWindow
// counts the event when the last one is closed.
Routine PlotPartBehaviour::Dialogue(PlotEvent& pe, std::uint64_t run) {
  PlotServices& services = PlotManager::Services();
  const int k = _currentEventIndex;
  // The event before the current index may have left dialogs showing, and they are hidden first.
  // Index 3 looks at event 2; index 0 has no predecessor, and the upper bound keeps the access
  // inside the list.
  if (k > 0 && k - 1 < static_cast<int>(PlotEventList.size())) {
    PlotEvent& previous = PlotEventList[static_cast<std::size_t>(k - 1)];
    if (previous.TextAndImageDialog) previous.TextAndImageDialog->SetActive(false);
    if (previous.ImageDialog) previous.ImageDialog->SetActive(false);
  }
  if (pe.IsExpression) {
    // The picture stays for its close time, and then the event is done.
    const float close = Entry(pe.CloseTime, 0, 1.0f);
    if (SceneObject* picture = services.Instantiate(kExpressionTemplate)) {
      if (_uiRoot) picture->SetParent(_uiRoot.Get(), false);
      picture->GetTransform().SetLocalScale({1, 1, 1});
      if (auto* follow = picture->AddComponent<zarn::ui::UIFollowTarget>()) {
        follow->target = pe.FollowTarget;
        follow->gameCamera = gameCamera;
        follow->uiCamera = uiCamera;
        follow->disableIfInvisible = false;
      }
      StartRoutine(DestroyAfter({ObjectRef(picture)}, close));
    }
    // The wait stands outside the template check, so a picture that cannot be made still takes its
    // time and the event is counted.
    co_await WaitSeconds(close);
    AddCompletion(run);
    co_return;
  }
  // Nothing to say: done at once (a touch dialogue would wait forever).
  if (std::all_of(pe.Text.begin(), pe.Text.end(), [](const std::string& line) { return line.empty(); })) {
    // all_of is also true for an empty list, so an event without lines ends here too. A single
    // line with text is enough to go on, and empty lines beside it then get their bubble as well.
    AddCompletion(run);
    co_return;
  }
  for (std::size_t i = 0; i < pe.Text.size(); ++i) {
    if (pe.IsClickClose) {
      while (_currentDialogWindow) co_await WaitSeconds(kPollSeconds);
    }
    SceneObject* bubble = CreateDialogWindow(pe, i);
    if (!bubble) {
      SkipEvent(pe, run, "the bubble of line " + std::to_string(i) + " cannot be made");
      co_return;
    }
    const ObjectRef face = i < pe.Dialog_Face.size() ? pe.Dialog_Face[i] : ObjectRef();
    StartRoutine(ShowDialogFace(face, Entry(pe.Dialog_FaceShowTime, i, 0.0f)));
    if (!pe.IsClickClose) {
      _currentDialogWindow = ObjectRef(bubble);
      _currentFace = face;
      const float close = Entry(pe.CloseTime, i, 1.0f);
      StartRoutine(DestroyAfter({ObjectRef(bubble), pe.CheckRing, face}, close));
      // The extra 0.2 seconds let the removal routine finish before the next bubble is made. Three
      // lines at the default of 1 second take about 3.6 seconds in all.
      co_await WaitSeconds(close + 0.2);
      continue;
    }
    if (pe.IsTypeWriter) {
      SceneObject* label = bubble->FindChild("Label");
      const zarn::engine::Handle<zarn::ui::TypewriterEffect> typewriter(label ? label->GetComponent<zarn::ui::TypewriterEffect>() : nullptr);
      co_await WaitFrame();  // the typewriter takes the text on its first frame
      while (Typing(typewriter)) co_await WaitSeconds(kPollSeconds);
    }
    // The bubble is registered only when its text is complete, so a touch during typing does not
    // find it. From here on the handle also holds back the next line until the touch step empties
    // it.
    _currentDialogWindow = ObjectRef(bubble);
    _currentFace = face;
    Log::Message("clickclose..");
    _isClickCloseDialogWindow = true;
  }
  // Touch lines are counted by ClickCloseDialogWindow; counting them here as well would end the
  // part one event too early.
  if (!pe.IsClickClose) AddCompletion(run);
}

// Every line with a panel waits for a touch; there is no timed form. The routine therefore ends
// without counting, and ClickCloseDialogWindow counts the event when as many panels have been
// closed as there are lines.
Routine PlotPartBehaviour::Narration(PlotEvent& pe, std::uint64_t run) {
  PlotServices& services = PlotManager::Services();
  if (pe.NarrationText.empty()) {
    AddCompletion(run);
    co_return;
  }
  for (std::size_t i = 0; i < pe.NarrationText.size(); ++i) {
    while (_currentNarration) co_await WaitSeconds(kPollSeconds);
    SceneObject* panel = services.ShowPanel(4);
    SceneObject* widget = panel ? panel->FindChild(pe.FaceIconType != FaceIconType::None ? "NarrationAndIcon" : "Narration") : nullptr;
    if (!widget) {
      SkipEvent(pe, run, "the narration panel or its widget is missing");
      co_return;
    }
    // The panel is made anew for each line, so its own widget serves as the line's.
    SceneObject* copy = widget;
    copy->SetActive(true);
    copy->GetTransform().SetLocalPosition({});
    copy->GetTransform().SetLocalScale({1, 1, 1});
    if (pe.FaceIconType != FaceIconType::None) {
      SceneObject* icon = copy->FindChild("FaceIcon");
      if (auto* sprite = icon ? icon->GetComponent<zarn::ui::UISprite>() : nullptr) sprite->spriteName = pe.IconName;
    }
    // At 25 characters a second a text of 50 characters takes about 2 seconds. The handle is empty
    // when the text is shown at once, and the wait is skipped.
    const zarn::engine::Handle<zarn::ui::TypewriterEffect> typewriter(
        SetLabel(*copy, pe.NarrationText[i], pe.Narration_IsTypeWriter ? 25 : 0));
    if (typewriter) {
      co_await WaitFrame();
      while (Typing(typewriter)) co_await WaitSeconds(kPollSeconds);
    }
    // The panel is stored rather than the widget in it, so that a touch closes the whole panel and
    // lets the loop go on to the next line.
    _currentNarration = ObjectRef(panel);
    Log::Message("plot: narration, touch close was {}", _isClickCloseDialogWindow);
    _isClickCloseDialogWindow = true;
  }
}

// Line i must be below Air_Text.size(). The dialog is placed after it has been put under the UI
// root, so its position is relative to that root.
SceneObject* PlotPartBehaviour::BuildAirDialog(PlotEvent& pe, std::size_t i) {
  SceneObject* dialog = PlotManager::Services().Instantiate(pe.Air_DialogName);
  if (!dialog) return nullptr;
  if (_uiRoot) dialog->SetParent(_uiRoot.Get(), false);
  dialog->GetTransform().SetLocalPosition({pe.Air_DialogPosition.x, pe.Air_DialogPosition.y, 0.0f});
  dialog->GetTransform().SetLocalScale({1, 1, 1});
  SetLabel(*dialog, pe.Air_Text[i], pe.Air_IsTypeWriter ? 15 : 0);
  return dialog;
}

// Follows the same two ways of closing as Dialogue, with a window that stays open behind the
// lines. A window without lines is shown, counted at once and left open.
Routine PlotPartBehaviour::AirWindow(PlotEvent& pe, std::uint64_t run) {
  if (!pe.AirWindow) {
    SkipEvent(pe, run, "the window is unset");
    co_return;
  }
  pe.AirWindow->SetActive(true);
  if (pe.Air_Text.empty()) {
    AddCompletion(run);
    co_return;
  }
  for (std::size_t i = 0; i < pe.Air_Text.size(); ++i) {
    if (pe.Air_IsClickClose) {
      while (_currentAirDialog) co_await WaitSeconds(kPollSeconds);
    }
    SceneObject* dialog = BuildAirDialog(pe, i);
    if (!dialog) {
      SkipEvent(pe, run, "the dialog of line " + std::to_string(i) + " cannot be made");
      co_return;
    }
    if (!pe.Air_IsClickClose) {
      _currentAirDialog = ObjectRef(dialog);
      std::vector<ObjectRef> closing{ObjectRef(dialog)};
      // The window goes with the last line only: of three lines, the one with i = 2 takes it
      // along. In the touch form the touch step removes it instead.
      if (i + 1 == pe.Air_Text.size()) closing.push_back(pe.AirWindow);
      const float close = Entry(pe.Air_CloseTime, i, 1.0f);
      StartRoutine(DestroyAfter(std::move(closing), close));
      co_await WaitSeconds(close + 0.2);
      continue;
    }
    dialog->SetActive(true);
    SceneObject* label = dialog->FindChild("Label");
    const zarn::engine::Handle<zarn::ui::TypewriterEffect> typewriter(label ? label->GetComponent<zarn::ui::TypewriterEffect>() : nullptr);
    if (typewriter) {
      co_await WaitFrame();
      while (Typing(typewriter)) co_await WaitSeconds(kPollSeconds);
    }
    _currentAirDialog = ObjectRef(dialog);
    Log::Message("clickclose..");
    _isClickCloseDialogWindow = true;
  }
  if (!pe.Air_IsClickClose) AddCompletion(run);
}

Routine PlotPartBehaviour::Rotation(PlotEvent& pe, std::uint64_t run) {
  if (!pe.RotationObject) {
    SkipEvent(pe, run, "the object is unset");
    co_return;
  }
  // Pitch and roll are read once at the start and kept in the target, so only the yaw is meant to
  // change.
  const Vector3 start = pe.RotationObject->GetTransform().EulerAngles();
  const auto target = zarn::engine::Quaternion::Euler(start.x, pe.RotationValue, start.z);
  bool done = false;
  while (!done) {
    // Fetched anew at each step, because the object may be destroyed during the wait at the end of
    // the loop.
    SceneObject* object = pe.RotationObject.Get();
    if (!object) {
      SkipEvent(pe, run, "the object is gone");
      co_return;
    }
    auto& transform = object->GetTransform();
    // Each step covers a share of what is left: a frame of 0.02 seconds gives 0.1, about a tenth
    // of the remaining turn. The turn slows down towards its end, which is why it stops at a
    // tolerance and not at an exact match.
    transform.SetRotation(zarn::engine::Quaternion::Lerp(transform.Rotation(), target, zarn::engine::Time::DeltaTime() * 5.0f));
    // The turn ends when the shortest signed angle between the yaw and the
    // target is below a degree (a target of 0 is reached from either side).
    const float yaw = transform.LocalEulerAngles().y;
    // The remainder lies between -180 and 180. A yaw of 359.5 with a target of 0 gives -0.5 and
    // ends the turn, where the plain difference of 359.5 would keep it going.
    const float gap = std::remainder(yaw - pe.RotationValue, 360.0f);
    done = std::fabs(gap) < 1.0f;
    co_await WaitSeconds(0.033);
  }
  AddCompletion(run);
}

// The touch half of the three bubble routines: it closes what they registered, which frees them to
// show the next line, and counts the event after the last line. All three kinds share
// _dialogCount, so it must be back at 0 when an event ends.
void PlotPartBehaviour::ClickCloseDialogWindow() {
  if (!zarn::engine::Input::GetMouseButtonDown(0) || !_currentPE) return;
  const PlotEvent& pe = *_currentPE;
  if (_currentDialogWindow) {
    Log::Message("del dw");
    Close(_currentDialogWindow);
    SceneObject::Destroy(pe.CheckRing.Get());
    SceneObject::Destroy(_currentFace.Get());
    _currentFace = {};
    // Counts closed lines, not shown ones. With three lines the first two touches only raise the
    // count; the third brings it to 3, resets it and completes the event.
    if (++_dialogCount == static_cast<int>(pe.Text.size())) {
      _dialogCount = 0;
      // This step belongs to no routine with a run of its own, so the completion goes to the
      // current start.
      AddCompletion(run_);
    }
    // Lowered until the routine has the next line ready and raises it again.
    _isClickCloseDialogWindow = false;
  }
  if (_currentNarration) {
    Log::Message("plot: narration closed, count {}", _dialogCount);
    Close(_currentNarration);
    if (++_dialogCount == static_cast<int>(pe.NarrationText.size())) {
      _dialogCount = 0;
      AddCompletion(run_);
    }
    _isClickCloseDialogWindow = false;
  }
  if (_currentAirDialog) {
    Close(_currentAirDialog);
    if (++_dialogCount == static_cast<int>(pe.Air_Text.size())) {
      // The window has stayed open behind all the lines and is removed with the last of them.
      SceneObject::Destroy(pe.AirWindow.Get());
      _dialogCount = 0;
      AddCompletion(run_);
    }
    _isClickCloseDialogWindow = false;
  }
}

}  // namespace ZarnGamePlay
