#pragma once
// The component of the login scene that opens the game: it slides its object
// from (0, -30, -80) to the origin over 0.8 s, shows the logo once the timer
// reaches 0.83 s and hands over to the network start-up at 1.3 s, then starts
// the camera's gyroscope parallax. The timer starts at 0 on the first frame
// and grows after the checks, so each step happens on the first frame that
// begins at or past its delay.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace zarn::ui {
class TweenPosition;
}

namespace ZarnAux {

class UILoadingController : public zarn::engine::Component {
public:
  static constexpr float SCENE_START_POS_Y = -30.0f;
  static constexpr float SCENE_START_POS_Z = -80.0f;
  static constexpr const char* UI_LOGO_URL = "ZarnTemplates/UI/Loading/UI_Loading_Logo";

  float _logoAnimationDelay = 0.83f;
  float _switchNetworkDelay = 1.3f;

  void PlaySceneAnimation();
  void PlayLogoAnimation();
  void ShowSwitchNetworkPanel();

  [[nodiscard]] float Timer() const noexcept { return timer_; }

protected:
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnDeactivated() override;

private:
  bool canPlayLogAnimation_ = false;
  bool canSwitchNetwork_ = false;
  float timer_ = 0.0f;
  zarn::engine::Handle<zarn::ui::TweenPosition> tween_;
};

}  // namespace ZarnAux
