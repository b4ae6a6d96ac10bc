#pragma once
// The dice of a gambler boss skill. A die rolls for 3 s of game time, then
// shows its face ("plus_" or "minus_" and the number of pips: pips below 1
// are a minus face, so 0 is minus_0) and goes back to the pool 3 s later. A
// fake die first shows a random face (1 to 6, from the cosmetic stream),
// rolls again from 3.8 s to 4.6 s and then shows its true face. A restart of
// the battle (PLAY_AGAIN) deactivates the die at once, its routine with it.
//
// Parts: "DicePips" (sprite), "DiceParticleFx" and, for dice that can be
// fake, "FakeDiceParticleFx".
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

#include <any>
#include <functional>
#include <string>

namespace ZarnNotification {
class ZarnEventArgs;
}
namespace zarn::ui {
class UISprite;
}

namespace ZarnGameUI {

class DiceController : public zarn::engine::Component {
public:
  static constexpr const char* kPlusTemplate = "ZarnTemplates/Skills/Boss/Gambler/DiceContainer_Plus";
  static constexpr const char* kMinusTemplate = "ZarnTemplates/Skills/Boss/Gambler/DiceContainer_Minus";
  // The template of a die of `pips`.
  [[nodiscard]] static const char* TemplateFor(int pips) noexcept { return pips < 1 ? kMinusTemplate : kPlusTemplate; }

  void StartRollingDice(int pips, bool needFake);
  // The false face of a fake die; the cosmetic stream's 1 to 6 unless set.
  std::function<int()> DrawFakeFace;

  [[nodiscard]] const std::string& FaceName() const noexcept { return _sb; }

protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;

private:
  zarn::engine::Routine Roll();
  void ShowFace(int pips);
  void OnPlayAgain(const std::any* sender, ZarnNotification::ZarnEventArgs* e);

  zarn::engine::Handle<zarn::ui::UISprite> DicePips;
  zarn::engine::Handle<zarn::engine::SceneObject> DiceParticleFx;
  zarn::engine::Handle<zarn::engine::SceneObject> FakeDiceParticleFx;
  std::string _sb;
  int _pips = 0;
  int _fakePips = 0;
  bool _needFake = false;
};

}  // namespace ZarnGameUI
