/*
 * Runs a timed sequence of digit sprites and a closing picture in a routine, then asks the battle
 * UI to refresh its containers and deactivates itself. OnShowCompleted prepares the first digit,
 * and Count only changes what follows.
 */
#include "battle/hud/CountDownPanel.h"

#include "battle/flow/BattleMainUI.h"
#include "battle/flow/BattleManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UISprite.h"

namespace ZarnGameUI {

using zarn::engine::WaitSeconds;

ZARN_COMPONENT(CountDownPanel);

void CountDownPanel::Deserialize(const zarn::io::Json& fields) {
  const zarn::ui::Fields f(fields, "CountDownPanel");
  f.Read("NumberSprite", numberPath_);
  f.Read("ReadyGoTexture", readyGoPath_);
}

void CountDownPanel::OnCreated() { Bind(); }

void CountDownPanel::Bind() {
  auto bind = [&]<class T>(const std::string& path, T*& out) {
    // Keeps what is already bound, so the repeated call on each show only fills gaps.
    if (out || path.empty()) return;
    if (zarn::engine::SceneObject* o = zarn::ui::ResolvePath(Object(), path)) out = o->GetComponent<T>();
  };
  bind(numberPath_, NumberSprite);
  bind(readyGoPath_, ReadyGoTexture);
}

void CountDownPanel::OnShowCompleted() {
  Object().SetActive(true);
  Bind();
  // An older Count still waiting would lower the same _countFlag and make the digits run too fast.
  StopAllRoutines();
  // A second show counts from the start again.
  _countFlag = kStartCount;
  if (NumberSprite) {
    NumberSprite->SetAlpha(1);
    NumberSprite->spriteName = std::to_string(_countFlag);
  }
  if (ReadyGoTexture) ReadyGoTexture->SetAlpha(0);
  StartRoutine(Count());
}

void CountDownPanel::Close(bool) { Object().SetActive(false); }

zarn::engine::Routine CountDownPanel::Count() {
  // The 3 is already showing, so each pass waits first: after 0.7 s comes 2, after 1.4 s 1, and
  // after 2.1 s the picture.
  while (_countFlag >= 1) {
    co_await WaitSeconds(kDigitSeconds);
    --_countFlag;
    if (_countFlag >= 1) {
      if (NumberSprite) NumberSprite->spriteName = std::to_string(_countFlag);
    } else {
      if (NumberSprite) NumberSprite->SetAlpha(0);
      if (ReadyGoTexture) ReadyGoTexture->SetAlpha(1);
    }
  }
  co_await WaitSeconds(kReadyGoSeconds);
  // Looked up after the waits, and skipped if there is no manager or battle UI by then.
  if (ZarnGamePlay::BattleManager* manager = ZarnGamePlay::BattleManager::Instance.Get()) {
    if (auto panel = manager->BattleUI()) panel->RefreshContainerState();
  }
  Close(true);
}

}  // namespace ZarnGameUI
