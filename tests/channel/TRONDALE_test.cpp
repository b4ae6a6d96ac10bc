/*
 * Checks the bridge between the game and the Java side of the sign-in SDK in both directions.
 * Outgoing operations are compared with the text of the recorded Java calls, including argument
 * types and order. Incoming messages go through OnJavaMessage, directly or by SendMessage to the
 * object's name, and end in the callback fields a test has set. Handlers that throw show which
 * operations let a Java error through. The fixture fixes the device facts before it creates the
 * bridge, since the reports and the sign-in state are built from them.
 */
#include "ChannelFixture.h"

#include "platform/device/SignInState.h"
#include "platform/engine/SceneObject.h"

#include <gmock/gmock.h>

namespace zarn::channel::testing {
namespace {

using PellumarChannel::AuthType;
using PellumarChannel::PolicyType;
using PellumarChannel::TRONDALE;
using ::testing::ElementsAre;
using zarn::device::JavaException;

// Fixture with one bridge on an object named "bridge", the name SendMessage must use until a first
// frame renames that object.
class TRONDALETest : public ChannelTest {
protected:
  void SetUp() override {
    ChannelTest::SetUp();
    // Each fact has a different text, so two swapped arguments in the device report cannot go
    // unnoticed.
    device::DeviceFacts facts;
    facts.uniqueIdentifier = "device-42";
    facts.productName = "Zarn";
    facts.applicationIdentifier = "com.pellumar.zarn";
    facts.deviceName = "phone";
    facts.deviceType = "Handheld";
    facts.operatingSystem = "Android OS 13";
    device::DeviceInfo::SetFacts(facts);
    bridge = engine::SceneObject::Create("bridge").AddComponent<TRONDALE>();
    ASSERT_TRUE(bridge);
  }
  TRONDALE* bridge = nullptr;
};

TEST_F(TRONDALETest, EachOperationCallsItsJavaMethodWithItsArgumentsInOrder) {
  struct Case {
    std::function<void(TRONDALE&)> call;
    std::vector<std::string> java;
  };
  // Must live as long as the cases, since some of them capture it by reference and pass its
  // address.
  const io::Json map = {{"level", 3}};
  // Each case pairs an operation with the exact calls it may make. Init makes three, and their
  // order counts: the device identifier, the SDK start, then the device report. The 5000000000
  // shows that a user id travels as a Java long. A map is sent as JSON text, and a null map
  // becomes "{}", so Java always receives an object in LogEvent.
  const std::vector<Case> cases = {
      {[](TRONDALE& b) { b.MainActivityCreate(); }, {"MainActivity.CallActivity(GameActivity activity)"}},
      {[](TRONDALE& b) { b.SetActivity(); }, {"MainActivity.SetActivity(GameActivity activity)"}},
      {[](TRONDALE& b) { b.Init("app-9"); },
       {"MainActivity.setDeviceUniqueIdentifier(String \"device-42\")", "MainActivity.init(String \"app-9\")",
        "PlatformData.reportDeviceInfo(String \"device-42\", String \"Zarn\", String \"Android\", String "
        "\"com.pellumar.zarn\", String \"127.0.0.1\", String \"phone\", String \"Handheld\", String \"Android OS 13\")"}},
      {[](TRONDALE& b) { b.SetServerMode(true); }, {"PlatformData.setServerMode(boolean true)"}},
      {[](TRONDALE& b) { b.SetDebugMode(false); }, {"MainActivity.setDebugMode(boolean false)"}},
      {[](TRONDALE& b) { b.SetTestMode(true); }, {"MainActivity.setTestMode(boolean true)"}},
      {[](TRONDALE& b) { (void)b.GetUrl(); }, {"PlatformData.getUrl()"}},
      {[](TRONDALE& b) { b.SetUserId(5000000000LL); }, {"PlatformData.setUserId(long 5000000000)"}},
      {[](TRONDALE& b) { (void)b.GetUserId(); }, {"PlatformData.getUserId()"}},
      {[](TRONDALE& b) { (void)b.GetPlayerId(); }, {"MainActivity.getPlayerId()"}},
      {[](TRONDALE& b) { (void)b.GetApplicationId(); }, {"PlatformData.getApplicationId()"}},
      {[](TRONDALE& b) { (void)b.GetPlayer(); }, {"PlatformData.getPlayer()"}},
      {[](TRONDALE& b) { b.SignIn(); }, {"MainActivity.googleLogin()"}},
      {[](TRONDALE& b) { b.SignInForGuest(); }, {"MainActivity.guestLogin()"}},
      {[](TRONDALE& b) { b.SignInForFacebook(); }, {"MainActivity.facebookLogin()"}},
      {[](TRONDALE& b) { (void)b.CurrentPlatform(); }, {"MainActivity.currentPlatform()"}},
      {[](TRONDALE& b) { (void)b.CurrentAuthToken(); }, {"MainActivity.currentAuthToken()"}},
      {[](TRONDALE& b) { b.GuestIdToken(); }, {"MainActivity.guestIdToken()"}},
      {[](TRONDALE& b) { b.AuthorizeIdToken(); }, {"MainActivity.googleIdToken()"}},
      {[](TRONDALE& b) { b.FacebookIdToken(); }, {"MainActivity.facebookIdToken()"}},
      {[](TRONDALE& b) { (void)b.IsAuthenticated(); }, {"MainActivity.isAuthenticated()"}},
      {[](TRONDALE& b) { b.AccountLink("t1", "GUEST", "t2", "GOOGLE"); },
       {"MainActivity.accountLink(String \"t1\", String \"GUEST\", String \"t2\", String \"GOOGLE\")"}},
      {[](TRONDALE& b) { b.AccountInfo("t1", "GOOGLE"); }, {"MainActivity.accountInfo(String \"t1\", String \"GOOGLE\")"}},
      {[](TRONDALE& b) { b.RevokeAccess(); }, {"MainActivity.revokeAccess()"}},
      {[](TRONDALE& b) { b.SignOut(); }, {"MainActivity.signOut()"}},
      {[](TRONDALE& b) { b.AchievementShow(); }, {"MainActivity.achievementShow()"}},
      {[](TRONDALE& b) { b.AchievementIncrease("a", 3); }, {"MainActivity.achievementIncrease(String \"a\", int 3)"}},
      {[](TRONDALE& b) { b.AchievementUnlock("a"); }, {"MainActivity.achievementUnlock(String \"a\")"}},
      {[](TRONDALE& b) { b.LeaderboardShowAll(); }, {"MainActivity.leaderboardShowAll()"}},
      {[](TRONDALE& b) { b.LeaderboardShow("l"); }, {"MainActivity.leaderboardShow(String \"l\")"}},
      {[](TRONDALE& b) { b.LeaderboardScore("l", 7); }, {"MainActivity.leaderboardScore(String \"l\", int 7)"}},
      {[](TRONDALE& b) { b.RewardedVideoAd(); }, {"MainActivity.rewardedVideoAd()"}},
      {[](TRONDALE& b) { b.ToastShow("hi"); }, {"MainActivity.toastShow(String \"hi\")"}},
      {[&](TRONDALE& b) { b.LogEvent("e", &map); }, {"MainActivity.logEvent(String \"e\", String \"{\"level\":3}\")"}},
      {[](TRONDALE& b) { b.LogEvent("e", nullptr); }, {"MainActivity.logEvent(String \"e\", String \"{}\")"}},
      {[](TRONDALE& b) { (void)b.GetPhoneInfo(); }, {"MainActivity.getPhoneInfo()"}},
      {[](TRONDALE& b) { b.CheckGdprPolicy(); }, {"MainActivity.checkGdprPolicy()"}},
      {[](TRONDALE& b) { b.Agree(PolicyType::TERMS_OF_SERVICE); }, {"MainActivity.agree(String \"TERMS_OF_SERVICE\")"}},
      {[&](TRONDALE& b) { b.ConnectivityQuery("q", &map); },
       {"MainActivity.connectivityQueryAdd(String \"q\", String \"{\"level\":3}\")"}},
      {[](TRONDALE& b) { b.SaveSnapshot("s", "data"); }, {"MainActivity.saveSnapshot(String \"s\", String \"data\")"}},
      {[](TRONDALE& b) { b.LoadSnapshot("s"); }, {"MainActivity.loadSnapshot(String \"s\")"}},
      {[](TRONDALE& b) { b.ShowSavedGamesUI(); }, {"MainActivity.showSavedGamesUI()"}},
  };
  for (const auto& c : cases) {
    // One bridge serves all cases, so only the calls after this count belong to the current one.
    const auto first = JavaBridge::Calls().size();
    c.call(*bridge);
    EXPECT_EQ(CallsSince(first), c.java) << (c.java.empty() ? "" : c.java.front());
  }
  // Init also keeps the id in the bridge, and none of the later cases changed it.
  EXPECT_EQ(bridge->applicationId, "app-9");
}

TEST_F(TRONDALETest, TheModesAreKeptAsTheyWereLastSet) {
  bridge->SetDebugMode(true);
  // Server mode already reads true although only the debug mode has been set.
  EXPECT_TRUE(bridge->GetServerMode());
  bridge->SetServerMode(false);
  EXPECT_FALSE(bridge->GetServerMode());
  bridge->SetTestMode(true);
  EXPECT_TRUE(bridge->GetTestMode());
}

TEST_F(TRONDALETest, TheGuestTokenSignInCarriesTheGuestAuthDataAndTheStateDecodesToItsFourMembers) {
  bridge->Init("app-9");
  // Counted after Init, which makes calls of its own; the token sign-in must then add exactly one.
  const auto first = JavaBridge::Calls().size();
  bridge->SignInForGuestProcess("guest-token");
  ASSERT_EQ(JavaBridge::Calls().size(), first + 1);
  const auto& call = JavaBridge::Calls().back();
  EXPECT_EQ(call.method, "guestLoginTokeninfo");
  // The only argument read is JSON text with the token and an encoded state, so it is taken apart
  // in two steps: first the JSON, then the state inside it.
  const auto authData = io::ParseJson(device::JavaResult<std::string>(call.arguments.at(0)));
  ASSERT_TRUE(authData && authData->is_object());
  EXPECT_EQ((*authData)["id_token"], "guest-token");
  // The state carries the platform, the environment, the application id given to Init and the
  // device identifier from the fixture's facts.
  const auto state = device::DecodeSignInState((*authData)["state"].get<std::string>());
  ASSERT_TRUE(state);
  EXPECT_EQ(state->platform, "GUEST");
  EXPECT_EQ(state->environment, "Android");
  EXPECT_EQ(state->applicationId, "app-9");
  EXPECT_EQ(state->deviceUniqueIdentifier, "device-42");
  // The platform comes from the type passed in, not from the guest sign-in made before.
  EXPECT_EQ(device::DecodeSignInState(bridge->CreateState(AuthType::FACEBOOK))->platform, "FACEBOOK");
}

TEST_F(TRONDALETest, JavaErrorsReachTheCallerButOfGetPlayerAndLogEvent) {
  for (const char* method : {"getPlayer", "logEvent", "googleLogin"}) {
    // getPlayer lives in the platform data class and the other two in the SDK class, so the
    // handler must be set on the matching one. Wrapping the name in std::string compares the text
    // rather than the pointers.
    JavaBridge::SetHandler(method == std::string("getPlayer") ? TRONDALE::kPlatformDataClass : TRONDALE::kSdkClass, method,
                           [](const auto&) -> device::JavaValue { throw JavaException("java.lang.IllegalStateException"); });
  }
  engine::LogCapture log;
  // The error ends in the log and the caller gets an empty optional.
  EXPECT_EQ(bridge->GetPlayer(), std::nullopt);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "java.lang.IllegalStateException"));
  EXPECT_NO_THROW(bridge->LogEvent("e", nullptr));
  // A sign-in does not catch the error, so its caller has to.
  EXPECT_THROW(bridge->SignIn(), JavaException);
}

