/*
 * Drives the Korean channel adaptor through ChannelManager and checks what comes out at the other
 * end: recorded Java calls, attribution tokens, the widget's state and the answers given to
 * sign-in callbacks. The first fixture supplies a fake player whose facts decide which token an
 * event sends. The second adds a headless publisher SDK and a local identity peer, so that a
 * sign-in travels from StartLogin through the SDK's token request and the game login check to the
 * callback. Work handed to the main thread runs when a test turns frames, so those tests must keep
 * calling Frame or RunUntil.
 */
#include "ChannelFixture.h"

#include "channel/AttributionTokens.h"
#include "platform/device/HeadlessPublisherSdk.h"
#include "platform/engine/Log.h"

#include <gmock/gmock.h>

#include <map>
#include <optional>

namespace zarn::channel::testing {
namespace {

using PellumarChannel::ChannelKorea;
using PellumarChannel::ChannelManager;
using PellumarChannel::ChannelPlayerFacts;
using PellumarChannel::CustomEventCode;
using PellumarChannel::TRONDALE;
using ::testing::ElementsAre;

constexpr std::int64_t kDay = 86400;
// A server zone 9 hours east of UTC: its days start at 15:00 UTC.
constexpr std::int64_t kZoneOffset = 9 * 3600;

// An empty optional stands for a fact the game does not know yet. The tests change the fields
// between events on one shared object, so the adaptor has to ask again for each event.
class FakePlayer final : public ChannelPlayerFacts {
public:
  std::optional<int> level;
  std::optional<std::int64_t> created, now;
  std::optional<int> PlayerLevel() override { return level; }
  std::optional<std::int64_t> AccountCreateTime() override { return created; }
  std::optional<std::int64_t> ServerTimeStamp() override { return now; }
  std::optional<std::int64_t> StartOfDay(std::int64_t stamp) override {
    // Shifts to local time, cuts back to the local midnight and shifts back. With 1709218740, one
    // minute before a local midnight, local is 1709251140 and the remainder 86340, which gives
    // 1709132400, the start of the day that is ending. The second modulo keeps the remainder from
    // going negative, because % takes the sign of the dividend: a local time of -1 gives 86399.
    const std::int64_t local = stamp + kZoneOffset;
    return local - ((local % kDay) + kDay) % kDay - kZoneOffset;
  }
};

// What a sign-in's callback received, once per call.
struct Answers {
  std::vector<std::pair<std::string, std::string>> got;
  // The callback holds a pointer to this object, so the object must neither move nor go out of
  // scope while the callback can still be run.
  ChannelManager::LoginCallback Callback() {
    return [this](const std::string& idToken, const std::string& state) { got.emplace_back(idToken, state); };
  }
};

class ChannelKoreaTest : public ChannelTest {
protected:
  void SetUp() override {
    ChannelTest::SetUp();
    ChannelKorea::SetPlayerFacts(player);
  }
  void TearDown() override {
    // The facts are set through a static call and are not tied to the fixture, so they are taken
    // back here instead of being left for the next test.
    ChannelKorea::SetPlayerFacts(nullptr);
    ChannelTest::TearDown();
  }
  // Null when the bridge object is not in the scene or carries no such component, so callers check
  // it before use.
  ChannelKorea* Adaptor() const {
    auto* object = engine::SceneObject::Find(ChannelManager::kBridgeObjectName);
    return object ? object->GetComponent<ChannelKorea>() : nullptr;
  }
  // The attribution events the code sends.
  static std::vector<std::string> EventsFor(CustomEventCode code) {
    // Remembers the length of the list, so that just the events added by this call are returned,
    // whatever Init or earlier events have tracked.
    const auto before = device::AttributionSdk::TrackedEvents().size();
    ChannelManager::GetInstance().HandleCustomEventFromLua(static_cast<int>(code));
    const auto& tracked = device::AttributionSdk::TrackedEvents();
    return {tracked.begin() + static_cast<std::ptrdiff_t>(before), tracked.end()};
  }
  std::shared_ptr<FakePlayer> player = std::make_shared<FakePlayer>();
};

TEST_F(ChannelKoreaTest, InitStartsTheSdksAndSetsTheBridgeUpInOrder) {
  ClientBuildingConfigs::GameChannel = "korea_android";
  int opened = 0;
  ChannelManager::GetInstance().Init([&] { ++opened; });
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(device::CommunityWidget::IsShown());
  EXPECT_TRUE(device::CommunityWidget::KeepsShownOnUnload());
  const auto& started = device::AttributionSdk::StartedWith();
  ASSERT_TRUE(started);
  EXPECT_EQ(started->environment, device::AttributionSettings::Environment::Production);
  EXPECT_EQ(started->appToken, PellumarChannel::AttributionTokens(false).appToken);
  EXPECT_EQ(started->logLevel, device::AttributionSettings{}.logLevel) << "the SDK's defaults stay";
  EXPECT_TRUE(TRONDALE::serverMode);
  // ElementsAre compares the complete list in order, so an extra, missing or moved call fails. The
  // device report is matched by its beginning alone and its arguments are left open.
  EXPECT_THAT(CallsSince(), ElementsAre("PlatformData.setServerMode(boolean true)",
                                        "MainActivity.SetActivity(GameActivity activity)",
                                        "MainActivity.setDeviceUniqueIdentifier(String \"headless-device\")",
                                        "MainActivity.init(String \"zarn-kr-7401\")",
                                        ::testing::StartsWith("PlatformData.reportDeviceInfo(")));
  // Exactly one handler per hook: zero would mean Init did not connect it, two that a request is
  // handled twice.
  for (std::size_t count : {ChannelManager::OnToggleFloatingMenu.Count(), ChannelManager::OnSendCustomEvent.Count(),
                            ChannelManager::OnChannelSDKLogin.Count(), ChannelManager::OnChannelSDKLogout.Count(),
                            ChannelManager::OnChannelSDKSwitchAccount.Count()})
    EXPECT_EQ(count, 1U);
  EXPECT_TRUE(ChannelManager::OnAskRating.Empty());
}

TEST_F(ChannelKoreaTest, TheOnestoreChannelTakesTheOnestoreTokens) {
  for (const bool onestore : {true, false}) {
    // Clears the first round's hooks, Java calls and attribution record, so the second Init is
    // judged by itself.
    ResetChannel();
    ClientBuildingConfigs::GameChannel = onestore ? "korea_onestore_android" : "qx_android";
    ChannelManager::GetInstance().Init(nullptr);
    const auto& tokens = PellumarChannel::AttributionTokens(onestore);
    EXPECT_EQ(device::AttributionSdk::StartedWith()->appToken, tokens.appToken);
    EXPECT_EQ(EventsFor(CustomEventCode::Registration), std::vector<std::string>{std::string(tokens.registration)});
  }
}

TEST_F(ChannelKoreaTest, TheTokenSetsHaveTheirShapes) {
  const auto shaped = [](std::string_view token, std::size_t length) {
    return token.size() == length &&
           token.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789") == std::string_view::npos;
  };
  for (const bool onestore : {true, false}) {
    const auto& tokens = PellumarChannel::AttributionTokens(onestore);
    EXPECT_TRUE(shaped(tokens.appToken, 12));
    EXPECT_TRUE(shaped(tokens.registration, 6));
    int level = 0;
    // The macro evaluates its arguments once, so level advances by 5 per entry. The keys must
    // therefore run 5, 10, 15 and so on in order, and the final 80 proves there are 16 of them.
    for (const auto& [key, token] : tokens.levelUp) {
      EXPECT_EQ(key, level += 5);
      EXPECT_TRUE(shaped(token, 6)) << token;
    }
    EXPECT_EQ(level, 80);
    int day = 0;
    for (const auto& [key, token] : tokens.loginDay) {
      // Counts up from 1, so a gap, a duplicate or a swapped pair of days fails at that entry.
      EXPECT_EQ(key, ++day);
      EXPECT_TRUE(shaped(token, 6)) << token;
    }
  }
}

TEST_F(ChannelKoreaTest, ALevelUpSendsTheTokenOfTheLevelWhenItHasOne) {
  ChannelManager::GetInstance().Init(nullptr);
  const auto& levels = PellumarChannel::AttributionTokens(false).levelUp;
  const std::map<int, std::string> tokens(levels.begin(), levels.end());
  struct Case {
    std::optional<int> level;
    std::optional<std::string> token;
  };
  // Level 7 lies between two steps, 85 and 0 lie outside the table, and the last row has no known
  // level; none of these may send an event.
  const Case cases[] = {{5, tokens.at(5)}, {7, std::nullopt}, {25, tokens.at(25)},
                        {80, tokens.at(80)}, {85, std::nullopt}, {0, std::nullopt}, {std::nullopt, std::nullopt}};
  for (const auto& c : cases) {
    player->level = c.level;
    const auto sent = EventsFor(CustomEventCode::LevelUpType);
    EXPECT_EQ(sent, c.token ? std::vector<std::string>{*c.token} : std::vector<std::string>{}) << c.level.value_or(-1);
  }
}

TEST_F(ChannelKoreaTest, TheLoginSendsTheTokenOfTheServerDaySinceTheAccountWasMade) {
  ChannelManager::GetInstance().Init(nullptr);
  const auto& days = PellumarChannel::AttributionTokens(false).loginDay;
  const std::map<int, std::string> tokens(days.begin(), days.end());
  // 2024-03-01 00:00 in the server's zone.
  const std::int64_t dayStart = 1709218800;
  struct Case {
    const char* name;
    std::int64_t created, now;
    std::optional<std::string> token;
  };
  // Days are counted between local midnights, not in spans of 24 hours, and the day of creation is
  // day 1. In the second row 120 seconds separate the two times, yet the day starts differ by one
  // day, so day 2 is due. Seven days apart gives day 8, the last with a token here; eight gives
  // day 9 and none. An account made tomorrow would give day 0, which has no token either.
  const Case cases[] = {
      {"made today", dayStart + 3600, dayStart + 7200, tokens.at(1)},
      {"made just before midnight, seen just after", dayStart - 60, dayStart + 60, tokens.at(2)},
      {"the eighth day", dayStart, dayStart + 7 * kDay + 1, tokens.at(8)},
      {"the ninth day", dayStart, dayStart + 8 * kDay, std::nullopt},
      {"made in the future", dayStart + kDay, dayStart, std::nullopt},
  };
  for (const auto& c : cases) {
    player->created = c.created;
    player->now = c.now;
    const auto sent = EventsFor(CustomEventCode::Login);
    EXPECT_EQ(sent, c.token ? std::vector<std::string>{*c.token} : std::vector<std::string>{}) << c.name;
  }
  player->created.reset();
  EXPECT_TRUE(EventsFor(CustomEventCode::Login).empty()) << "without the account's creation time";
}

TEST_F(ChannelKoreaTest, OtherEventsSendNothingAndTheWidgetFollowsTheToggle) {
  ChannelManager::GetInstance().Init(nullptr);
  for (auto code : {CustomEventCode::CreateRole, CustomEventCode::Loyalty_3, CustomEventCode::FirstLoginType,
                    CustomEventCode::FriendsCount})
    EXPECT_TRUE(EventsFor(code).empty()) << static_cast<int>(code);
  ChannelManager::GetInstance().ToggleFloatingMenu(false);
  EXPECT_FALSE(device::CommunityWidget::IsShown());
  ChannelManager::GetInstance().ToggleFloatingMenu(true);
  EXPECT_TRUE(device::CommunityWidget::IsShown());
}

TEST_F(ChannelKoreaTest, SignOutAndAccountSwitchAskTheSdkToSignOut) {
  ChannelManager::GetInstance().Init(nullptr);
  // Init makes Java calls of its own, so the comparison starts after them.
  const auto first = JavaBridge::Calls().size();
  Answers answers;
  ChannelManager::GetInstance().Logout();
  ChannelManager::GetInstance().SwitchAccount(answers.Callback());
  EXPECT_THAT(CallsSince(first), ElementsAre("MainActivity.signOut()", "MainActivity.signOut()"));
  ASSERT_TRUE(Adaptor());
  // The switch keeps its callback for later: no sign-out result has come back in this test, so the
  // callback is stored but has not run.
  EXPECT_TRUE(Adaptor()->switchAccountCallBack);
  EXPECT_TRUE(answers.got.empty());
}

// ---- the sign-in, against the identity service ----

class ChannelSignInTest : public ChannelKoreaTest {
protected:
  // One peer process serves the whole suite, so its mode and its record of requests carry over
  // from test to test; SetUp deals with both.
  static void SetUpTestSuite() { peer_ = new IdentityPeer; }
  static void TearDownTestSuite() {
    delete peer_;
    peer_ = nullptr;
  }
  void SetUp() override {
    ChannelKoreaTest::SetUp();
    // Port() is -1 when the certificates or the process could not be made. A fatal failure in
    // SetUp skips the test body, while TearDown still runs.
    ASSERT_GT(peer_->Port(), 0) << "the identity peer did not start";
    peer_->SetMode(R"({"mode":"normal"})");
    TRONDALE::SetHttpSettings(peer_->Trusting());
    // The static counter gives each test a player of its own, "player-1", "player-2" and so on.
    // The function passed as second argument puts the SDK's actions into the queue that Frame
    // empties.
    device::PublisherSdkSettings settings{peer_->Url(), "player-" + std::to_string(++account_), peer_->Trusting()};
    sdk = std::make_unique<device::HeadlessPublisherSdk>(
        settings, [](std::function<void()> action) { ZarnDaemon::DoOnMainThread::EnqueueToMainThread(std::move(action)); });
    ChannelManager::GetInstance().Init(nullptr);
    // Taken last, so that NewRequests leaves out what earlier tests and this set-up sent.
    requestsBefore = peer_->Requests().size();
  }
  void TearDown() override {
    // The SDK goes first, while the engine, the bridge and the main-thread queue it works with are
    // still in place.
    sdk.reset();
    TRONDALE::SetHttpSettings({});
    ChannelKoreaTest::TearDown();
  }
  // Starts a sign-in and runs frames until its callback ran.
  bool SignIn(Answers& answers) {
    ChannelManager::GetInstance().StartLogin(answers.Callback(), false);
    // False when the 30 seconds of RunUntil pass without an answer, so callers wrap this in
    // ASSERT_TRUE before they read got.
    return RunUntil([&] { return !answers.got.empty(); });
  }
  io::Json NewRequests() const {
    io::Json all = peer_->Requests(), out = io::Json::array();
    for (std::size_t i = requestsBefore; i < all.size(); ++i) out.push_back(all[i]);
    return out;
  }

