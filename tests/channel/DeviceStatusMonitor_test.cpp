/*
 * Drives the device monitor without network or real time, and checks that the crash report
 * controller passes its arguments on. The fixture gives the monitor a fake clock, recorded panels,
 * and a resolver and ping starter that merely store their callbacks. A test therefore plays the
 * network itself: Init starts a look-up, calling resolve starts the ping, calling answer ends it,
 * and After moves the clock to the next round. Messages from the activity arrive through
 * JavaBridge::SendMessage under the monitor's object name, and calls to the activity are read back
 * from the recorded Java calls.
 */
#include "ChannelFixture.h"
#include "../shell/TimeManagerClockFake.h"

#include "channel/DeviceStatusMonitor.h"
#include "channel/GWebManager.h"
#include "channel/QXCrashReportController.h"
#include "platform/engine/Application.h"
#include "platform/engine/SceneObject.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace zarn::channel::testing {
namespace {

using ::testing::ElementsAre;
using ZarnAux::DeviceStatusMonitor;

// The panel manager as the monitor asks for it, recorded.
class RecordingPanels final : public ZarnAux::DevicePanels {
public:
  void ClosePanelByDevice() override { shown.emplace_back("close top panel"); }
  void ExitGameByDevice() override { shown.emplace_back("quit prompt"); }
  void ShowTipPanel(const std::string& name, const std::string& text) override { shown.push_back("tip " + name + " " + text); }
  void CloseUIPanelByName(const std::string& name) override { shown.push_back("close " + name); }
  void ShowUIPanel(const std::string& name, bool canBeDestroyed, const std::vector<std::string>& parameters) override {
    // A panel that may not be destroyed is marked resident, and the parameters follow in order:
    // ChangeIconPanel with one path becomes "open ChangeIconPanel /photo.png".
    std::string line = "open " + name + (canBeDestroyed ? "" : " resident");
    for (const auto& p : parameters) line += " " + p;
    shown.push_back(line);
  }
  void ShowConfirCancelPanel(ZarnGamePlay::ConfirmDialog dialog) override {
    // The labels stand in brackets, so "[|]" means that both were left empty. The ending "with
    // cancel" appears only if the dialog brings a cancel callback.
    shown.push_back("confirm " + dialog.key + " [" + dialog.confirmLabel + "|" + dialog.cancelLabel + "]" +
                    (dialog.cancel ? " with cancel" : ""));
    // Moved only after the line above has read its fields. The dialog is kept so that a test can
    // press confirm itself.
    dialogs.push_back(std::move(dialog));
  }
  std::vector<std::string> shown;
  std::vector<ZarnGamePlay::ConfirmDialog> dialogs;
};

class DeviceStatusMonitorTest : public ChannelTest {
protected:
  void SetUp() override {
    ChannelTest::SetUp();
    DeviceStatusMonitor::SetPanels(panels);
    monitor = engine::SceneObject::Create(DeviceStatusMonitor::kObjectName).AddComponent<DeviceStatusMonitor>();
    // A fatal failure in SetUp keeps the test body from running, so the tests use monitor without
    // checking it.
    ASSERT_TRUE(monitor);
    monitor->SetClock(clock);
    // Keeps the callback instead of looking anything up, so a test decides when and how the
    // look-up ends. A later look-up overwrites resolve; the host list keeps them all.
    monitor->SetResolver([this](const std::string& host, std::function<void(io::ResolvedAddress)> done) {
      lookUps.push_back(host);
      resolve = std::move(done);
      return io::WorkHandle{};
    });
    // Works like the resolver: the address is listed and the callback waits in answer. An empty
    // optional stands for a failed ping, a number for the measured value.
    monitor->SetPingStarter([this](const std::string& address, std::function<void(std::optional<int>)> done) {
      pings.push_back(address);
      answer = std::move(done);
      return io::WorkHandle{};
    });
  }
  void TearDown() override {
    // Panels and the folder callback are static and would outlive this fixture, so they are
    // cleared here. The folder callback may hold references to a test's local variables.
    DeviceStatusMonitor::SetPanels(nullptr);
    DeviceStatusMonitor::SetExpansionFolder = nullptr;
    ChannelTest::TearDown();
  }
  // Real time passes on the monitor's clock, one frame after it.
  void After(double seconds) {
    // The clock moves first so that the frame already sees the new time. However long the span,
    // only one frame runs.
    clock->AdvanceSeconds(seconds);
    Frame();
  }
  // Calls recorded from index first onward; a test notes the count beforehand to see only what its
  // own step added.
  std::vector<std::string> ActivityCalls(std::size_t first = 0) const { return CallsSince(first); }