TEST_F(TRONDALETest, EachMessageRunsItsCallbackAndNoneRunsAnUnsetOne) {
  std::vector<std::string> ran;
  // Builds a callback that notes its name and the value received. The name is captured by value
  // because it is a parameter of the outer lambda and is gone when the callback runs; ran outlives
  // them all.
  const auto text = [&](const char* name) { return [&ran, name](const std::string& v) { ran.push_back(std::string(name) + " " + v); }; };
  // The same for callbacks without a value: whatever text the message brought is dropped.
  const auto none = [&](const char* name) { return [&ran, name] { ran.push_back(name); }; };
  // Nothing set yet: every message is taken and nothing runs.
  EXPECT_TRUE(bridge->OnJavaMessage("OnFailure", "401"));
  EXPECT_TRUE(ran.empty());

  bridge->LoginSuccess = text("LoginSuccess");
  bridge->LoginFailed = text("LoginFailed");
  bridge->LoginError = text("LoginError");
  bridge->LogoutSuccess = none("LogoutSuccess");
  bridge->AuthTokenSuccess = text("AuthTokenSuccess");
  bridge->AuthTokenCancel = none("AuthTokenCancel");
  bridge->AuthTokenFailed = text("AuthTokenFailed");
  bridge->NotAuthenticated = text("NotAuthenticated");
  bridge->AccountDeleted = none("AccountDeleted");
  bridge->AccountLinkSuccess = text("AccountLinkSuccess");
  bridge->AccountLinkFailed = text("AccountLinkFailed");
  bridge->AccountInfoSuccess = text("AccountInfoSuccess");
  bridge->AccountInfoFailed = text("AccountInfoFailed");
  bridge->GdprPolicyAgree = text("GdprPolicyAgree");
  bridge->GdprPolicyNotAgree = text("GdprPolicyNotAgree");
  bridge->GdprPolicyFailed = none("GdprPolicyFailed");
  bridge->AgreeSuccess = text("AgreeSuccess");
  bridge->SignalStrengthsChanged = text("SignalStrengthsChanged");
  bridge->Rewarded = text("Rewarded");
  bridge->RewardedVideoAdLoaded = none("RewardedVideoAdLoaded");
  bridge->RewardedVideoStarted = none("RewardedVideoStarted");
  bridge->RewardedVideoAdOpened = none("RewardedVideoAdOpened");
  bridge->RewardedVideoAdClosed = none("RewardedVideoAdClosed");
  // Set by hand because it takes a number: the text "-3" is converted before the callback runs.
  bridge->RewardedVideoAdFailedToLoad = [&](int code) { ran.push_back("RewardedVideoAdFailedToLoad " + std::to_string(code)); };
  bridge->SnapshotSaveComplete = none("SnapshotSaveComplete");
  bridge->SnapshotLoadComplete = text("SnapshotLoadComplete");
  bridge->SnapshotSaveFailed = text("SnapshotSaveFailed");
  bridge->SnapshotSaveError = text("SnapshotSaveError");
  bridge->SnapshotLoadFailed = text("SnapshotLoadFailed");
  bridge->SnapshotLoadError = text("SnapshotLoadError");

  // Listed in the order the callbacks were set above. Message and callback names often differ:
  // OnFailure runs LoginFailed, OnRevokeAccess runs AccountDeleted and OnAgree runs AgreeSuccess.
  const std::pair<const char*, const char*> messages[] = {
      {"OnSignIn", "data"}, {"OnFailure", "401"}, {"OnError", "e"}, {"OnSignOut", "x"}, {"OnSignInAuthToken", "tok-123"},
      {"OnCancelAuthToken", "x"}, {"OnErrorAuthToken", "e"}, {"NotAuthenticate", "GOOGLE"}, {"OnRevokeAccess", "x"},
      {"OnAccountLinkSuccess", "d"}, {"OnAccountLinkFailed", "3"}, {"OnAccountInfoSuccess", "p"}, {"OnAccountInfoFailed", "4"},
      {"OnGdprPolicyAgree", "{}"}, {"OnGdprPolicyNotAgree", "{}"}, {"OnGdprPolicyFailed", ""}, {"OnAgree", "UNDER_AGE"},
      {"OnSignalStrengthsChanged", "s"}, {"OnRewarded", "r"}, {"OnRewardedVideoAdLoaded", ""}, {"OnRewardedVideoStarted", ""},
      {"OnRewardedVideoAdOpened", ""}, {"OnRewardedVideoAdClosed", ""}, {"OnRewardedVideoAdFailedToLoad", "-3"},
      {"OnSnapshotSaveComplete", ""}, {"OnSnapshotLoadComplete", "d"}, {"OnSnapshotSaveFailed", "e"},
      {"OnSnapshotSaveError", "e"}, {"OnSnapshotLoadFailed", "e"}, {"OnSnapshotLoadError", "e"},
  };
  for (const auto& [method, argument] : messages) EXPECT_TRUE(bridge->OnJavaMessage(method, argument)) << method;
  // False means the name is unknown to the bridge, in contrast to a known message whose callback
  // is unset, which returned true above.
  EXPECT_FALSE(bridge->OnJavaMessage("OnSomethingElse", ""));
  // One entry per message and in the same order, so a message that ran two callbacks or the wrong
  // one would break the list.
  EXPECT_THAT(ran, ElementsAre("LoginSuccess data", "LoginFailed 401", "LoginError e", "LogoutSuccess",
                               "AuthTokenSuccess tok-123", "AuthTokenCancel", "AuthTokenFailed e", "NotAuthenticated GOOGLE",
                               "AccountDeleted", "AccountLinkSuccess d", "AccountLinkFailed 3", "AccountInfoSuccess p",
                               "AccountInfoFailed 4", "GdprPolicyAgree {}", "GdprPolicyNotAgree {}", "GdprPolicyFailed",
                               "AgreeSuccess UNDER_AGE", "SignalStrengthsChanged s", "Rewarded r", "RewardedVideoAdLoaded",
                               "RewardedVideoStarted", "RewardedVideoAdOpened", "RewardedVideoAdClosed",
                               "RewardedVideoAdFailedToLoad -3", "SnapshotSaveComplete", "SnapshotLoadComplete d",
                               "SnapshotSaveFailed e", "SnapshotSaveError e", "SnapshotLoadFailed e", "SnapshotLoadError e"));
}

