#pragma once
// The waiting circle, shown while a panel opens or a game-server request
// waits for its reply. Nothing is visible for the first second; then the
// circle shows, and for a request also a count-down from 30 s. A request
// still waiting after 10 s has the connection re-established once; after
// 30 s it is declared timed out. Frame times over 1 s count as 1 s, and a
// pause of the application restarts the timers.
//
// Main thread. The game-server session owns the one that times its
// connection attempts and requests: it shows it (Show), hides it (Hide) and
// drives it: Tick each frame with the real time elapsed on its clock,
// NoteReplyProgress while a reply arrives, OnApplicationPause on pause and
// resume. Tests drive the same calls with a simulated clock.
#include <memory>
#include <string>

namespace zarn::engine {
class SceneObject;
}
namespace zarn::ui {
class UILabel;
}

namespace ZarnGameUI {

class PanelLoadingCircle {
public:
  static constexpr float TIME_OUT_DURATION = 30.0F;
  static constexpr float RECONNECT_INTERNAL = 10.0F;

  // What the circle asks of the game-server connection. The default goes to
  // the connection component (and does nothing without one).
  class Connection {
  public:
    virtual ~Connection() = default;
    // The game-server state is None (0): no session to re-establish.
    [[nodiscard]] virtual bool IsStateNone();
    virtual void ReadyToInitPomelo();
    virtual void RequestTimeOut();
  };

  explicit PanelLoadingCircle(std::shared_ptr<Connection> connection = nullptr);

  // The widgets; any may be null (then only the state below changes).
  zarn::engine::SceneObject* LoadingCircle = nullptr;
  zarn::engine::SceneObject* CountDownContainer = nullptr;
  zarn::ui::UILabel* CountDownLabel = nullptr;

  // Activates the panel and starts a wait; isRequest times a request.
  void Show(bool isRequest);
  // Deactivates the panel: the wait ends.
  void Hide();
  void SetRequestTimingState(bool state);
  // Hides the circle while the panel stays active.
  void HideCircling();
  // Bytes of the awaited reply arrived: the reconnect and time-out waits of a
  // timed request count again from now (the count-down reads its full time
  // less the circle's delay); the circle stays as it is.
  void NoteReplyProgress();
  void OnActivated();
  void OnApplicationPause(bool paused);
  // One frame of unscaled time, in seconds.
  void Tick(float unscaledDeltaTime);

  [[nodiscard]] bool IsActive() const noexcept { return active_; }
  [[nodiscard]] bool IsCircleVisible() const noexcept { return circleVisible_; }
  [[nodiscard]] bool IsCountDownVisible() const noexcept { return countDownVisible_; }
  [[nodiscard]] const std::string& CountDownText() const noexcept { return countDownText_; }
  // The seconds left on the count-down for a wait of timer seconds: cut
  // toward zero, never below 0.
  [[nodiscard]] static int SecondsLeft(float timer) noexcept;
  // "Waiting_Duration" with {1} = seconds, or the English text without it.
  [[nodiscard]] static std::string CountDownTextFor(int seconds);

private:
  void SetCircle(bool visible);
  void SetCountDown(bool visible);
  void RefreshCountDown();
  void CheckReconnect();

  std::shared_ptr<Connection> connection_;
  bool active_ = false;
  bool circleVisible_ = false;
  bool countDownVisible_ = false;
  std::string countDownText_;

  float _timer = 0;
  float _delayTime = 1.0F;
  bool _isShowingCircle = false;
  bool _isRequestTiming = false;
  bool _appIsPausing = false;
  float _reconnectTimer = 0;
  bool _isReconnecting = false;
};

}  // namespace ZarnGameUI
