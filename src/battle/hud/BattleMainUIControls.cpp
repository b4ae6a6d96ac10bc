// The battle panel's controls: the auto-battle toggle, the battle speed with
// its unlock levels, the team strategy orders with their cool-down, and the
// music. The auto-battle and speed choices are remembered by the coordinator
// in the local settings.
#include "battle/hud/BattleMainUI.h"
#include "battle/hud/BattleMainUIHelpers.h"
#include "config/GlobalConstants.h"
#include "platform/engine/Log.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UIToggle.h"
#include "records/maps/MapLevelItem.h"

#include <exception>

namespace ZarnGameUI {

using namespace hud;
using zarn::engine::Log;
using zarn::engine::SceneObject;
using ZarnGamePlay::OperationModes;

namespace {

// Turns the player's progress and saved choices into lock flags and starting values, which the
// click handlers then obey. Speed changes go through _currentTimeScale and ApplyTimeScale, which
// hands the matching factor to the battle manager. Auto-battle changes go through the toggle's
// value, and its change handler saves the choice and switches the operation mode. The two strategy
// orders share one cool-down, started by ResetStrategy and run down by StepStrategy.
constexpr const char* kTextTips = "TextTipsPanel";

// A level that cannot be read costs only its name: the error is logged and the lock tip shows an
// empty text.
std::string LevelName(int levelId) {
  try {
    return ZarnGamePlay::MapLevelItem(levelId)->Name;
  } catch (const std::exception& e) {
    Log::Error("battle panel: map level {} cannot be read: {}", levelId, e.what());
    return {};
  }
}

void ShowTip(std::string text) { Services().ShowTipPanel(kTextTips, {std::move(text)}); }

}  // namespace

void BattleMainUI::ConfigAutoBattleContainer() {
  const BattleManager* manager = Manager();
  if (!manager) return;
  const ZarnGamePlay::MapLevelItem& level = manager->CurrentMapLevelItem();
  // When the setting is 0, levels of area type 2 leave the container, the locks and the speed as
  // they were.
  if (static_cast<int>(Services().GlobalSetting("is_enable_boss_autobattle")) == 0 && level->AreaType == 2) return;
  using M = BattleModules;
  switch (Mode()) {
    case M::PVE_Normal:
    case M::PVE_Crusade_Monster:
    case M::PVE_Crusade_Hero:
    case M::PVE_ENDLESS_CHALLENGE:
    case M::PVE_Spiling:
    case M::PVE_Endless_Tower: {
      SetActive(AutoBattleContainer, true);
      const int autoLevel = static_cast<int>(Services().GlobalSetting("unlock_level_autobattle"));
      const int speed2Level = static_cast<int>(Services().GlobalSetting("unlock_level_timescale_2"));
      const int speed3Level = static_cast<int>(Services().GlobalSetting("unlock_level_timescale_3"));
      const int progress = Services().PlayerDataInt("user_mission&&progress");
      // With speed levels of 10 and 20, progress 5 locks the speed at step 1, progress 15 allows
      // step 2 and keeps step 3 locked, and progress 20 unlocks all.
      if (progress < speed2Level) {
        _isTimeScaleLock = true;
        _currentTimeScale = 1;
        SetActive(_timeScaleLock, true);
        // One name serves both speed locks, as it holds the next level to reach.
        _unlockTimeScaleName = LevelName(speed2Level);
      } else {
        _isTimeScaleLock = false;
        _currentTimeScale = manager->TimeScaleBattleOnDisk;
        SetActive(_timeScaleLock, false);
        _isTimeScale3Lock = progress < speed3Level;
        if (_isTimeScale3Lock) {
          _unlockTimeScaleName = LevelName(speed3Level);
          // A saved step 3 that is locked for this player falls back to step 1, not 2.
          if (_currentTimeScale >= 3) _currentTimeScale = 1;
        }
      }
      // Applied before the auto-battle part, which may return early.
      ApplyTimeScale();
      if (progress < autoLevel) {
        // Set before the toggle is moved: the change handler does not save while this lock is on,
        // so the forced off does not replace the player's saved choice.
        _isAutoBattleLock = true;
        if (_autoBattleToggle) _autoBattleToggle->SetValue(false);
        SetActive(_autoBattleLock, true);
        _unlockAutoLevelName = LevelName(autoLevel);
        return;
      }
      _isAutoBattleLock = false;
      if (_autoBattleToggle) _autoBattleToggle->SetValue(manager->AutoBattleOnDisk);
      SetActive(_autoBattleLock, false);
      break;
    }
    // Arena and duel take nothing from progress or the saved choices: both controls are unlocked,
    // at step 1 and with the toggle off.
    case M::PVE_Arena:
    case M::PVE_DUEL:
      SetActive(AutoBattleContainer, true);
      _isTimeScaleLock = false;
      _isTimeScale3Lock = false;
      _currentTimeScale = 1;
      SetActive(_timeScaleLock, false);
      ApplyTimeScale();
      _isAutoBattleLock = false;
      if (_autoBattleToggle) _autoBattleToggle->SetValue(false);
      SetActive(_autoBattleLock, false);
      break;
    default:
      break;
  }
}

// _currentTimeScale is a step counted from 1, not the factor itself. Step 2 picks scales[1] and
// shows x2, and the clamp keeps the index inside the table even for an odd saved value.
void BattleMainUI::ApplyTimeScale() {
  const auto& scales = ZarnAux::GlobalConstants::BattleTimeScale;
  const int step = std::clamp(static_cast<int>(_currentTimeScale), 1, static_cast<int>(scales.size()));
  if (BattleManager* manager = Manager()) manager->SetBattleTimeScale(scales[step - 1]);
  SetText(TimeScaleLabel, "x" + std::to_string(step));
}

// Steps run 1, 2, 3 and back to 1. While step 3 is locked, a click at step 2 shows the tip and
// goes back to 1.
void BattleMainUI::OnTimeScaleBtnClicked() {
  if (_isTimeScaleLock) {
    ShowTip(Text("time_scale_lock", {_unlockTimeScaleName}));
    return;
  }
  float next = _currentTimeScale + 1;
  if (next >= 3 && _isTimeScale3Lock) {
    ShowTip(Text("time_scale_unlock_nextLevel", {_unlockTimeScaleName}));
    next = 1;
  }
  _currentTimeScale = next > 3 ? 1 : next;
  ApplyTimeScale();
  // The arena always starts at step 1, so a speed chosen there is not saved over the choice for
  // other battles.
  if (Mode() != BattleModules::PVE_Arena) {
    if (BattleManager* manager = Manager()) manager->SetTimeScaleStateOnDisk(_currentTimeScale);
  }
}

// Only moves the toggle; saving and the operation mode follow in OnAutoBattleToggleChanged.
void BattleMainUI::SetAutoBattleState(bool state) {
  if (_autoBattleToggle) _autoBattleToggle->SetValue(state);
}

void BattleMainUI::SetAutoBattleToggleValue(bool toggleValue) { SetAutoBattleState(toggleValue); }

void BattleMainUI::OnAutoBattleToggleClick(SceneObject*) {
  if (!_autoBattleToggle) return;
  if (Mode() == BattleModules::PVP_Chaos) {
    // The server's answer sets the toggle.
    Services().ChangeAutoBattle(!_autoBattleToggle->Value());
    return;
  }
  _autoBattleToggle->SetValue(!_autoBattleToggle->Value());
}

// Runs after the toggle's value has changed, by click or by code. Switching on while locked is
// undone with a tip; otherwise the choice is saved, except in the arena, and the operation mode
// follows the toggle.
void BattleMainUI::OnAutoBattleToggleChanged() {
  if (!_autoBattleToggle) return;
  BattleManager* manager = Manager();
  if (_isAutoBattleLock) {
    if (_autoBattleToggle->Value()) {
      ShowTip(Text("auto_battle_lock", {_unlockAutoLevelName}));
      // Runs this handler once more, with the toggle off.
      _autoBattleToggle->SetValue(false);
      return;
    }
  } else if (manager && Mode() != BattleModules::PVE_Arena) {
    manager->SetAutoBattleStateOnDisk(_autoBattleToggle->Value());
  }
  // Also reached with a locked toggle that is off, so the undo above ends in manual operation
  // without being saved.
  if (manager) {
    manager->Services().Client->SetCurrentOperationMode(_autoBattleToggle->Value() ? OperationModes::Automatic
                                                                                   : OperationModes::Manually);
  }
}

// --- team strategy

void BattleMainUI::ResetStrategy() {
  // The cover starts full and shrinks as the cool-down passes.
  if (_strategyBtnCover) _strategyBtnCover->SetFillAmount(1);
  _strategyTimer = 0;
  _strategyIsReady = false;
}

// With an interval of 10 and steps of 0.5, the cover loses 0.05 a step and is gone after 20.
// Readiness hangs on the timer, not the cover, so it works without the widget.
void BattleMainUI::StepStrategy(float dt) {
  if (_strategyIsReady) return;
  if (_strategyBtnCover) _strategyBtnCover->SetFillAmount(_strategyBtnCover->FillAmount() - dt / _strategyInterval);
  _strategyTimer += dt;
  if (_strategyTimer >= _strategyInterval) {
    // Removes what rounding in the many small subtractions may have left.
    if (_strategyBtnCover) _strategyBtnCover->SetFillAmount(0);
    _strategyIsReady = true;
  }
}

// Ignored during the cool-down. The buttons swap, so only the opposite order is offered next, and
// it has to wait for the same cool-down.
void BattleMainUI::OnTogetherClick() {
  if (!_strategyIsReady) return;
  ResetStrategy();
  SetActive(_togetherButton, false);
  SetActive(_separationButton, true);
  Services().SetPlayerTeamStrategyMoving(1);
}

void BattleMainUI::OnSeparateClick() {
  if (!_strategyIsReady) return;
  ResetStrategy();
  SetActive(_togetherButton, true);
  SetActive(_separationButton, false);
  Services().SetPlayerTeamStrategyMoving(2);
}

// Made transparent until ShowBossInfoContainer sets the alpha to 1; the first cool-down starts
// here already.
void BattleMainUI::ConfigStrategyBtnContainer() {
  SetAlpha(StrategyBtnContainer, 0);
  ResetStrategy();
}

void BattleMainUI::OnMusicButtonClicked() {
  _isMusicPlaying = !_isMusicPlaying;
  if (_isMusicPlaying) Services().PlayBgMusic();
  else Services().StopBgMusic();
}

}  // namespace ZarnGameUI
