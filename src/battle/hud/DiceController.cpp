/*
 * Plays a dice roll as particle effects followed by a face sprite, optionally revealing a false
 * face and rolling again before the real one. StartRollingDice stores the result and the Roll
 * routine reveals it. While the object is active, a play-again notification stops the routine and
 * switches the object off.
 */
#include "battle/hud/DiceController.h"

#include "battle/actors/ActorServices.h"
#include "battle/hud/HudParts.h"
#include "battle/hud/HudServices.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UISprite.h"
#include "shell/EventHandler.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"

#include <cstdlib>

namespace ZarnGameUI {

ZARN_COMPONENT(DiceController);

using ZarnNotification::EventHandler;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;

namespace {
constexpr double kRollSeconds = 3.0;
constexpr double kFakeFaceSeconds = 0.8;
constexpr double kSecondRollSeconds = 0.8;
constexpr float kPoolDelay = 3.0f;

void Show(zarn::engine::SceneObject* object, bool shown) {
  if (object) object->SetActive(shown);
}
}  // namespace

void DiceController::OnCreated() {
  _sb.reserve(16);
  DicePips = PartOf<zarn::ui::UISprite>(Object(), "DicePips");
  DiceParticleFx = FindPart(Object(), "DiceParticleFx");
  FakeDiceParticleFx = FindPart(Object(), "FakeDiceParticleFx");
}

void DiceController::OnActivated() {
  NotificationCenter::GetInstance().AddEventHandler(Events::PLAY_AGAIN, EventHandler::Bind<&DiceController::OnPlayAgain>(this));
}

void DiceController::OnDeactivated() {
  // Binds the same method and object as OnActivated, so that the removal matches what was added.
  NotificationCenter::GetInstance().RemoveEventHandler(Events::PLAY_AGAIN, EventHandler::Bind<&DiceController::OnPlayAgain>(this));
}

void DiceController::StartRollingDice(int pips, bool needFake) {
  Show(DiceParticleFx.Get(), true);
  Show(FakeDiceParticleFx.Get(), false);
  if (zarn::ui::UISprite* face = DicePips.Get()) face->SetAlpha(0);
  _pips = pips;
  _needFake = needFake;
  // Without a fake this equals pips, so the first reveal in Roll serves both cases. DrawFakeFace,
  // when set, replaces the random draw.
  _fakePips = needFake ? (DrawFakeFace ? DrawFakeFace() : zarn::engine::Random::Cosmetic().Range(1, 7)) : pips;
  StartRoutine(Roll());
}

void DiceController::ShowFace(int pips) {
  // 4 gives "plus_4" and -2 gives "minus_2"; 0 counts as minus and gives "minus_0".
  _sb = pips < 1 ? "minus_" : "plus_";
  _sb += std::to_string(std::abs(pips));
  if (zarn::ui::UISprite* face = DicePips.Get()) face->spriteName = _sb;
}

zarn::engine::Routine DiceController::Roll() {
  co_await zarn::engine::WaitSeconds(kRollSeconds);
  ShowFace(_fakePips);
  Show(DiceParticleFx.Get(), false);
  if (zarn::ui::UISprite* face = DicePips.Get()) face->SetAlpha(1);
  // Requested at the first reveal for both cases. A second roll needs another 0.8 + 0.8 = 1.6 s,
  // so those two waits must together stay below kPoolDelay.
  Hud::Pool().Store(&Object(), kPoolDelay);
  if (!_needFake) co_return;
  co_await zarn::engine::WaitSeconds(kFakeFaceSeconds);
  // The false face shows from 3 s to 3.8 s, and the real one appears at 4.6 s.
  if (zarn::ui::UISprite* face = DicePips.Get()) face->SetAlpha(0);
  Show(FakeDiceParticleFx.Get(), true);
  co_await zarn::engine::WaitSeconds(kSecondRollSeconds);
  ShowFace(_pips);
  Show(FakeDiceParticleFx.Get(), false);
  if (zarn::ui::UISprite* face = DicePips.Get()) face->SetAlpha(1);
}

void DiceController::OnPlayAgain(const std::any*, ZarnNotification::ZarnEventArgs*) {
  // Stopped first, so that no pending step of Roll changes the face or effects afterwards.
  StopAllRoutines();
  Object().SetActive(false);
}

}  // namespace ZarnGameUI