  // Shared with the monitor, so both sides see the same time when After moves it.
  std::shared_ptr<zarn::test::TimeManagerClockFake> clock = std::make_shared<zarn::test::TimeManagerClockFake>();
  std::shared_ptr<RecordingPanels> panels = std::make_shared<RecordingPanels>();
  DeviceStatusMonitor* monitor = nullptr;
  std::vector<std::string> lookUps, pings;
  // Callbacks of the latest look-up and the latest ping. They are empty until the monitor has
  // started one, so a test must bring it that far before calling them.
  std::function<void(io::ResolvedAddress)> resolve;
  std::function<void(std::optional<int>)> answer;
};

TEST_F(DeviceStatusMonitorTest, APingAnsweredAtOnceSetsTheValueAndTheNextStartsFiveSecondsLater) {
  EXPECT_EQ(DeviceStatusMonitor::Instance(), monitor);
  EXPECT_EQ(monitor->PingValue, 0);
  monitor->Init("gateway.example");
  ASSERT_THAT(lookUps, ElementsAre("gateway.example"));
  // The first member is the address, the second the error text; an empty error means success.
  resolve({"10.0.0.7", ""});
  EXPECT_EQ(monitor->ipAdress, "10.0.0.7");
  ASSERT_THAT(pings, ElementsAre("10.0.0.7"));
  answer(42);
  EXPECT_EQ(monitor->PingValue, 42);
  // The pause counts from the answer: at 4.99 s nothing new has started, and the further 0.01 s
  // completes the five seconds.
  After(4.99);
  EXPECT_EQ(pings.size(), 1U);
  After(0.01);
  EXPECT_EQ(pings.size(), 2U);
  EXPECT_EQ(lookUps.size(), 1U) << "the address is kept";
}

TEST_F(DeviceStatusMonitorTest, APingUnansweredAfterItsPollsReportsMinusOneAndTheLoopGoesOn) {
  monitor->Init("gateway.example");
  resolve({"10.0.0.7", ""});
  // Just 21 waits of 0.1 s have passed, one short of giving up, so the value is still the initial
  // 0.
  After(2.1);
  EXPECT_EQ(monitor->PingValue, 0) << "still polling at 2.1 s";
  After(0.1);  // the 22nd wait of 0.1 s
  EXPECT_EQ(monitor->PingValue, DeviceStatusMonitor::kUnanswered);
  answer(30);  // too late: the ping was given up
  EXPECT_EQ(monitor->PingValue, DeviceStatusMonitor::kUnanswered);
  // The round that was given up is followed by the same five second pause, and the next ping goes
  // out without a new look-up.
  After(5.0);
  EXPECT_EQ(pings.size(), 2U);
  answer(35);
  EXPECT_EQ(monitor->PingValue, 35);
}

TEST_F(DeviceStatusMonitorTest, AFailedPingReportsMinusOne) {
  monitor->Init("gateway.example");
  resolve({"10.0.0.7", ""});
  // Starts from a value that looks like an earlier good answer, so the check shows that a failure
  // overwrites it.
  monitor->PingValue = 12;
  answer(std::nullopt);
  EXPECT_EQ(monitor->PingValue, DeviceStatusMonitor::kUnanswered);
}

TEST_F(DeviceStatusMonitorTest, AFailedOrTimedOutLookUpReportsMinusOneAndIsTriedAgainNextRound) {
  monitor->Init("gateway.example");
  // No address was obtained, so no ping starts, and the next round has to begin with a look-up
  // again.
  resolve({"", "host not found"});
  EXPECT_EQ(monitor->PingValue, DeviceStatusMonitor::kUnanswered);
  EXPECT_TRUE(pings.empty());
  After(5.0);
  ASSERT_EQ(lookUps.size(), 2U);
  // This one never answers: the look-up gives up after its time-out.
  monitor->PingValue = 0;
  After(4.9);
  EXPECT_EQ(monitor->PingValue, 0);
  // Together 5.0 s since the second look-up began, which is its time-out; at 4.9 s the value was
  // still untouched.
  After(0.1);
  EXPECT_EQ(monitor->PingValue, DeviceStatusMonitor::kUnanswered);
  resolve({"10.0.0.9", ""});  // too late
  EXPECT_TRUE(pings.empty());
  // The pause runs from the time-out, not from the late answer, which changed nothing.
  After(5.0);
  ASSERT_EQ(lookUps.size(), 3U);
  resolve({"10.0.0.9", ""});
  EXPECT_THAT(pings, ElementsAre("10.0.0.9"));
}

TEST_F(DeviceStatusMonitorTest, DisablingStopsTheLoopAndEnablingPingsAtOnce) {
  EXPECT_FALSE(monitor->IsPingLoopRunning()) << "no loop before a gateway is given";
  monitor->Init("gateway.example");
  resolve({"10.0.0.7", ""});
  answer(20);
  After(1.0);
  monitor->DisablePingSingal();
  EXPECT_FALSE(monitor->IsPingLoopRunning());
  // Far beyond the five second pause, so a loop still running would have sent its second ping by
  // now.
  After(10.0);
  EXPECT_EQ(pings.size(), 1U);
  // No call to resolve comes before the second ping, so it goes to the address kept from before
  // the stop.
  monitor->EnablePingSingal();
  EXPECT_EQ(pings.size(), 2U);
  EXPECT_TRUE(monitor->IsPingLoopRunning());
}

TEST_F(DeviceStatusMonitorTest, ANewGatewayIsLookedUpAndPingedInsteadOfTheOldOne) {
  monitor->Init("old.example");
  resolve({"10.0.0.1", ""});
  // Callback of the ping to the old gateway, called below after the second Init but before the new
  // address is known.
  auto oldAnswer = answer;
  monitor->Init("new.example");
  oldAnswer(99);  // the old round's answer is dropped
  EXPECT_EQ(monitor->PingValue, 0);
  resolve({"10.0.0.2", ""});
  EXPECT_THAT(pings, ElementsAre("10.0.0.1", "10.0.0.2"));
}

// The window is open at its end: a second press after 0.19 s asks to quit, one after exactly 0.2 s
// counts as a first press and closes the top panel again.
TEST_F(DeviceStatusMonitorTest, TwoBackPressesWithinTheWindowAskWhetherToQuit) {
  struct Case {
    double apart;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {0.1, {"close top panel", "quit prompt"}},
      {0.19, {"close top panel", "quit prompt"}},
      {0.2, {"close top panel", "close top panel"}},
      {0.3, {"close top panel", "close top panel"}},
  };
  for (const auto& c : cases) {
    panels->shown.clear();
    JavaBridge::SendMessage(DeviceStatusMonitor::kObjectName, "OnAndroidDeviceBackCall", "");
    EXPECT_TRUE(monitor->isTimingAndroidBack());
    After(c.apart);
    EXPECT_EQ(monitor->isTimingAndroidBack(), c.apart < 0.2) << c.apart;
    EXPECT_TRUE(JavaBridge::SendMessage(DeviceStatusMonitor::kObjectName, "OnAndroidDeviceBackCall", ""));
    EXPECT_EQ(panels->shown, c.shown) << c.apart;
    // Lets a window opened by the second press run out, so the next case begins with a first
    // press.
    After(1.0);
    EXPECT_FALSE(monitor->isTimingAndroidBack());
  }
}

TEST_F(DeviceStatusMonitorTest, TheActivityCallsCarryTheirArgumentsInOrder) {
  struct Case {
    std::function<void(DeviceStatusMonitor&)> call;
    std::vector<std::string> java;
  };
  const std::string persistent = engine::Application::PersistentDataPath();
  // The delay is given in seconds and sent as a Java int of milliseconds. 2147483 becomes
  // 2147483000, which still fits below 2147483647; 2147484 would become 2147484000 and is refused,
  // as is a negative delay. An empty list means that no Java call may be made. Of the three group
  // arguments only the last reaches the activity.
  const std::vector<Case> cases = {
      {[](auto& m) { m.ScreenShot(); }, {"GameActivity.StartScreenShot()"}},
      {[](auto& m) { m.NotificationSend(3, "title", "text", 60); },
       {"GameActivity.onNotificationShowDelay(int 3, String \"title\", String \"text\", int 60000)"}},
      {[](auto& m) { m.NotificationSend(3, "title", "text", 2147483); },
       {"GameActivity.onNotificationShowDelay(int 3, String \"title\", String \"text\", int 2147483000)"}},
      {[](auto& m) { m.NotificationSend(3, "title", "text", 2147484); }, {}},
      {[](auto& m) { m.NotificationSend(3, "title", "text", -1); }, {}},
      {[](auto& m) { m.NotificationClear(); }, {"GameActivity.onNotificationClear()"}},
      {[](auto& m) { m.CancelNotificationById(7); }, {"GameActivity.CancelNotificationById(int 7)"}},
      {[](auto& m) { m.TakePhoto(); }, {"GameActivity.StartTakePhoto(String \"" + persistent + "\")"}},
      {[](auto& m) { m.JoinQQZoneOneTouch("g", "ios", "android-key"); }, {"GameActivity.JoinQQGroup(String \"android-key\")"}},
      {[](auto& m) { m.OnAppReStart(); }, {"GameActivity.OnApplicationReStart()"}},
      {[](auto&) { ZarnAux::GWebManager::openBuildInUrl("https://a.example/"); },
       {"GWebManager.openUrl(GameActivity activity, String \"https://a.example/\")"}},
      {[](auto&) { ZarnAux::GWebManager::openBuildInUrlWithParam("https://a.example/", "x=1"); },
       {"GWebManager.openUrl(GameActivity activity, String \"https://a.example/\", String \"x=1\")"}},
  };
  for (const auto& c : cases) {
    // The calls pile up over all cases, so each case compares only those made after this count.
    const auto first = JavaBridge::Calls().size();
    c.call(*monitor);
    EXPECT_EQ(ActivityCalls(first), c.java) << (c.java.empty() ? "refused" : c.java.front());
  }
  EXPECT_TRUE(engine::Application::IsQuitting()) << "the restart quits first";
}

TEST_F(DeviceStatusMonitorTest, TheQqGroupShowsTheFixedTipOnlyWithoutTheClient) {
  for (const bool installed : {false, true}) {
    // The flag is captured by value because the handler stays registered after this loop variable
    // is gone.
    JavaBridge::SetHandler(JavaBridge::kActivityClass, "JoinQQGroup", [installed](const auto&) { return device::JavaValue{installed}; });
    panels->shown.clear();
    monitor->JoinQQZoneOneTouch("1", "2", "3");
    EXPECT_EQ(panels->shown, installed ? std::vector<std::string>{} : std::vector<std::string>{"tip TextTipsPanel 未安装QQ客户端"});
  }
}

TEST_F(DeviceStatusMonitorTest, WithoutThePanelManagerTheTipsAndDialogsAreRecordedAsShown) {
  DeviceStatusMonitor::SetPanels(nullptr);
  monitor->JoinQQZoneOneTouch("1", "2", "3");
  // Open gives a pointer, so it is asserted before the lines below read through it.
  ASSERT_TRUE(ui::DialogRecorder::Open());
  EXPECT_EQ(ui::DialogRecorder::Open()->key, "TextTipsPanel");
  EXPECT_EQ(ui::DialogRecorder::Open()->text, "未安装QQ客户端");
  monitor->ShowAndroidPermissionSettingPanel("android.permission.CAMERA");
  EXPECT_EQ(ui::DialogRecorder::Open()->key, "CAMERA");
  // The dialog itself carries no labels, as the "[|]" in the next test shows, yet the recorder
  // lists Confirm and Cancel.
  EXPECT_EQ(ui::DialogRecorder::Open()->buttons, (std::vector<std::string>{"Confirm", "Cancel"}));
}

TEST_F(DeviceStatusMonitorTest, ThePermissionDialogTakesTheNamesThirdPieceAsItsKey) {
  monitor->ShowAndroidPermissionSettingPanel("android.permission.CAMERA");
  ASSERT_THAT(panels->shown, ElementsAre("confirm CAMERA [|]"));
  const auto first = JavaBridge::Calls().size();
  // Pressing confirm is what opens the system settings; showing the dialog alone makes no such
  // call.
  panels->dialogs[0].confirm();
  EXPECT_THAT(ActivityCalls(first), ElementsAre("GameActivity.ShowPermissionSettingPanel()"));
  engine::LogCapture log;
  // One piece, two pieces, an empty third piece and an empty text: each is refused with no dialog,
  // so the list stays at the one entry from above.
  for (const char* wrong : {"CAMERA", "android.permission", "android.permission.", ""})
    monitor->ShowAndroidPermissionSettingPanel(wrong);
  EXPECT_EQ(panels->shown.size(), 1U);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "\"android.permission\" is no permission name of three pieces"));
}

