#pragma once
// The persistent component that talks to the application's own Android
// activity (screenshots, camera photos, local notifications, restart, the
// permission settings, the QQ group, the back key), and the ping loop that
// measures the round trip to the game gateway for the signal indicator.
//
// The ping loop runs in rounds: a ping to the gateway's address (time-out
// 2.2 s: 22 polls 0.1 s apart), then a 5 s pause, then the next round. The
// gateway's host is looked up off the main thread (Init) with a 5 s time-out;
// a look-up that fails or times out, and a ping that fails or times out, set
// PingValue to -1 and the loop goes on: the next round looks the host up
// again when it has no address. The back key's double press counts 0.2 s.
// Every wait counts real time on the monitor's steady clock (SetClock; tests
// give one they move), never frame time.
//
// Values from the device are checked: a permission name of fewer than three
// dot-separated pieces, an empty or relative screenshot path and an empty
// expansion-file folder are logged and ignored; a notification delay that
// does not fit in milliseconds is refused. Main thread.
#include "channel/DevicePanels.h"
#include "platform/device/JavaBridge.h"
#include "platform/engine/Component.h"
#include "platform/io/BackgroundWork.h"
#include "platform/io/NameResolver.h"
#include "shell/TimeManagerClock.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ZarnAux {

class DeviceStatusMonitor : public zarn::engine::Component, public zarn::device::JavaMessageReceiver {
public:
  static constexpr const char* kObjectName = "DeviceStatusMonitor";
  static constexpr const char* kScreenshotFile = "PellumarScreenshot.png";
  using Duration = std::chrono::nanoseconds;
  static constexpr Duration kPingPause = std::chrono::seconds(5);
  static constexpr Duration kPollWait = std::chrono::milliseconds(100);
  static constexpr int kPollLimit = 20;
  // The ping gives up at the 22nd poll wait without an answer.
  static constexpr Duration kPingTimeOut = kPollWait * (kPollLimit + 2);
  static constexpr Duration kLookUpTimeOut = std::chrono::seconds(5);
  static constexpr Duration kBackKeyWindow = std::chrono::milliseconds(200);
  static constexpr Duration kCaptureWait = std::chrono::milliseconds(50);
  static constexpr Duration kCaptureTimeOut = std::chrono::seconds(10);
  static constexpr int kUnanswered = -1;

  // Looks a host up; done comes on the main thread unless the handle went first.
  using Resolver = std::function<zarn::io::WorkHandle(const std::string& host,
                                                      std::function<void(zarn::io::ResolvedAddress)> done)>;
  // Pings an address; done gets the round trip in milliseconds (nothing when
  // it failed), on the main thread unless the handle went first.
  using PingStarter =
      std::function<zarn::io::WorkHandle(const std::string& address, std::function<void(std::optional<int>)> done)>;

  [[nodiscard]] static DeviceStatusMonitor* Instance() noexcept { return instance_; }
  // The panel manager (default: recorded, see DevicePanels.h).
  static void SetPanels(std::shared_ptr<DevicePanels> panels);
  // Where the expansion-file folder the activity names goes (the hot update's
  // expansion-file manager).
  static inline std::function<void(const std::string&)> SetExpansionFolder;
  // The gateway's port, for a ping that times a TCP connect where the
  // machine allows no ping socket.
  static inline std::uint16_t PingPort = 3001;

  std::string ipAdress;
  int PingValue = 0;  // the last round trip in milliseconds; -1 for a failed or timed-out one

  void SetClock(std::shared_ptr<const ZarnGamePlay::TimeManagerClock> clock);
  void SetResolver(Resolver resolver) { resolver_ = std::move(resolver); }
  void SetPingStarter(PingStarter ping) { ping_ = std::move(ping); }

  // The gateway's bare host; (re)starts the loop once its address is known.
  void Init(const std::string& gateWayURL);
  void EnablePingSingal();
  void DisablePingSingal();
  [[nodiscard]] bool IsPingLoopRunning() const noexcept { return running_; }

  void ScreenShot();
  [[nodiscard]] static bool IsFileExistByPath(const std::string& path);
  void OnScreenShotCallBack(const std::string& message);
  void ARScreenShot();
  void ARScreenShotCallBack();
  void JoinQQZoneOneTouch(const std::string& groupId, const std::string& iosGroupKey, const std::string& androidGroupKey);
  void NotificationSend(int id, const std::string& title, const std::string& contex, int delay);
  void NotificationClear();
  void CancelNotificationById(int id);
  void TakePhoto();
  void TakePhotoCallBack(const std::string& strResult);
  void OnAppReStart();
  void OnAndroidDeviceBackButtonStateSet();
  void ShowAndroidPermissionSettingPanel(const std::string& permission);
  static void QuitGame();

  // Called by the activity's messages.
  void OnAndroidDeviceBackCall();
  void DoCaptureScreenshotJob(const std::string& path);
  void SetAndroidOBBDirectoryPath(const std::string& path);

  // The back key's window: open, and its time since it opened.
  [[nodiscard]] bool isTimingAndroidBack() const noexcept { return backOpenedAt_.has_value(); }
  [[nodiscard]] Duration touchDeviceTimer() const;

  bool OnJavaMessage(std::string_view method, const std::string& argument) override;

protected:
  void OnCreated() override;
  void OnDestroyed() override;
  void OnFrame() override;

private:
  enum class Stage { Off, LookingUp, Pinging, Pausing };
  [[nodiscard]] Duration Now() const;
  void StartRound();
  void StartLookUp();
  void StartPing();
  void PauseAfter(int pingValue);
  void StepCapture(Duration now);

  static inline DeviceStatusMonitor* instance_ = nullptr;

  std::shared_ptr<const ZarnGamePlay::TimeManagerClock> clock_;
  Resolver resolver_;
  PingStarter ping_;
  std::string host_;
  bool running_ = false;
  Stage stage_ = Stage::Off;
  Duration stageEnds_{};  // the look-up's or ping's time-out, or the pause's end
  std::uint64_t round_ = 0;  // answers of an older round are dropped
  zarn::io::WorkHandle work_;

  std::optional<Duration> backOpenedAt_;

  struct Capture {
    std::string target;
    Duration started{};
    Duration nextPoll{};
    bool taken = false;  // the screen was captured (the frame after the request)
  };
  std::optional<Capture> capture_;
};

}  // namespace ZarnAux
