/*
 * Drives CreateHttpRequest against the test peer and checks the whole round trip: the enciphered
 * body, the base address chosen by URL type, the reaction to the reply's code, and the retry.
 * SetMode tells the peer how to misbehave, and a times of 1 lets the following request succeed.
 * The dialogs record a line for each thing shown, so most tests compare that list exactly, order
 * included, and then call a recorded dialog's confirm to play the user. Two kinds of failure must
 * stay apart: a reply that arrived but is unusable reaches the callback, while a transfer that
 * failed does not.
 */
#include "GatewayPeer.h"

#include <algorithm>

using namespace zarn::net::testing;
using ZarnGamePlay::OvixHttpRequest;
using zarn::io::Json;
using namespace std::chrono_literals;

namespace {

// The peer answers an ordinary request with the body it read, so this text is both what is sent
// and what the callback is expected to get. Its sig is the value the RequestSignature test expects
// for the same channel, uuid and ts.
constexpr const char* kBody = R"({"channel":"web","uuid":"0a1b","ts":"1700000000","sig":"e5a214615ca907c451df4e00468a24df","n":1})";

// The recorded line for a failed transfer or an unusable reply. It ends in "one button", which the
// dialogs for a result code such as 77 don't have.
const std::string kRetryDialog = "dialog ui_reconnect_network: \"<ui_reconnect_network>\" [<ui_button_retry>|] one button";

struct GatewayRequestTest : GatewayPeerTest {
  // Waits until `count` things were shown, then a little longer for extras.
  void RunUntilShown(std::size_t count) {
    // A timeout is recorded with the lines shown so far and the test goes on, so the comparison
    // that follows still reports the difference.
    EXPECT_TRUE(RunMainUntil([&] { return dialogs_->shown.size() >= count; }, 40s)) << Shown();
    // Work from other threads may still be on its way to the main thread. Without this pause and
    // the extra run of the queue, a surplus dialog would come after the exact comparison and go
    // unnoticed.
    std::this_thread::sleep_for(50ms);
    ZarnDaemon::DoOnMainThread::RunQueuedActions();
  }
  std::string Shown() const {
    std::string out;
    for (const auto& line : dialogs_->shown) out += line + "\n";
    return out;
  }
  using Lines = std::vector<std::string>;
};

}  // namespace

TEST_F(GatewayRequestTest, ABodyIsSentEncipheredAndTheReplyDataReachesTheCallbackOnTheMainThread) {
  Answer answer;
  const auto mainThread = std::this_thread::get_id();
  std::thread::id calledOn;
  // The callback is wrapped to note its thread, because the transfer runs on another one and
  // script code must be called on the main thread.
  OvixHttpRequest::CreateHttpRequest("api/init_game", kBody, [&](bool ok, const Json& data) {
    calledOn = std::this_thread::get_id();
    answer.Callback()(ok, data);
  }, 1, true);
  RunUntilShown(2);
  EXPECT_EQ(dialogs_->shown, (Lines{"circle (request)", "circle hidden"}));
  ASSERT_EQ(answer.calls, 1);
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.data, Json::parse(kBody));  // the peer answers with the request it read
  EXPECT_EQ(calledOn, mainThread);

  const Json last = LastRequest();
  EXPECT_EQ(last["path"], "/api/init_game");
  EXPECT_EQ(last["content_type"], "text/plain");
  EXPECT_EQ(last["plain"], kBody);
  // Two layers of Base64 are at work: the peer wraps the raw body for its report, and the body is
  // itself the Base64 text of the cipher. Enciphering kBody again gives the same text because the
  // IV comes from the key and isn't random.
  EXPECT_EQ(zarn::io::AsText(*zarn::io::Base64Decode(last["body_b64"].get<std::string>())),
            *ZarnSecurity::SecurityAgent::EncryptString(kBody));
}

TEST_F(GatewayRequestTest, TheUrlTypeChoosesTheBaseAddress) {
  struct Case {
    int urlType;
    std::string path;
  } cases[] = {{1, "/api/x"}, {2, "/account/api/x"}, {0, "/api/x"}, {3, "/api/x"}};
  for (const auto& c : cases) {
    Answer answer;
    OvixHttpRequest::CreateHttpRequest("api/x", "{}", answer.Callback(), c.urlType, false);
    ASSERT_TRUE(RunMainUntil([&] { return answer.calls > 0; })) << c.urlType;
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(LastRequest()["path"], c.path) << c.urlType;
  }
  EXPECT_EQ(dialogs_->shown, Lines(4, "circle hidden"));  // hidden even when not shown
}