TEST_F(DeviceStatusMonitorTest, TheScreenCaptureIsMovedToThePathTheActivityGives) {
  const auto target = persistent_ / "gallery.png";
  // The message only orders the capture. The file appears with the next frame, hence the checks on
  // both sides of Frame.
  JavaBridge::SendMessage(DeviceStatusMonitor::kObjectName, "DoCaptureScreenshotJob", target.string());
  EXPECT_FALSE(std::filesystem::exists(target));
  Frame();
  EXPECT_TRUE(std::filesystem::exists(target));
  // The capture is first written under a fixed name and then moved, so nothing may be left at that
  // place.
  EXPECT_FALSE(std::filesystem::exists(persistent_ / DeviceStatusMonitor::kScreenshotFile));
  EXPECT_THAT(panels->shown, ElementsAre(::testing::StartsWith("tip TextTipsPanel"), "close RegisterAccountPanel"));

  // Onto an existing file: an error, and no tip.
  panels->shown.clear();
  engine::LogCapture log;
  // The target exists from the first capture, and the move must not overwrite it.
  JavaBridge::SendMessage(DeviceStatusMonitor::kObjectName, "DoCaptureScreenshotJob", target.string());
  Frame();
  EXPECT_TRUE(panels->shown.empty());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "exists already"));
  // A path that is not absolute is refused.
  JavaBridge::SendMessage(DeviceStatusMonitor::kObjectName, "DoCaptureScreenshotJob", "relative.png");
  Frame();
  EXPECT_TRUE(panels->shown.empty());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "\"relative.png\" is no absolute path"));
}

