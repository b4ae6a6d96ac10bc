#pragma once
// The full-screen count-down before a real-time player-versus-player battle:
// 3, 2 and 1 for 0.7 s each, then the ready-go picture for 0.5 s (2.6 s in
// all); then the panel closes itself and the battle panel lays out its
// containers. Every show counts from 3 again.
//
// Shown by the server battle through the panel manager (panel name
// "CountDownPanel"); Show stands for the template panel's show: it activates
// the panel's object and starts the count. Fields: "NumberSprite" (a sprite
// whose sprite names are the digits), "ReadyGoTexture" (a texture widget).
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/io/JsonFwd.h"

#include <string>

namespace zarn::ui {
class UISprite;
class UITexture;
}  // namespace zarn::ui

namespace ZarnGameUI {

class CountDownPanel : public zarn::engine::Component {
public:
  static constexpr int kStartCount = 3;
  static constexpr float kDigitSeconds = 0.7f;
  static constexpr float kReadyGoSeconds = 0.5f;

  zarn::ui::UISprite* NumberSprite = nullptr;
  zarn::ui::UITexture* ReadyGoTexture = nullptr;

  // Activates the panel's object and starts the count from 3.
  void OnShowCompleted();
  // Deactivates the panel's object.
  void Close(bool closeAll);
  [[nodiscard]] int CountFlag() const noexcept { return _countFlag; }

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;

private:
  void Bind();
  zarn::engine::Routine Count();

  int _countFlag = kStartCount;
  std::string numberPath_, readyGoPath_;
};

}  // namespace ZarnGameUI