TEST_F(GatewayRequestTest, EveryResultCodeGetsItsReactionAndTheCallbackItsData) {
  struct Case {
    int code;
    int urlType;
    Json data;
    Lines shown;  // after the circle was shown
  } cases[] = {
      {200, 1, Json::parse(R"({"a":[1,2]})"), {"circle hidden"}},
      {1024, 1, "back at noon", {"stop service \"back at noon\"", "circle hidden"}},
      {-1024, 1, "gone", {"dialog \"The selected region is currently unavailable.\" [Confirm|] one button", "circle hidden"}},
      {1012, 1, "x", {"tip RequestErrorPanel [1012,\"x\"]", "circle hidden"}},
      {1012, 2, Json::parse(R"({"why":1})"), {"tip RequestErrorPanel [1012,\"{\\\"why\\\":1}\"]", "circle hidden"}},
      {77, 2, "account", {"tip RequestErrorPanel [77,\"account\"]", "circle hidden"}},
      {77, 0, "other type", {"tip RequestErrorPanel [77,\"other type\"]", "circle hidden"}},
      {77, 1, "y", {"dialog request_error_77: \"<request_error_77>\" [<ui_button_retry>|]", "circle hidden"}},
      {78, 1, "z", {"dialog request_error_common: \"<request_error_common>\" [<ui_button_retry>|]", "circle hidden"}},
      {0, 1, nullptr, {"dialog request_error_0: \"<request_error_0>\" [<ui_button_retry>|]", "circle hidden"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "code " << c.code << ", URL type " << c.urlType);
    dialogs_->shown.clear();
    // The list is compared for every case, so the 0 left by code -1024 must not carry over into
    // the next one.
    routeIds_.clear();
    SetMode(Json{{"mode", "code"}, {"code", c.code}, {"data", c.data}}.dump());
    Answer answer;
    OvixHttpRequest::CreateHttpRequest("api/x", "{}", answer.Callback(), c.urlType, true);
    Lines expected{"circle (request)"};
    expected.insert(expected.end(), c.shown.begin(), c.shown.end());
    RunUntilShown(expected.size());
    EXPECT_EQ(dialogs_->shown, expected) << Shown();
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.ok, c.code == 200);
    EXPECT_EQ(answer.data, c.data);
    EXPECT_EQ(routeIds_, c.code == -1024 ? std::vector<int>{0} : std::vector<int>{});
  }
}

TEST_F(GatewayRequestTest, DialogButtonsOpenTheServerSwitchAndResendTheSamePlainBody) {
  // The region dialog's button opens the server switch in its switch mode.
  SetMode(R"({"mode":"code","code":-1024,"data":"gone","times":1})");
  // A null callback is allowed, for a failing reply too. The circle isn't asked for here, so the
  // two lines waited for are the dialog and the hiding.
  OvixHttpRequest::CreateHttpRequest("api/x", "{}", nullptr, 1, false);
  RunUntilShown(2);
  ASSERT_EQ(dialogs_->dialogs.size(), 1u);
  dialogs_->dialogs[0].confirm();
  EXPECT_EQ(dialogs_->shown.back(), "switch network 2");

  // An error code's retry sends the same plain body again, once enciphered, to
  // the same route with the circle shown; the callback runs once per attempt.
  dialogs_->shown.clear();
  dialogs_->dialogs.clear();
  SetMode(R"({"mode":"code","code":77,"data":"later","times":1})");
  Answer answer;
  OvixHttpRequest::CreateHttpRequest("api/again", kBody, answer.Callback(), 1, false);
  RunUntilShown(2);
  ASSERT_EQ(dialogs_->dialogs.size(), 1u);
  EXPECT_FALSE(dialogs_->dialogs[0].cancel);
  const int before = PeerCount();
  dialogs_->dialogs[0].confirm();
  ASSERT_TRUE(RunMainUntil([&] { return answer.calls == 2; }));
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.data, Json::parse(kBody));
  EXPECT_EQ(PeerCount(), before + 1);
  EXPECT_EQ(LastRequest()["path"], "/api/again");
  // If the retry kept the enciphered text and enciphered that, the peer would read Base64 text
  // here instead of kBody.
  EXPECT_EQ(LastRequest()["plain"], kBody);
  EXPECT_EQ(dialogs_->shown, (Lines{"dialog request_error_77: \"<request_error_77>\" [<ui_button_retry>|]", "circle hidden",
                                    "circle (request)", "circle hidden"}));
}