TEST_F(DeviceStatusMonitorTest, TheActivitysOtherMessagesReachTheirOperations) {
  std::vector<std::string> folders;
  DeviceStatusMonitor::SetExpansionFolder = [&](const std::string& path) { folders.push_back(path); };
  JavaBridge::SendMessage(DeviceStatusMonitor::kObjectName, "SetAndroidOBBDirectoryPath", "/sdcard/obb");
  // An empty path is dropped before the callback, so folders holds just the one entry.
  JavaBridge::SendMessage(DeviceStatusMonitor::kObjectName, "SetAndroidOBBDirectoryPath", "");
  JavaBridge::SendMessage(DeviceStatusMonitor::kObjectName, "TakePhotoCallBack", "/photo.png");
  monitor->ARScreenShot();
  EXPECT_THAT(folders, ElementsAre("/sdcard/obb"));
  EXPECT_THAT(panels->shown, ElementsAre("open ChangeIconPanel /photo.png", "open ARPanel"));
  // ScreenShot can be called in C++ but is not in the set of names that messages may reach, so
  // SendMessage returns false.
  EXPECT_FALSE(JavaBridge::SendMessage(DeviceStatusMonitor::kObjectName, "ScreenShot", ""))
      << "only the activity's callbacks come by message";
}

TEST(QXCrashReportController, HandsEachOperationToTheSdkUnchanged) {
  // The reporter records into static state, so it is emptied before the test and again at its end.
  zarn::device::CrashReporter::Reset();
  QXCrashReportController::InitWithAppId("app");
  QXCrashReportController::SetUserId("1001");
  // The last number needs more than 32 bits; seeing it whole in the record shows that it is not
  // narrowed on the way.
  QXCrashReportController::ConfigDefault("korea_android", "1.0", "1001", 5000000000LL);
  QXCrashReportController::ReportException("E", "m", "s");
  QXCrashReportController::ReportException(std::runtime_error("boom"), "while loading");
  // The placeholders and their values arrive separately: the controller does not put the text
  // together.
  QXCrashReportController::DebugLog("tag", "{0} and {1}", {"a", "b"});
  QXCrashReportController::ConfigAutoQuitApplication(true);
  EXPECT_TRUE(QXCrashReportController::IsInitialized());
  EXPECT_TRUE(QXCrashReportController::AutoQuitApplicationAfterReport());
  EXPECT_THAT(zarn::device::CrashReporter::Calls(),
              ElementsAre("InitWithAppId(app)", "SetUserId(1001)", "ConfigDefault(korea_android, 1.0, 1001, 5000000000)",
                          "ReportException(E, m, s)", "ReportException(boom, while loading)",
                          "DebugLog(tag, {0} and {1}, [a, b])", "ConfigAutoQuitApplication(true)"));
  zarn::device::CrashReporter::Reset();
}

}  // namespace
}  // namespace zarn::channel::testing