TEST_F(TRONDALETest, MalformedValuesFromTheDeviceAreLoggedAndIgnored) {
  std::vector<std::string> ran;
  bridge->RewardedVideoAdFailedToLoad = [&](int code) { ran.push_back(std::to_string(code)); };
  bridge->AgreeSuccess = [&](const std::string& name) { ran.push_back(name); };
  engine::LogCapture log;
  // Each text fails in its own way: empty, not a number, a fraction, beyond the range of int, and
  // a leading blank. The whole text must be a plain integer, or the callback is not run.
  for (const char* code : {"", "x1", "3.5", "99999999999", " 4"}) bridge->OnJavaMessage("OnRewardedVideoAdFailedToLoad", code);
  // Policy names must match in full and in case: UNDER_AGE is taken in the test above, under_age
  // is not.
  for (const char* policy : {"", "under_age", "POLICY"}) bridge->OnJavaMessage("OnAgree", policy);
  EXPECT_TRUE(ran.empty());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "\"x1\" is no error code"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "\"under_age\" is no policy type"));
}

TEST_F(TRONDALETest, TheSignInReportsTheDeviceBeforeItsCallbackRuns) {
  std::size_t callsWhenCalledBack = 0;
  // Notes how many Java calls had been made when the callback ran; a count of 1 means that the
  // report was already out by then.
  bridge->LoginSuccess = [&](const std::string&) { callsWhenCalledBack = JavaBridge::Calls().size(); };
  // The bridge still has its first name here because no frame has run since SetUp.
  ASSERT_TRUE(JavaBridge::SendMessage("bridge", "OnSignIn", R"({"id_token":"t","state":"s"})"));
  ASSERT_EQ(callsWhenCalledBack, 1U);
  EXPECT_EQ(JavaBridge::Calls()[0].method, "reportDeviceInfo");
  // The fifth argument is the network address, which is the fixed loopback one here as well as in
  // the report made by Init.
  EXPECT_EQ(device::JavaResult<std::string>(JavaBridge::Calls()[0].arguments.at(4)), "127.0.0.1");
}

