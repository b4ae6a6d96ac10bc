/*
 * Drives two timed jobs from OnFrame, the ping loop and the wait for a screenshot file, and passes
 * other requests on to the Java activity or the panels. The ping loop is a state machine: stage_
 * says what is awaited, stageEnds_ when that wait ends, and round_ lets a callback see that its
 * answer is out of date. OnCreated has to run before the loop starts, as it fills in the resolver
 * and ping starter that are called without a check. Messages from the activity enter through
 * OnJavaMessage, which picks the method by name.
 */
#include "channel/DeviceStatusMonitor.h"

#include "config/DescriptionFormatter.h"
#include "config/GlobalSetting.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/ScreenCapture.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/IcmpPing.h"
#include "shell/DoOnMainThread.h"
#include "shell/SeamRegistry.h"

#include <chrono>
#include <climits>
#include <filesystem>
#include <map>
#include <vector>

namespace ZarnAux {

using zarn::device::JavaBridge;
using zarn::device::JavaResult;
using zarn::device::JavaValue;
using zarn::engine::Handle;
using zarn::engine::Log;

namespace {

constexpr const char* kTextTipsPanel = "TextTipsPanel";

// Built on first use and never null, because SetPanels swaps a null for a fresh default; Panels()
// relies on that when it dereferences.
std::shared_ptr<DevicePanels>& PanelsHolder() {
  static std::shared_ptr<DevicePanels> panels = std::make_shared<DevicePanels>();
  return panels;
}

DevicePanels& Panels() { return *PanelsHolder(); }

JavaValue Activity(std::string_view method, std::vector<JavaValue> arguments = {}) {
  return JavaBridge::Call(JavaBridge::CurrentActivity(), method, std::move(arguments));
}

zarn::io::WorkHandle BackgroundLookUp(const std::string& host, std::function<void(zarn::io::ResolvedAddress)> done) {
  return zarn::io::ResolveFirstAddress(host, &ZarnDaemon::DoOnMainThread::EnqueueToMainThread, std::move(done));
}

zarn::io::WorkHandle PlatformPing(const std::string& address, std::function<void(std::optional<int>)> done) {
  zarn::io::IcmpPing::Options options;
  // 22 waits of 100 ms make 2200 ms, the same limit OnFrame applies to the stage. The port is read
  // anew for each ping, so a changed PingPort counts from the next round.
  options.timeout = std::chrono::duration_cast<std::chrono::milliseconds>(DeviceStatusMonitor::kPingTimeOut);
  options.fallbackPort = DeviceStatusMonitor::PingPort;
  return zarn::io::IcmpPing::Start(address, options, &ZarnDaemon::DoOnMainThread::EnqueueToMainThread,
                                   [address, done = std::move(done)](zarn::io::PingAnswer answer) {
                                     if (!answer.milliseconds) Log::Warning("ping: {}: {}", address, answer.error);
                                     done(answer.milliseconds);
                                   });
}

// Moves the capture to its target; false (logged) when the target exists or the move fails.
bool MoveCapture(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  // A rename may silently replace an existing file, so the target is tested first.
  if (std::filesystem::exists(to, ec)) {
    Log::Error("screenshot: \"{}\" exists already; the capture is not moved there", to.string());
    return false;
  }
  std::filesystem::rename(from, to, ec);
  if (ec) {
    // Another file system: copy, then remove the source.
    ec.clear();
    std::filesystem::copy_file(from, to, ec);
    if (!ec) std::filesystem::remove(from, ec);
  }
  // ec holds the outcome of the last step that ran, be it the rename, the copy or the removal of
  // the source.
  if (ec) Log::Error("screenshot: cannot move the capture to \"{}\": {}", to.string(), ec.message());
  return !ec;
}

}  // namespace

void DeviceStatusMonitor::SetPanels(std::shared_ptr<DevicePanels> panels) {
  PanelsHolder() = panels ? std::move(panels) : std::make_shared<DevicePanels>();
}

void DeviceStatusMonitor::OnCreated() {
  if (!Object().Parent()) zarn::engine::SceneObject::DontDestroyOnLoad(Object());
  instance_ = this;
  // Whatever was set before creation is kept; only the empty ones get the defaults.
  if (!clock_) clock_ = ZarnGamePlay::TimeManagerClock::System();
  if (!resolver_) resolver_ = &BackgroundLookUp;
  if (!ping_) ping_ = &PlatformPing;
}

void DeviceStatusMonitor::OnDestroyed() {
  // A newer monitor may have taken the place already, and the older one's end must not clear it.
  if (instance_ == this) instance_ = nullptr;
}

void DeviceStatusMonitor::SetClock(std::shared_ptr<const ZarnGamePlay::TimeManagerClock> clock) {
  clock_ = clock ? std::move(clock) : ZarnGamePlay::TimeManagerClock::System();
}

DeviceStatusMonitor::Duration DeviceStatusMonitor::Now() const {
  return (clock_ ? clock_ : ZarnGamePlay::TimeManagerClock::System())->Monotonic();
}

// ---- the ping loop ----

void DeviceStatusMonitor::Init(const std::string& gateWayURL) {
  if (gateWayURL.empty()) {
    Log::Error("ping: no gateway host to ping");
    return;
  }
  host_ = gateWayURL;
  // The old address belongs to the former host; left in place, it would be pinged by later rounds.
  // An empty host returns above and leaves a running loop as it was.
  ipAdress.clear();
  running_ = true;
  ++round_;
  StartLookUp();
}

// Starts a round at once and reuses a known address without a new look-up. With neither address
// nor host, the loop idles in 5 s pauses until Init names one.
void DeviceStatusMonitor::EnablePingSingal() {
  running_ = true;
  StartRound();
}

void DeviceStatusMonitor::DisablePingSingal() {
  running_ = false;
  // An answer may already be queued for the main thread; the raised round makes its callback drop
  // it. PingValue and the address keep their last values.
  ++round_;
  work_ = {};
  stage_ = Stage::Off;
}

void DeviceStatusMonitor::StartRound() {
  ++round_;
  work_ = {};
  if (!ipAdress.empty()) {
    StartPing();
  } else if (!host_.empty()) {
    StartLookUp();
  } else {
    // Nothing to ping before the gateway is known: wait for the next round.
    stage_ = Stage::Pausing;
    stageEnds_ = Now() + kPingPause;
  }
}

void DeviceStatusMonitor::StartLookUp() {
  stage_ = Stage::LookingUp;
  stageEnds_ = Now() + kLookUpTimeOut;
  work_ = resolver_(host_, [self = Handle<DeviceStatusMonitor>(this), round = round_](zarn::io::ResolvedAddress found) {
    DeviceStatusMonitor* monitor = self.Get();
    // The handle yields null once the monitor is gone. Both other checks are needed: a time-out
    // moves on to Pausing without raising round_, so the stage stops an answer that arrives during
    // the pause, and the round stops one that arrives after a restart, say from round 4 when round
    // 5 is already looking up.
    if (!monitor || monitor->round_ != round || monitor->stage_ != Stage::LookingUp) return;
    if (found.address.empty()) {
      Log::Warning("ping: cannot look up \"{}\": {}", monitor->host_, found.error);
      // ipAdress stays empty here, which is what makes the next StartRound look the host up again.
      monitor->PauseAfter(kUnanswered);
      return;
    }
    monitor->ipAdress = std::move(found.address);
    monitor->StartPing();
  });
}

// Needs a non-empty ipAdress. A failed ping keeps the address, so later rounds go on pinging it
// without a new look-up until Init is called.
void DeviceStatusMonitor::StartPing() {
  stage_ = Stage::Pinging;
  stageEnds_ = Now() + kPingTimeOut;
  work_ = ping_(ipAdress, [self = Handle<DeviceStatusMonitor>(this), round = round_](std::optional<int> milliseconds) {
    DeviceStatusMonitor* monitor = self.Get();
    if (!monitor || monitor->round_ != round || monitor->stage_ != Stage::Pinging) return;
    monitor->PauseAfter(milliseconds.value_or(kUnanswered));
  });
}

void DeviceStatusMonitor::PauseAfter(int pingValue) {
  PingValue = pingValue;
  stage_ = Stage::Pausing;
  // The pause counts from the answer, not from the start of the ping: an answer after 40 ms puts
  // the next ping at about 5.04 s, a time-out at about 7.2 s.
  stageEnds_ = Now() + kPingPause;
}

void DeviceStatusMonitor::OnFrame() {
  const Duration now = Now();
  if (backOpenedAt_ && now - *backOpenedAt_ >= kBackKeyWindow) backOpenedAt_.reset();
  // Stands before the return for Stage::Off, so a capture proceeds even when the ping loop is
  // disabled.
  if (capture_) StepCapture(now);
  if (stage_ == Stage::Off || now < stageEnds_) return;
  switch (stage_) {
    case Stage::LookingUp:
      Log::Warning("ping: the look-up of \"{}\" took more than {} s", host_,
                   std::chrono::duration_cast<std::chrono::seconds>(kLookUpTimeOut).count());
      // Dropping the handle gives up the pending work before the pause begins.
      work_ = {};
      PauseAfter(kUnanswered);
      break;
    case Stage::Pinging:
      work_ = {};
      PauseAfter(kUnanswered);
      break;
    case Stage::Pausing:
      StartRound();
      break;
    case Stage::Off: break;
  }
}

// ---- the back key ----

void DeviceStatusMonitor::OnAndroidDeviceBackCall() {
  const Duration now = Now();
  // Tested here as well as in OnFrame, since a press can arrive before the frame that would close
  // the window. Presses at 0 and 150 ms ask to quit; one at exactly 200 ms counts as a first press
  // again. The reset below makes a third press start a new window.
  if (backOpenedAt_ && now - *backOpenedAt_ < kBackKeyWindow) {
    Log::Message("GetKeyDown KeyCode.Escape  Exit");
    backOpenedAt_.reset();
    Panels().ExitGameByDevice();
    return;
  }
  backOpenedAt_ = now;
  Log::Message("GetKeyDown KeyCode.Escape  Back");
  Panels().ClosePanelByDevice();
}

DeviceStatusMonitor::Duration DeviceStatusMonitor::touchDeviceTimer() const {
  return backOpenedAt_ ? Now() - *backOpenedAt_ : Duration{};
}

// ---- the screen capture ----

void DeviceStatusMonitor::DoCaptureScreenshotJob(const std::string& path) {
  if (path.empty() || !std::filesystem::path(path).is_absolute()) {
    Log::Error("screenshot: \"{}\" is no absolute path to move the capture to; ignored", path);
    return;
  }
  if (capture_) Log::Warning("screenshot: a new capture replaces the one under way");
  const Duration now = Now();
  // Both times start at now, so the first poll is due on the next frame. A replaced capture loses
  // its target, and the new one gets its own full time-out.
  capture_ = Capture{path, now, now, false};
}

// Call only while capture_ holds a value. One call takes the picture at most once and looks for
// the file at most every 50 ms.
void DeviceStatusMonitor::StepCapture(Duration now) {
  Capture& capture = *capture_;
  if (!capture.taken) {
    // The frame after the request: the screen as it was drawn.
    capture.taken = true;
    zarn::engine::ScreenCapture::CaptureScreenshot(kScreenshotFile);
  }
  if (now < capture.nextPoll) return;
  const std::filesystem::path source = std::filesystem::path(zarn::engine::Application::PersistentDataPath()) / kScreenshotFile;
  std::error_code ec;
  if (std::filesystem::exists(source, ec)) {
    // The target is copied because the reset ends the life of the object that capture refers to.
    const std::string target = capture.target;
    capture_.reset();
    if (MoveCapture(source, target)) OnScreenShotCallBack(target);
    return;
  }
  // Checked after the look for the file, so a capture that shows up just at the 10 s limit is
  // still moved.
  if (now - capture.started >= kCaptureTimeOut) {
    Log::Error("screenshot: no capture appeared within {} s",
               std::chrono::duration_cast<std::chrono::seconds>(kCaptureTimeOut).count());
    capture_.reset();
    return;
  }
  capture.nextPoll = now + kCaptureWait;
}

// ---- the activity ----

void DeviceStatusMonitor::ScreenShot() { Activity("StartScreenShot"); }

bool DeviceStatusMonitor::IsFileExistByPath(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// Reached both from StepCapture after a successful move and from the activity's own message; the
// argument is not used in either case.
void DeviceStatusMonitor::OnScreenShotCallBack(const std::string&) {
  Panels().ShowTipPanel(kTextTipsPanel, DescriptionFormatter::Instance().DescFormat("register_panel_screenshot_success"));
  Panels().CloseUIPanelByName("RegisterAccountPanel");
}

void DeviceStatusMonitor::ARScreenShot() { ARScreenShotCallBack(); }

void DeviceStatusMonitor::ARScreenShotCallBack() { Panels().ShowUIPanel("ARPanel", true, {}); }

void DeviceStatusMonitor::JoinQQZoneOneTouch(const std::string&, const std::string&, const std::string& androidGroupKey) {
  // Only the Android key is passed on; the tip appears when the activity answers false.
  if (!JavaResult<bool>(Activity("JoinQQGroup", {androidGroupKey}))) Panels().ShowTipPanel(kTextTipsPanel, "未安装QQ客户端");
}

void DeviceStatusMonitor::NotificationSend(int id, const std::string& title, const std::string& contex, int delay) {
  Log::Message("OnNotificationSend !!!");
  // INT_MAX / 1000 is 2147483 s, nearly 25 days. The test comes before the multiplication because
  // 2147484 * 1000 would overflow an int.
  if (delay < 0 || delay > INT_MAX / 1000) {
    Log::Error("notification {}: a delay of {} s does not fit in milliseconds; not sent", id, delay);
    return;
  }
  Activity("onNotificationShowDelay", {id, title, contex, delay * 1000});
}

void DeviceStatusMonitor::NotificationClear() { Activity("onNotificationClear"); }
void DeviceStatusMonitor::CancelNotificationById(int id) { Activity("CancelNotificationById", {id}); }
void DeviceStatusMonitor::TakePhoto() { Activity("StartTakePhoto", {zarn::engine::Application::PersistentDataPath()}); }

void DeviceStatusMonitor::TakePhotoCallBack(const std::string& strResult) {
  Log::Message("{}", strResult);
  Panels().ShowUIPanel("ChangeIconPanel", true, {strResult});
}

void DeviceStatusMonitor::OnAppReStart() {
  zarn::engine::Application::Quit();
  Activity("OnApplicationReStart");
}

void DeviceStatusMonitor::OnAndroidDeviceBackButtonStateSet() {
  float value = 0;
  try {
    value = GlobalSetting::GetValueByName("AndroidDeviceBackButtonOpen");
  } catch (const std::exception& e) {
    Log::Error("back key: the setting \"AndroidDeviceBackButtonOpen\" cannot be read ({}); the activity is not told", e.what());
    return;
  }
  Activity("OnCustomBackStateSet", {value});
}

void DeviceStatusMonitor::ShowAndroidPermissionSettingPanel(const std::string& permission) {
  // "android.permission.CAMERA": the third piece is the text key.
  std::vector<std::string> pieces;
  std::size_t start = 0;
  // The last piece has no dot after it and runs to the end of the text.
  // "android.permission.CAMERA" has dots at 7 and 18 and gives three pieces; an empty text gives
  // one empty piece, which the size test below refuses. Pieces after the third are ignored.
  for (std::size_t dot = permission.find('.'); ; dot = permission.find('.', start)) {
    pieces.push_back(permission.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  if (pieces.size() < 3 || pieces[2].empty()) {
    Log::Error("permission: \"{}\" is no permission name of three pieces; no dialog", permission);
    return;
  }
  ZarnGamePlay::ConfirmDialog dialog;
  dialog.key = pieces[2];
  dialog.message = DescriptionFormatter::Instance().DescFormat(dialog.key);
  // Runs only if the dialog is confirmed, and captures nothing, so it does not depend on this
  // monitor still existing.
  dialog.confirm = [] { Activity("ShowPermissionSettingPanel"); };
  Panels().ShowConfirCancelPanel(std::move(dialog));
}

void DeviceStatusMonitor::QuitGame() { zarn::engine::Application::Quit(); }

void DeviceStatusMonitor::SetAndroidOBBDirectoryPath(const std::string& path) {
  if (path.empty()) {
    Log::Error("expansion file: the activity named no folder; ignored");
    return;
  }
  if (SetExpansionFolder) SetExpansionFolder(path);
  else ZarnDaemon::SeamRegistry::DefaultUsed(ZarnDaemon::Seam::DeviceExpansionFolder);
}

bool DeviceStatusMonitor::OnJavaMessage(std::string_view method, const std::string& argument) {
  using Handler = void (*)(DeviceStatusMonitor&, const std::string&);
  // Built once; the keys view string literals, which live as long as the program. The name must
  // match exactly. True means that a handler was found, not that it accepted its argument.
  static const std::map<std::string_view, Handler, std::less<>> kHandlers = {
      {"OnAndroidDeviceBackCall", [](DeviceStatusMonitor& m, const std::string&) { m.OnAndroidDeviceBackCall(); }},
      {"DoCaptureScreenshotJob", [](DeviceStatusMonitor& m, const std::string& path) { m.DoCaptureScreenshotJob(path); }},
      {"SetAndroidOBBDirectoryPath", [](DeviceStatusMonitor& m, const std::string& path) { m.SetAndroidOBBDirectoryPath(path); }},
      {"OnScreenShotCallBack", [](DeviceStatusMonitor& m, const std::string& text) { m.OnScreenShotCallBack(text); }},
      {"TakePhotoCallBack", [](DeviceStatusMonitor& m, const std::string& result) { m.TakePhotoCallBack(result); }},
  };
  const auto found = kHandlers.find(method);
  if (found == kHandlers.end()) return false;
  found->second(*this, argument);
  return true;
}

}  // namespace ZarnAux