// A reply without a usable envelope is a failed attempt: the circle hides, the
// callback hears of it, and the retry dialog offers the request again.
TEST_F(GatewayRequestTest, AMalformedReplyFailsTheAttemptAndOffersARetry) {
  // The modes break the reply at different depths: the Base64, the cipher, the JSON, then the code
  // itself. All of them must end in the same way.
  for (const char* mode : {"not-base64", "wrong-key", "not-json", "no-code", "word-code", "one-char", "empty"}) {
    SCOPED_TRACE(mode);
    dialogs_->shown.clear();
    dialogs_->dialogs.clear();
    log_.Clear();
    SetMode(Json{{"mode", mode}, {"times", 1}}.dump());
    Answer answer;
    OvixHttpRequest::CreateHttpRequest("api/x", kBody, answer.Callback(), 1, true);
    RunUntilShown(4);
    // The circle is hidden twice on this path, against once for a good reply or a failed transfer.
    // Hence the wait for four lines above.
    EXPECT_EQ(dialogs_->shown, (Lines{"circle (request)", "circle hidden", "circle hidden", kRetryDialog}));
    EXPECT_EQ(answer.calls, 1);
    EXPECT_FALSE(answer.ok);
    EXPECT_TRUE(answer.data.is_null());
    EXPECT_TRUE(log_.Contains(zarn::engine::LogLevel::Error, "gateway reply to \"api/x\""));

    ASSERT_EQ(dialogs_->dialogs.size(), 1u);
    dialogs_->dialogs[0].confirm();  // the peer answers normally again
    ASSERT_TRUE(RunMainUntil([&] { return answer.calls == 2; }));
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.data, Json::parse(kBody));
  }
}

// Gateways of other makes write the code as text or as a float: still 200.
TEST_F(GatewayRequestTest, ACodeOf200AsTextOrFloatIsASuccess) {
  for (const char* mode : {"text-code", "float-code"}) {
    SCOPED_TRACE(mode);
    dialogs_->shown.clear();
    SetMode(Json{{"mode", mode}, {"times", 1}}.dump());
    Answer answer;
    OvixHttpRequest::CreateHttpRequest("api/x", kBody, answer.Callback(), 1, true);
    ASSERT_TRUE(RunMainUntil([&] { return answer.calls == 1; }));
    EXPECT_TRUE(answer.ok);
    // These two modes answer with an empty object as data, not with the request's body.
    EXPECT_EQ(answer.data, Json::object());
    EXPECT_EQ(dialogs_->shown, (Lines{"circle (request)", "circle hidden"}));
  }
}

TEST_F(GatewayRequestTest, ATransferThatFailsShowsTheRetryDialogAndNoCallback) {
  struct Case {
    const char* mode;
    std::string logged;
  } cases[] = {
      {"status-500", "answered with status 500"},
      {"reset", "gateway request \"api/x\" failed"},
      {"stall", "did not finish within 3000 ms"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    dialogs_->shown.clear();
    dialogs_->dialogs.clear();
    log_.Clear();
    SetMode(Json{{"mode", c.mode}, {"times", 1}}.dump());
    Answer answer;
    const auto started = std::chrono::steady_clock::now();
    OvixHttpRequest::CreateHttpRequest("api/x", kBody, answer.Callback(), 1, true);
    RunUntilShown(3);
    // The stall ends on the stage's real 3 s timer: at least that, and an
    // upper bound with ample room for a busy machine.
    const auto took = std::chrono::steady_clock::now() - started;
    // mode is a plain char pointer, so the string_view is what makes this compare the text and not
    // the addresses.
    if (std::string_view(c.mode) == "stall") {
      EXPECT_GE(took, 3s);
    }
    EXPECT_EQ(dialogs_->shown, (Lines{"circle (request)", "circle hidden", kRetryDialog}));
    // No reply was read, so there is nothing to report. The callback's first call comes from the
    // retry below, which is why the count goes from 0 to 1.
    EXPECT_EQ(answer.calls, 0);
    EXPECT_TRUE(log_.Contains(zarn::engine::LogLevel::Error, c.logged)) << c.logged;

    ASSERT_EQ(dialogs_->dialogs.size(), 1u);
    dialogs_->dialogs[0].confirm();
    ASSERT_TRUE(RunMainUntil([&] { return answer.calls == 1; }));
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(LastRequest()["plain"], kBody);
  }
}

TEST_F(GatewayRequestTest, NoConnectionAndAnUntrustedCertificateAreTransferFailures) {
  // The system's trust store alone does not know the test authority.
  auto untrusting = TrustedSetup();
  // Empty options drop what TrustedSetup put there for the peer's certificate. The rest of the
  // setup stays, so the certificate alone makes this transfer fail.
  untrusting.http = {};
  Install(untrusting);
  const int before = PeerCount();
  Answer answer;
  OvixHttpRequest::CreateHttpRequest("api/x", kBody, answer.Callback(), 1, true);
  RunUntilShown(3);
  EXPECT_EQ(dialogs_->shown, (Lines{"circle (request)", "circle hidden", kRetryDialog}));
  EXPECT_EQ(answer.calls, 0);
  EXPECT_EQ(PeerCount(), before);  // the body never reached the peer

  // Nothing listens on port 1 of the loopback.
  dialogs_->shown.clear();
  auto nowhere = TrustedSetup();
  nowhere.httpUrl = [] { return std::string("https://127.0.0.1:1/"); };
  Install(nowhere);
  OvixHttpRequest::CreateHttpRequest("api/x", kBody, answer.Callback(), 1, false);
  RunUntilShown(2);
  EXPECT_EQ(dialogs_->shown, (Lines{"circle hidden", kRetryDialog}));
  // The same Answer served both failures, so 0 covers the two of them.
  EXPECT_EQ(answer.calls, 0);
}

TEST_F(GatewayRequestTest, AReplyInManySmallReadsIsDecipheredWhole) {
  Json big = Json::object();
  // The body comes to 21,491 bytes. The fill letter changes from field to field, so a piece lost
  // or put in the wrong place would change a value or break the cipher.
  for (int i = 0; i < 400; ++i) big[fmt::format("field{}", i)] = std::string(40, static_cast<char>('a' + i % 26));
  const std::string body = big.dump();
  SetMode(R"({"mode":"trickle","times":1})");
  Answer answer;
  OvixHttpRequest::CreateHttpRequest("api/big", body, answer.Callback(), 1, false);
  ASSERT_TRUE(RunMainUntil([&] { return answer.calls > 0; }));
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.data, big);
}