TEST_F(TRONDALETest, ASecondBridgeTakesItsObjectAwayAndLeavesTheFirst) {
  // This reference is not used after the frame below, because the object it names is removed.
  auto& second = engine::SceneObject::Create("second");
  second.AddComponent<TRONDALE>();
  // The frame does two things the checks rely on: the surplus object disappears, and the first
  // bridge's object takes its final name.
  Frame();
  // The instance is still the first bridge, so the second did not replace it before it went.
  EXPECT_EQ(TRONDALE::Instance(), bridge);
  EXPECT_EQ(engine::SceneObject::Find("second"), nullptr);
  EXPECT_TRUE(engine::SceneObject::Find("TRONDALE")) << "the first frame names the bridge's object";
}

TEST_F(TRONDALETest, TheSystemLanguageBecomesItsTwoLetterCode) {
  using device::SystemLanguage;
  // Expected codes per language. Several entries, Unknown among them, come out as "en".
  const std::pair<SystemLanguage, const char*> cases[] = {
      {SystemLanguage::Afrikaans, "af"},  {SystemLanguage::Belarusian, "by"},    {SystemLanguage::Chinese, "zh"},
      {SystemLanguage::English, "en"},    {SystemLanguage::Hebrew, "iw"},        {SystemLanguage::Hungarian, "en"},
      {SystemLanguage::Icelandic, "is"},  {SystemLanguage::Indonesian, "in"},    {SystemLanguage::Korean, "ko"},
      {SystemLanguage::SerboCroatian, "sh"}, {SystemLanguage::Vietnamese, "vi"}, {SystemLanguage::ChineseSimplified, "en"},
      {SystemLanguage::ChineseTraditional, "en"}, {SystemLanguage::Unknown, "en"},
  };
  for (const auto& [language, code] : cases) {
    // A copy of the current facts, so that only the language changes and the fixture's other
    // values stay.
    auto facts = device::DeviceInfo::Facts();
    facts.systemLanguage = language;
    device::DeviceInfo::SetFacts(facts);
    // getLocale is static and reads the facts at the time of the call, so each round sees the
    // language just set. The number in the message tells which language failed.
    EXPECT_EQ(TRONDALE::getLocale(), code) << static_cast<int>(language);
  }
}

}  // namespace
}  // namespace zarn::channel::testing