  static inline IdentityPeer* peer_ = nullptr;
  static inline int account_ = 0;
  std::unique_ptr<device::HeadlessPublisherSdk> sdk;
  std::size_t requestsBefore = 0;
};

TEST_F(ChannelSignInTest, AVerifiedSignInHandsTheIdTokenAndStateToTheCallbackOnce) {
  Answers answers;
  ASSERT_TRUE(SignIn(answers));
  // RunUntil stops at the first answer; one more frame gives a second, unwanted call the chance to
  // show up in the count.
  Frame();
  ASSERT_EQ(answers.got.size(), 1U);
  const auto& [idToken, state] = answers.got[0];
  EXPECT_EQ(idToken.rfind("zid.", 0), 0U) << idToken;
  const auto decoded = device::DecodeSignInState(state);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->platform, "GOOGLE");
  EXPECT_EQ(decoded->applicationId, ChannelKorea::kPublisherApplicationId);
  EXPECT_GT(TRONDALE::Instance()->GetUserId(), 1000);

  // The SDK's token request, then the check of the auth data: both POSTs of
  // a JSON body, the token never in an address.
  const io::Json requests = NewRequests();
  ASSERT_EQ(requests.size(), 2U) << requests.dump();
  EXPECT_EQ(requests[0]["path"], "/v1/create_token");
  EXPECT_EQ(requests[1]["path"], std::string(ChannelKorea::GameLoginPath()));
  for (const auto& request : requests) {
    EXPECT_EQ(request["method"], "POST");
    EXPECT_EQ(request["path"].get<std::string>().find('?'), std::string::npos);
    EXPECT_EQ(request["path"].get<std::string>().find(idToken), std::string::npos);
  }
  const auto body = io::ParseJson(requests[1]["body"].get<std::string>());
  ASSERT_TRUE(body);
  // auth_data is a text that itself holds JSON, so it needs a second parse after that of the body.
  const auto authData = io::ParseJson((*body)["auth_data"].get<std::string>());
  ASSERT_TRUE(authData);
  EXPECT_EQ((*authData)["id_token"], idToken);
}

TEST_F(ChannelSignInTest, EveryFailedSignInReachesTheCallbackOnceAsTwoEmptyTexts) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* logged;
  };
  // Each row says how to provoke a failure and which text the log must then contain; an empty text
  // means the log is not checked. The rows cover the identity service, the address check, the
  // SDK's own failure messages and incomplete auth data.
  const Case cases[] = {
      {"the service refuses the auth data", [] { peer_->SetMode(R"({"mode":"refuse","times":1})"); }, "Title GameLogin Refused"},
      {"the answer is no JSON", [] { peer_->SetMode(R"({"mode":"not-json","times":1})"); }, "Title GameLogin Error"},
      {"the service fails", [] { peer_->SetMode(R"({"mode":"status-500","times":1})"); }, "Title GameLogin Error"},
      {"the identity address is not HTTPS",
       [] {
         // The port is that of the running peer, so the address differs from the usual one by its
         // scheme alone. The lambda needs no capture because peer_ is static.
         JavaBridge::SetHandler(TRONDALE::kPlatformDataClass, "getUrl", [](const auto&) {
           return device::JavaValue{"http://127.0.0.1:" + std::to_string(peer_->Port())};
         });
       },
       "not HTTPS"},
      {"the SDK fails the sign-in",
       [] {
         JavaBridge::SetHandler(TRONDALE::kSdkClass, "googleLogin", [](const auto&) {
           JavaBridge::SendMessage("TRONDALE", "OnFailure", "12501");
           return device::JavaValue{};
         });
       },
       ""},
      {"the SDK reports an error",
       [] {
         JavaBridge::SetHandler(TRONDALE::kSdkClass, "googleLogin", [](const auto&) {
           JavaBridge::SendMessage("TRONDALE", "OnError", "no network");
           return device::JavaValue{};
         });
       },
       "no network"},
      {"the auth data has no state",
       [] {
         JavaBridge::SetHandler(TRONDALE::kSdkClass, "googleLogin", [](const auto&) {
           JavaBridge::SendMessage("TRONDALE", "OnSignIn", R"({"id_token":"zid.x.y"})");
           return device::JavaValue{};
         });
       },
       "no object with the texts"},
  };
  for (const auto& c : cases) {
    // Assigning alone would build the new SDK before the old one is destroyed; resetting first
    // keeps the two from overlapping.
    sdk.reset();
    sdk = std::make_unique<device::HeadlessPublisherSdk>(
        device::PublisherSdkSettings{peer_->Url(), "player-x", peer_->Trusting()},
        [](std::function<void()> action) { ZarnDaemon::DoOnMainThread::EnqueueToMainThread(std::move(action)); });
    // Runs after the SDK is built, so a handler set by the case is the one in force when the
    // sign-in starts.
    c.arrange();
    engine::LogCapture log;
    Answers answers;
    ASSERT_TRUE(SignIn(answers)) << c.name;
    // Several further frames, so that a failure reported twice, for instance by two paths of the
    // adaptor, would be counted.
    for (int i = 0; i < 5; ++i) Frame();
    ASSERT_EQ(answers.got.size(), 1U) << c.name;
    EXPECT_EQ(answers.got[0], std::make_pair(std::string(), std::string())) << c.name;
    if (*c.logged) {
      EXPECT_TRUE(log.Contains(c.logged)) << c.name;
    }
  }
  // The calls are not cleared between cases, so the message shown for the "OnFailure" case can
  // still be found after the loop.
  EXPECT_THAT(CallsSince(), ::testing::Contains("MainActivity.toastShow(String \"LoginFailed 12501\")"));
}

TEST_F(ChannelSignInTest, TheWholeLogOfASignInHoldsNoToken) {
  engine::LogCapture log;
  Answers answers;
  ASSERT_TRUE(SignIn(answers));
  const std::string idToken = answers.got.at(0).first;
  // An empty text is found in any line, so the searches below would fail without saying anything
  // about a leak.
  ASSERT_FALSE(idToken.empty());
  // The token's signature part alone must not show either.
  const std::string signature = idToken.substr(idToken.rfind('.') + 1);
  // Proves that the capture really saw the sign-in being logged; on an empty log the loop below
  // would pass without checking anything.
  ASSERT_TRUE(log.Contains("GameLogin Start - "));
  for (const auto& line : log.Lines()) {
    EXPECT_EQ(line.text.find(idToken), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find(signature), std::string::npos) << line.text;
  }
}

}  // namespace
}  // namespace zarn::channel::testing