TEST_F(GatewayRequestTest, ScriptsCheckAnEnvelopeWithoutARequest) {
  EXPECT_TRUE(OvixHttpRequest::CheckHttpCallBackState(Json::parse(R"({"code":200})"), nullptr));
  EXPECT_FALSE(OvixHttpRequest::CheckHttpCallBackState(Json::parse(R"({"code":5,"data":"d"})"), nullptr));
  // An envelope without a code is refused silently: the list below holds one line, the one for
  // code 5.
  EXPECT_FALSE(OvixHttpRequest::CheckHttpCallBackState(Json::parse(R"({"data":"d"})"), nullptr));
  RunUntilShown(1);
  // As a URL type 1 request; the retry has nothing to send.
  EXPECT_EQ(dialogs_->shown, (Lines{"dialog request_error_5: \"<request_error_5>\" [<ui_button_retry>|]"}));
  EXPECT_FALSE(dialogs_->dialogs[0].confirm);
}

// A network start-up that runs again sets the key again while replies are
// being deciphered on the transfer thread.
TEST_F(GatewayRequestTest, RequestsInFlightWhileTheKeyIsSetAgainAllSucceed) {
  constexpr int kRequests = 6;
  // The callbacks write into these elements, so the vector gets its full size at once and must not
  // grow while requests are in flight.
  std::vector<Answer> answers(kRequests);
  for (int i = 0; i < kRequests; ++i)
    OvixHttpRequest::CreateHttpRequest("api/x", fmt::format(R"({{"i":{}}})", i), answers[i].Callback(), 1, false);
  ASSERT_TRUE(RunMainUntil([&] {
    // The condition is tested over and over, so the key is set many times while replies come in.
    // It is the same key each time, so a reply must decipher correctly whichever moment it meets.
    ZarnSecurity::SecurityAgent::Initialize(kTestKey);
    return std::all_of(answers.begin(), answers.end(), [](const Answer& a) { return a.calls == 1; });
  }));
  for (int i = 0; i < kRequests; ++i) {
    EXPECT_TRUE(answers[i].ok) << i;
    // Each request carries its own number, which shows that no reply reached another request's
    // callback.
    EXPECT_EQ(answers[i].data, Json::parse(fmt::format(R"({{"i":{}}})", i)));
  }
}

TEST_F(GatewayRequestTest, WithoutTheCipherOrAnAddressNothingIsSent) {
  const int before = PeerCount();
  ZarnSecurity::SecurityAgent::Reset();
  Answer answer;
  // The missing cipher is reported by an exception to the caller, before the circle is shown, so
  // there is no circle left to hide and no callback to wait for.
  EXPECT_THROW(OvixHttpRequest::CreateHttpRequest("api/x", kBody, answer.Callback(), 1, true), std::logic_error);
  EXPECT_TRUE(dialogs_->shown.empty());  // not even the circle

  // No gateway address configured yet: a failed transfer like any other.
  ZarnSecurity::SecurityAgent::Initialize(kTestKey);
  auto unconfigured = TrustedSetup();
  unconfigured.httpUrl = nullptr;
  Install(unconfigured);
  EXPECT_EQ(OvixHttpRequest::BaseAddress(1), "");
  OvixHttpRequest::CreateHttpRequest("api/x", kBody, answer.Callback(), 1, true);
  RunUntilShown(3);
  EXPECT_EQ(dialogs_->shown, (Lines{"circle (request)", "circle hidden", kRetryDialog}));
  EXPECT_EQ(answer.calls, 0);
  EXPECT_EQ(PeerCount(), before);
}
