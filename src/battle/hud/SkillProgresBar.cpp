/*
 * Drives a cast bar from the steps that CastProgress reports. InitProgressBar binds the actor's
 * current skill, picks the plain or the segmented slider and starts the progress; OnFrame then
 * advances it and passes each step to Follow, which restarts the count-down or closes the bar. Bus
 * events can cut this short, at once or after a delayed hide held in _configNoneModeRoutine. The
 * record in _skillItem and the flag _isBossSkill, both set at the start of a cast, decide the look
 * and whether operate hints are posted.
 */
#include "battle/hud/SkillProgresBar.h"

#include "battle/actors/Actor.h"
#include "battle/hud/BattleHudServices.h"
#include "battle/hud/CountDownLabel.h"
#include "battle/hud/WidgetCopy.h"
#include "battle/skills/Skill.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UIGrid.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIProgressBar.h"
#include "platform/ui/UISprite.h"
#include "shell/Events.h"
#include "shell/ZarnEventArgs.h"

#include <algorithm>

namespace ZarnGameUI {

using zarn::engine::SceneObject;
using zarn::engine::WaitSeconds;
using ZarnGamePlay::SkillOperationHint;
using ZarnNotification::ArgKeys;
using ZarnNotification::EventHandler;
using ZarnNotification::Events;

ZARN_COMPONENT(SkillProgresBar);

namespace {

constexpr float kInterruptedSeconds = 0.5f;

// Null when the path is empty, leads to no object, or the object lacks the component.
template <class T>
T* ComponentAt(SceneObject& from, const std::string& path) {
  SceneObject* o = path.empty() ? nullptr : zarn::ui::ResolvePath(from, path);
  return o ? o->GetComponent<T>() : nullptr;
}

// A missing bar, or a foreground that is not a sprite, is left as it is.
void SetForegroundSprite(zarn::ui::UIProgressBar* bar, const char* name) {
  if (auto* sprite = bar ? dynamic_cast<zarn::ui::UISprite*>(bar->Foreground()) : nullptr) sprite->spriteName = name;
}

void ShowBar(zarn::ui::UIProgressBar* bar, bool shown) {
  if (bar) bar->Object().SetActive(shown);
}

}  // namespace

// Only the paths are kept here; Bind resolves them when the component is created. A name without a
// path is not stored, so its member stays null and the code that uses it has to check.
void SkillProgresBar::Deserialize(const zarn::io::Json& fields) {
  const zarn::ui::Fields f(fields, "SkillProgresBar");
  for (const char* name : {"Widget", "ProgressBar", "NameLabel", "SkillIcon", "SkillIconContainer", "CountDownGo", "OP_Hint",
                           "NormalSlider", "MultistageInterruptGrid", "MultistageInterruptSlider",
                           "MultistageInterruptTemplate"}) {
    std::string path;
    f.Read(name, path);
    if (!path.empty()) paths_.emplace_back(name, std::move(path));
  }
}

// A member that is already set is kept, so a reference assigned beforehand wins over the
// template's path.
void SkillProgresBar::Bind() {
  SceneObject& self = Object();
  for (const auto& [name, path] : paths_) {
    if (name == "Widget" && !Widget) Widget = ComponentAt<zarn::ui::UIWidget>(self, path);
    else if (name == "ProgressBar" && !ProgressBar) ProgressBar = zarn::ui::ResolvePath(self, path);
    else if (name == "NameLabel" && !NameLabel) NameLabel = ComponentAt<zarn::ui::UILabel>(self, path);
    else if (name == "SkillIcon" && !SkillIcon) SkillIcon = ComponentAt<zarn::ui::UITexture>(self, path);
    else if (name == "SkillIconContainer" && !SkillIconContainer) SkillIconContainer = zarn::ui::ResolvePath(self, path);
    else if (name == "CountDownGo" && !CountDownGo) CountDownGo = zarn::ui::ResolvePath(self, path);
    else if (name == "OP_Hint" && !OP_Hint) OP_Hint = ComponentAt<zarn::ui::UILabel>(self, path);
    else if (name == "NormalSlider" && !NormalSlider) NormalSlider = ComponentAt<zarn::ui::UIProgressBar>(self, path);
    else if (name == "MultistageInterruptGrid" && !MultistageInterruptGrid)
      MultistageInterruptGrid = ComponentAt<zarn::ui::UIGrid>(self, path);
    else if (name == "MultistageInterruptSlider" && !MultistageInterruptSlider)
      MultistageInterruptSlider = ComponentAt<zarn::ui::UIProgressBar>(self, path);
    else if (name == "MultistageInterruptTemplate" && !MultistageInterruptTemplate)
      MultistageInterruptTemplate = zarn::ui::ResolvePath(self, path);
  }
  // Looked up after the loop, so it also works when CountDownGo was set before Bind ran.
  if (CountDownGo) _countDownLable = CountDownGo->GetComponent<CountDownLabel>();
}

void SkillProgresBar::OnCreated() { Bind(); }

void SkillProgresBar::OnActivated() {
  subscriptions_.Subscribe({
      {Events::SKILL_IS_INTERRUPTING, EventHandler::Bind<&SkillProgresBar::OnSkillInterrupting>(this)},
      {Events::SKILL_ADD_INTERRUPT_COUNT, EventHandler::Bind<&SkillProgresBar::OnSkillAddInterrupt>(this)},
      {Events::PLAY_AGAIN, EventHandler::Bind<&SkillProgresBar::OnPlayAgain>(this)},
  });
}

void SkillProgresBar::OnDeactivated() {
  subscriptions_.Release();
  // Dropping the handle keeps the next InitProgressBar from trying to stop a routine of an earlier
  // activation.
  _configNoneModeRoutine = {};
}

// Despite the name, this and HideSkillIconContainer act on the alpha of Widget, not on
// SkillIconContainer. The object stays active, so a hidden bar still gets its bus events.
void SkillProgresBar::ShowSkillIconContainer() {
  if (Widget) Widget->SetAlpha(1);
}
void SkillProgresBar::HideSkillIconContainer() {
  if (Widget) Widget->SetAlpha(0);
}

void SkillProgresBar::InitProgressBar(ZarnGamePlay::Actor& actor) {
  // Runs before the test for a skill, so an actor without one still stops the previous cast's
  // progress.
  _progress.Stop();
  if (!actor.CurrentSkill) return;
  _skill = actor.CurrentSkill;
  _skillItem = _skill->Item;
  _actorId = actor.ActorId;
  _actor = zarn::engine::Handle<ZarnGamePlay::Actor>(&actor);
  _opHintType = _skillItem->BossSkillBarOperationHint;
  if (actor.Object().CompareTag("Boss")) _isBossSkill = true;
  // A hide still pending from an interruption would otherwise call Close in the middle of the new
  // cast.
  if (_configNoneModeRoutine) {
    StopRoutine(_configNoneModeRoutine);
    _configNoneModeRoutine = {};
  }
  if (SkillIcon) SkillIcon->texture = _skillItem->Icon;
  if (NameLabel) NameLabel->SetText(_skillItem->Name);
  if (_isBossSkill) {
    ShowSkillIconContainer();
    if (OP_Hint && _opHintType != SkillOperationHint::None) {
      // The text key ends in the hint's number: a type with the value 2 reads
      // "skill_operationHint_2".
      OP_Hint->SetText(BattleHudServices::Get().Text("skill_operationHint_" + std::to_string(static_cast<int>(_opHintType)), {}));
    }
  }
  zarn::ui::UIProgressBar* slider = nullptr;
  // The record's count of needed hits picks the slider: 0 or 1 uses the plain one, 2 or more the
  // segmented one. This also keeps a count of 0 away from the division in LayOutSegments.
  if (_skillItem->InterruptCount < 2) {
    ShowBar(MultistageInterruptSlider, false);
    slider = NormalSlider;
    ShowBar(slider, true);
    if (_isBossSkill) {
      // An operation hint takes precedence, so a skill that has one and can also be interrupted
      // does not get the yellow bar. Setting the sprite for each boss cast also replaces the
      // interrupted look a previous cast may have left.
      SetForegroundSprite(slider, _opHintType != SkillOperationHint::None ? "boss_sick_skill_progress_bar"
                                  : _skillItem->CanBeInterrupt           ? "skill_bar_boss_yellow"
                                                                         : "skill_bar_boss_grey");
    }
  } else {
    ShowBar(NormalSlider, false);
    // Without a segmented slider the plain one, switched off just above, is chosen and switched on
    // again; the order of these calls matters.
    slider = MultistageInterruptSlider ? MultistageInterruptSlider : NormalSlider;
    ShowBar(slider, true);
    LayOutSegments(_skillItem->InterruptCount);
  }
  const CastProgress::Step step = _progress.Start(actor, *_skill, slider);
  // The sing counts the record's sing down, the drain its own length.
  if (step == CastProgress::Step::Going) StartCountDown(_skillItem->SingDuration);
  Follow(step);
  PostOperateHint(true);
}

// The count must be at least 1. Integer division gives 3 segments 198 each and 4 segments 148
// each, which leaves 2 of the 594 unused. Segments are kept between casts and copied from the
// template only when too few exist.
void SkillProgresBar::LayOutSegments(int count) {
  const int width = kSegmentsWidth / count;
  const std::size_t n = static_cast<std::size_t>(count);
  SceneObject* grid = MultistageInterruptGrid ? &MultistageInterruptGrid->Object() : nullptr;
  while (MultistageInterruptList.size() < n && MultistageInterruptTemplate && grid) {
    SceneObject& copy = CopyWidgetObject(*MultistageInterruptTemplate, *grid);
    copy.GetTransform().SetLocalScale(zarn::engine::Vector3::One());
    MultistageInterruptList.push_back(copy.GetComponent<zarn::ui::UISprite>());
  }
  for (std::size_t i = 0; i < MultistageInterruptList.size(); ++i) {
    zarn::ui::UISprite* segment = MultistageInterruptList[i];
    if (!segment) continue;
    // Brings back segments that hits took away in an earlier cast and hides the surplus: after a
    // cast with 5, one with 3 switches off the last two.
    segment->Object().SetActive(i < n);
    if (i < n) segment->SetWidth(width);
  }
  // Can be lower than the count when the template or the grid is missing, so OnSkillAddInterrupt
  // limits its index by this value.
  _laidOutSegments = static_cast<int>(std::min(n, MultistageInterruptList.size()));
  if (MultistageInterruptGrid) {
    // The cells take the segments' new width, and Reposition follows once widths and active states
    // are final.
    MultistageInterruptGrid->cellWidth = static_cast<float>(width);
    MultistageInterruptGrid->Reposition();
  }
}

// Going needs no action because the count-down runs by itself; restarting it here would reset it
// on each frame.
void SkillProgresBar::Follow(CastProgress::Step step) {
  switch (step) {
    case CastProgress::Step::Going:
      break;
    case CastProgress::Step::OutputStarted:
      StartCountDown(_progress.OutputingDuration());
      break;
    case CastProgress::Step::Ended:
      Close();
      break;
  }
}

void SkillProgresBar::StartCountDown(float seconds) {
  if (_countDownLable) _countDownLable->StartCountDown(seconds, CountDownLabel::CountDownType::ShowMilliSecondsType, false);
}

void SkillProgresBar::OnFrame() { Follow(_progress.Advance(zarn::engine::Time::DeltaTime())); }

// The common end of a cast. For a boss skill it posts the false that matches the true from
// InitProgressBar, which is how the buttons learn to drop their hint.
void SkillProgresBar::Close() {
  _progress.Stop();
  HideSkillIconContainer();
  if (_isBossSkill) PostOperateHint(false);
}

void SkillProgresBar::PostOperateHint(bool isHintStart) const {
  // The flag is set only after InitProgressBar has stored a record, so a bar that never started,
  // closed by PLAY_AGAIN, does not read _skillItem here.
  if (_isBossSkill) CastProgress::PostOperateHint(_skillItem->OperationHint, isHintStart);
}

void SkillProgresBar::OnSkillInterrupting(const std::any*, ZarnNotification::ZarnEventArgs* e) {
  const int* actorId = e ? e->Data().Get(ArgKeys::actorId) : nullptr;
  // The event reaches every listening bar, so one for another actor, or one that arrives while no
  // cast is running, is ignored.
  if (!actorId || *actorId != _actorId || Mode() == ProgressMode::None) return;
  if (_countDownLable) _countDownLable->StopCountDown();
  if (!_isBossSkill) {
    Close();
    return;
  }
  // The bar freezes where it is, shows the interrupted look, then goes.
  _progress.Stop();
  // Only the plain bar changes its sprite; a segmented one keeps its foreground.
  if (_skillItem->InterruptCount <= 1) SetForegroundSprite(Slider(), "skill_bar_beInterrupt");
  // The handle is kept so that a new cast can cancel the hide. Until Close runs, the operate hint
  // stays open as well.
  _configNoneModeRoutine = StartRoutine(CloseAfterInterrupt());
}

zarn::engine::Routine SkillProgresBar::CloseAfterInterrupt() {
  co_await WaitSeconds(kInterruptedSeconds);
  // Cleared before closing, as the routine is about to end and a later cast must not try to stop
  // it.
  _configNoneModeRoutine = {};
  Close();
}

void SkillProgresBar::OnSkillAddInterrupt(const std::any*, ZarnNotification::ZarnEventArgs* e) {
  const int* actorId = e ? e->Data().Get(ArgKeys::actorId) : nullptr;
  const int* skillId = e ? e->Data().Get(ArgKeys::skillId) : nullptr;
  if (!actorId || !skillId || !_skill || *actorId != _actorId || *skillId != _skill->ItemID()) return;
  // Without segments the upper bound below would be -1, and std::clamp is undefined when the low
  // bound exceeds the high one.
  if (_laidOutSegments < 1) return;
  // The remaining hits name the segment; a count beyond the laid-out
  // segments takes the last one.
  const int index = std::clamp(_skill->InterruptCount, 0, _laidOutSegments - 1);
  // With 3 segments, a hit that leaves 2 to go hides index 2, the next hides 1 and the last hides
  // 0, so they vanish from the end of the list. A remaining count of 5 would be clamped to 2.
  if (auto* segment = MultistageInterruptList[static_cast<std::size_t>(index)]) segment->Object().SetActive(false);
}

// Applies whatever the actor, and closes at once without the interrupted look.
void SkillProgresBar::OnPlayAgain(const std::any*, ZarnNotification::ZarnEventArgs*) {
  if (_countDownLable) _countDownLable->StopCountDown();
  Close();
}

}  // namespace ZarnGameUI
