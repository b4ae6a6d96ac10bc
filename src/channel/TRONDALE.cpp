/*
 * Carries the game's calls to the Java SDK and the SDK's messages back. Outgoing methods go
 * through Sdk or PlatformData, which differ only in the Java class they name, to
 * JavaBridge::CallStatic. Incoming messages reach OnJavaMessage, whose table picks a handler that
 * runs the stored callback if one is set. Init stores applicationId, which the sign-in state and
 * the account-info request read, so it belongs before them. The identity requests ask Java only
 * for the base address and post JSON through one IdentityService, made on first use.
 */
#include "channel/TRONDALE.h"

#include "platform/device/DeviceInfo.h"
#include "platform/device/SignInState.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/LogRedaction.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/NameResolver.h"
#include "shell/DoOnMainThread.h"

#include <unistd.h>

#include <array>
#include <charconv>
#include <utility>

namespace PellumarChannel {

using zarn::device::JavaBridge;
using zarn::device::JavaException;
using zarn::device::JavaResult;
using zarn::device::JavaValue;
using zarn::engine::Log;
using zarn::io::Json;

namespace {

// AuthTypeName searches this table, so an enumerator added without a row here gets an empty name.
constexpr std::pair<std::string_view, AuthType> kAuthTypes[] = {
    {"NONE", AuthType::NONE}, {"GUEST", AuthType::GUEST}, {"GOOGLE", AuthType::GOOGLE},
    {"APPLE", AuthType::APPLE}, {"FACEBOOK", AuthType::FACEBOOK}};
// Read in both directions, by PolicyTypeName for Agree and by ParsePolicyType for the OnAgree
// message, so one spelling serves both.
constexpr std::pair<std::string_view, PolicyType> kPolicyTypes[] = {
    {"UNDER_AGE", PolicyType::UNDER_AGE}, {"TERMS_OF_SERVICE", PolicyType::TERMS_OF_SERVICE},
    {"PRIVACY_USAGE", PolicyType::PRIVACY_USAGE}};

// A function-local static is built on the first call, so SetHttpSettings can store into it before
// any bridge exists.
zarn::io::HttpSettings& IdentityHttpSettings() {
  static zarn::io::HttpSettings settings;
  return settings;
}

// Arguments are positional: their order in each call below has to match the Java method's
// parameters.
JavaValue Sdk(std::string_view method, std::vector<JavaValue> arguments = {}) {
  return JavaBridge::CallStatic(TRONDALE::kSdkClass, method, std::move(arguments));
}

JavaValue PlatformData(std::string_view method, std::vector<JavaValue> arguments = {}) {
  return JavaBridge::CallStatic(TRONDALE::kPlatformDataClass, method, std::move(arguments));
}

// A null pointer and a JSON null both become "{}", so the Java side gets the text of an object in
// either case.
std::string MapText(const Json* parameters) {
  return parameters && !parameters->is_null() ? zarn::io::DumpJson(*parameters) : std::string("{}");
}

// Calling an empty std::function throws std::bad_function_call; the test turns an unset callback
// into a no-op.
template <class F> void Run(const F& callback) {
  if (callback) callback();
}
template <class F, class A> void Run(const F& callback, const A& argument) {
  if (callback) callback(argument);
}

// The local host's name, whose address the bridge logs on its first frame.
std::string LocalHostName() {
  std::array<char, 256> name{};
  // The array starts zeroed and the call is told of only 255 of its 256 bytes, so the last stays
  // zero and the text is terminated even if a long name is cut off.
  if (gethostname(name.data(), name.size() - 1) != 0) return "localhost";
  return name.data();
}

}  // namespace

// The view points at a string literal, so it never dangles. A value with no row gives an empty
// view.
std::string_view AuthTypeName(AuthType type) noexcept {
  for (const auto& [name, member] : kAuthTypes)
    if (member == type) return name;
  return {};
}

std::string_view PolicyTypeName(PolicyType type) noexcept {
  for (const auto& [name, member] : kPolicyTypes)
    if (member == type) return name;
  return {};
}

// The comparison is exact: "UNDER_AGE" parses, "under_age" gives nullopt.
std::optional<PolicyType> ParsePolicyType(std::string_view name) noexcept {
  for (const auto& [text, member] : kPolicyTypes)
    if (text == name) return member;
  return std::nullopt;
}

// Call this before the first Identity(): the service takes its settings by value when it is made,
// so a later change does not reach one that already exists.
void TRONDALE::SetHttpSettings(zarn::io::HttpSettings settings) { IdentityHttpSettings() = std::move(settings); }

// ---- life ----

void TRONDALE::OnCreated() {
  // The first bridge claims the slot and keeps it until it is destroyed; after that a new one can
  // claim it.
  if (!instance_) {
    instance_ = this;
    // Only an object without a parent is marked to outlive scene changes; a child is left to its
    // parent.
    if (!Object().Parent()) zarn::engine::SceneObject::DontDestroyOnLoad(Object());
  }
  // Reached by the first bridge too, which passes the test; a later one has its whole object
  // destroyed, not just this component.
  if (instance_ != this) {
    Log::Warning("TRONDALE: a second bridge; its object \"{}\" goes", Object().Name());
    zarn::engine::SceneObject::Destroy(&Object());
  }
}

void TRONDALE::OnDestroyed() {
  // The test matters when a second bridge goes: without it, its destruction would clear the
  // pointer to the first, which is still in use.
  if (instance_ == this) instance_ = nullptr;
}

void TRONDALE::OnFirstFrame() {
  Object().SetName("TRONDALE");
  // The result is queued to the main thread and only logged; localIP is not touched. The handle is
  // kept in lookUp_, so it lives as long as the bridge. An empty address, as when nothing was
  // found, is logged as 0.0.0.0.
  lookUp_ = zarn::io::ResolveFirstAddress(
      LocalHostName(), &ZarnDaemon::DoOnMainThread::EnqueueToMainThread,
      [](zarn::io::ResolvedAddress found) {
        Log::Message("TRONDALE localIP {}", found.address.empty() ? "0.0.0.0" : found.address);
        Log::Message("TRONDALE deviceUniqueIdentifier {}", zarn::device::DeviceInfo::Facts().uniqueIdentifier);
      },
      true);
}

// ---- outgoing ----

void TRONDALE::MainActivityCreate() {
  Log::Message("CallActivity");
  Sdk("CallActivity", {JavaBridge::CurrentActivity()});
}

void TRONDALE::SetActivity() { Sdk("SetActivity", {JavaBridge::CurrentActivity()}); }

// The device identifier goes over before "init", and applicationId is stored before it too, so a
// message the SDK sends during "init" already finds the id in place. The device report comes last.
void TRONDALE::Init(const std::string& aid) {
  Log::Message("VornSDk init");
  Sdk("setDeviceUniqueIdentifier", {zarn::device::DeviceInfo::Facts().uniqueIdentifier});
  applicationId = aid;
  Sdk("init", {aid});
  ReportDeviceInfo();
}

// Runs at the end of Init and again on each OnSignIn message. The address sent is the localIP
// member, not the one looked up on the first frame.
void TRONDALE::ReportDeviceInfo() {
  const auto& device = zarn::device::DeviceInfo::Facts();
  PlatformData("reportDeviceInfo",
               {device.uniqueIdentifier, device.productName,
                std::string(zarn::engine::PlatformName(zarn::engine::Application::Platform())),
                device.applicationIdentifier, localIP, device.deviceName, device.deviceType, device.operatingSystem});
}

// Answers from the static flag without asking the Java side.
bool TRONDALE::GetServerMode() const {
  Log::Message("GetServerMode : {}", serverMode);
  return serverMode;
}

void TRONDALE::SetServerMode(bool on) {
  serverMode = on;
  PlatformData("setServerMode", {on});
}

void TRONDALE::SetDebugMode(bool on) {
  serverMode = on;
  Sdk("setDebugMode", {on});
}

// The flag is static, so it is shared by all bridges and outlives them; GetTestMode reads it
// without a Java call.
void TRONDALE::SetTestMode(bool on) {
  testMode = on;
  Sdk("setTestMode", {on});
}

std::string TRONDALE::GetUrl() { return JavaResult<std::string>(PlatformData("getUrl")); }
void TRONDALE::SetUserId(std::int64_t userId) { PlatformData("setUserId", {userId}); }
std::int64_t TRONDALE::GetUserId() { return JavaResult<std::int64_t>(PlatformData("getUserId")); }
std::int64_t TRONDALE::GetPlayerId() { return JavaResult<std::int64_t>(Sdk("getPlayerId")); }
std::string TRONDALE::GetApplicationId() { return JavaResult<std::string>(PlatformData("getApplicationId")); }

// Catches JavaException alone. The getters above have no catch, so a Java error in them reaches
// their caller.
std::optional<std::string> TRONDALE::GetPlayer() {
  try {
    return JavaResult<std::string>(PlatformData("getPlayer"));
  } catch (const JavaException& e) {
    Log::Error("TRONDALE GetPlayer: {}", e.what());
    return std::nullopt;
  }
}

void TRONDALE::SignIn() { Sdk("googleLogin"); }
void TRONDALE::SignInForGuest() { Sdk("guestLogin"); }
// Wraps the bare token with a state for GUEST first. That state contains applicationId, so Init
// has to come earlier.
void TRONDALE::SignInForGuestProcess(const std::string& guestAuthToken) {
  Sdk("guestLoginTokeninfo", {CreateAuthData(AuthType::GUEST, guestAuthToken)});
}
void TRONDALE::SignInForFacebook() { Sdk("facebookLogin"); }
std::string TRONDALE::CurrentPlatform() { return JavaResult<std::string>(Sdk("currentPlatform")); }
std::string TRONDALE::CurrentAuthToken() { return JavaResult<std::string>(Sdk("currentAuthToken")); }
void TRONDALE::GuestIdToken() { Sdk("guestIdToken"); }
void TRONDALE::AuthorizeIdToken() { Sdk("googleIdToken"); }
void TRONDALE::FacebookIdToken() { Sdk("facebookIdToken"); }
bool TRONDALE::IsAuthenticated() { return JavaResult<bool>(Sdk("isAuthenticated")); }

void TRONDALE::AccountLink(const std::string& beforeIdToken, const std::string& beforePlatform,
                           const std::string& afterIdToken, const std::string& afterPlatform) {
  Sdk("accountLink", {beforeIdToken, beforePlatform, afterIdToken, afterPlatform});
}

void TRONDALE::AccountInfo(const std::string& idToken, const std::string& platform) {
  Sdk("accountInfo", {idToken, platform});
}

void TRONDALE::RevokeAccess() { Sdk("revokeAccess"); }
void TRONDALE::SignOut() { Sdk("signOut"); }
void TRONDALE::AchievementShow() { Sdk("achievementShow"); }
void TRONDALE::AchievementIncrease(const std::string& name, int value) { Sdk("achievementIncrease", {name, value}); }
void TRONDALE::AchievementUnlock(const std::string& name) { Sdk("achievementUnlock", {name}); }
void TRONDALE::LeaderboardShowAll() { Sdk("leaderboardShowAll"); }
void TRONDALE::LeaderboardShow(const std::string& name) { Sdk("leaderboardShow", {name}); }
void TRONDALE::LeaderboardScore(const std::string& name, int value) { Sdk("leaderboardScore", {name, value}); }
void TRONDALE::RewardedVideoAd() { Sdk("rewardedVideoAd"); }
void TRONDALE::ToastShow(const std::string& text) { Sdk("toastShow", {text}); }

void TRONDALE::LogEvent(const std::string& eventName, const Json* parameters) {
  // The try covers the serialising of the map as well as the Java call, and catches
  // std::exception, so a map that cannot be written as text does not disturb the game either.
  try {
    const std::string json = MapText(parameters);
    Log::Message("TRONDALE LogEvent {} {}", eventName, json);
    Sdk("logEvent", {eventName, json});
  } catch (const std::exception& e) {
    Log::Error("TRONDALE LogEvent {}: {}", eventName, e.what());
  }
}

std::string TRONDALE::GetPhoneInfo() { return JavaResult<std::string>(Sdk("getPhoneInfo")); }
void TRONDALE::CheckGdprPolicy() { Sdk("checkGdprPolicy"); }
void TRONDALE::Agree(PolicyType type) { Sdk("agree", {std::string(PolicyTypeName(type))}); }

// Serialises its map as LogEvent does but has no catch, so an error reaches the caller.
void TRONDALE::ConnectivityQuery(const std::string& name, const Json* parameters) {
  Sdk("connectivityQueryAdd", {name, MapText(parameters)});
}

void TRONDALE::SaveSnapshot(const std::string& snapshotName, const std::string& data) {
  Sdk("saveSnapshot", {snapshotName, data});
}
void TRONDALE::LoadSnapshot(const std::string& snapshotName) { Sdk("loadSnapshot", {snapshotName}); }
void TRONDALE::ShowSavedGamesUI() { Sdk("showSavedGamesUI"); }

// ---- local ----

std::string TRONDALE::CreateState(AuthType type) const {
  // Four fields in fixed order: sign-in type, platform, application id, device identifier. The
  // application id is whatever the member holds at this moment, so a state made before Init
  // carries an empty one unless the member was set directly.
  return zarn::device::EncodeSignInState({std::string(AuthTypeName(type)),
                                          std::string(zarn::engine::PlatformName(zarn::engine::Application::Platform())),
                                          applicationId, zarn::device::DeviceInfo::Facts().uniqueIdentifier});
}

// The result is JSON text with the two fields of TokenInfoParam, id_token and state.
std::string TRONDALE::CreateAuthData(AuthType type, const std::string& authToken) const {
  Json data = Json::object();
  data["id_token"] = authToken;
  data["state"] = CreateState(type);
  return data.dump(2);
}

std::string TRONDALE::getLocale() {
  using zarn::device::SystemLanguage;
  // By the system language's number, Afrikaans (0) to Vietnamese; the two
  // Chinese variants and Unknown give "en", as does Hungarian.
  static constexpr std::string_view kCodes[] = {
      "af", "ar", "eu", "by", "bg", "ca", "zh", "cs", "da", "nl", "en", "et", "fo", "fi", "fr", "de", "el", "iw", "en", "is", "in",
      "it", "ja", "ko", "lv", "lt", "no", "pl", "pt", "ro", "ru", "sh", "sk", "sl", "es", "sv", "th", "tr", "uk", "vi"};
  // Ties the table's length to the enum: with 40 codes Vietnamese must be number 39. A code added
  // or dropped by mistake stops the build instead of shifting the languages after it.
  static_assert(std::size(kCodes) == static_cast<std::size_t>(SystemLanguage::Vietnamese) + 1);
  const auto index = static_cast<std::size_t>(zarn::device::DeviceInfo::Facts().systemLanguage);
  // Number 23 gives "ko"; 40 and above give "en". A negative number would become a huge index in
  // the cast and give "en" as well.
  return std::string(index < std::size(kCodes) ? kCodes[index] : "en");
}

// Made once and owned by the bridge, so answers still under way are dropped when the bridge goes.
IdentityService& TRONDALE::Identity() {
  if (!identity_) identity_ = std::make_unique<IdentityService>(IdentityHttpSettings());
  return *identity_;
}

void TRONDALE::CreateToken(const std::string& sub, const Json& json, TextCallback callback) {
  Log::Message("CreateToken {}", zarn::io::DumpJson(json));
  Json body = Json::object();
  body["sub"] = sub;
  body["json"] = json;
  // The lambda owns the callback and does not capture the bridge. GetUrl asks Java for the base
  // address at each request, so a changed address counts from the next one.
  Identity().Post(GetUrl(), kCreateTokenPath, body, [callback = std::move(callback)](const IdentityAnswer& answer) {
    if (!answer.ok) {
      Log::Error("TRONDALE CreateToken Error {}", answer.error);
      return;
    }
    Log::Message("TRONDALE CreateToken Success {}", answer.body);
    Run(callback, answer.body);
  });
}

// Asks the identity service directly, whereas AccountInfo goes through the SDK. AccountInfoSuccess
// runs both for this answer and for the OnAccountInfoSuccess message, so its receiver cannot tell
// the two apart.
void TRONDALE::RequestAccountInfo(const std::string& idToken, const std::string& platform) {
  Json body = Json::object();
  body["aid"] = applicationId;
  body["id_token"] = idToken;
  body["platform"] = platform;
  Identity().Post(GetUrl(), kTokenInfoPath, body,
                  [self = zarn::engine::Handle<TRONDALE>(this)](const IdentityAnswer& answer) {
                    if (!answer.ok) {
                      Log::Warning("TRONDALE RequestAccountInfo: {}", answer.error);
                      return;
                    }
                    // The handle is resolved only when the answer arrives; if the bridge is gone
                    // it gives null and nothing runs. The callback is also read at that moment, so
                    // one set after the request still gets the answer.
                    if (TRONDALE* bridge = self.Get()) Run(bridge->AccountInfoSuccess, answer.body);
                  });
}

// ---- incoming ----

bool TRONDALE::OnJavaMessage(std::string_view method, const std::string& argument) {
  using Handler = void (*)(TRONDALE&, const std::string&);
  // Built on the first message and shared by all bridges. The handlers are plain function
  // pointers, so their lambdas cannot capture and get the bridge as a parameter. The keys are
  // views of literals, so looking up a string_view makes no string.
  static const std::map<std::string_view, Handler, std::less<>> kHandlers = {
      {"OnSignIn",
       [](TRONDALE& b, const std::string& data) {
         // The device report goes out before LoginSuccess runs, so it is sent even if no callback
         // is set.
         b.ReportDeviceInfo();
         Log::Message("TRONDALE OnSignIn {}", data);
         Run(b.LoginSuccess, data);
       }},
      {"OnFailure", [](TRONDALE& b, const std::string& status) { Run(b.LoginFailed, status); }},
      {"OnError",
       [](TRONDALE& b, const std::string& error) {
         Log::Warning("TRONDALE OnError {}", error);
         Run(b.LoginError, error);
       }},
      {"OnSignOut", [](TRONDALE& b, const std::string&) { Run(b.LogoutSuccess); }},
      {"OnSignInAuthToken",
       [](TRONDALE& b, const std::string& token) {
         // LogRedaction gets the token before the next line logs it; in the other order the token
         // would be logged before it was known as a secret.
         zarn::engine::LogRedaction::AddSecret(token);
         Log::Message("TRONDALE OnSignInAuthToken {}", token);
         Run(b.AuthTokenSuccess, token);
       }},
      {"OnCancelAuthToken", [](TRONDALE& b, const std::string&) { Run(b.AuthTokenCancel); }},
      {"OnErrorAuthToken",
       [](TRONDALE& b, const std::string& error) {
         Log::Warning("TRONDALE OnErrorAuthToken {}", error);
         Run(b.AuthTokenFailed, error);
       }},
      {"NotAuthenticate", [](TRONDALE& b, const std::string& platform) { Run(b.NotAuthenticated, platform); }},
      {"OnRevokeAccess", [](TRONDALE& b, const std::string&) { Run(b.AccountDeleted); }},
      {"OnAccountLinkSuccess", [](TRONDALE& b, const std::string& data) { Run(b.AccountLinkSuccess, data); }},
      {"OnAccountLinkFailed", [](TRONDALE& b, const std::string& code) { Run(b.AccountLinkFailed, code); }},
      {"OnAccountInfoSuccess", [](TRONDALE& b, const std::string& text) { Run(b.AccountInfoSuccess, text); }},
      {"OnAccountInfoFailed", [](TRONDALE& b, const std::string& code) { Run(b.AccountInfoFailed, code); }},
      {"OnGdprPolicyAgree", [](TRONDALE& b, const std::string& json) { Run(b.GdprPolicyAgree, json); }},
      {"OnGdprPolicyNotAgree", [](TRONDALE& b, const std::string& json) { Run(b.GdprPolicyNotAgree, json); }},
      {"OnGdprPolicyFailed", [](TRONDALE& b, const std::string&) { Run(b.GdprPolicyFailed); }},
      {"OnAgree",
       [](TRONDALE& b, const std::string& name) {
         // The parsed value serves only as a check; AgreeSuccess gets the name as text.
         if (!ParsePolicyType(name)) {
           Log::Error("TRONDALE OnAgree: \"{}\" is no policy type; ignored", name);
           return;
         }
         Run(b.AgreeSuccess, name);
       }},
      {"OnSignalStrengthsChanged", [](TRONDALE& b, const std::string& text) { Run(b.SignalStrengthsChanged, text); }},
      {"OnRewarded", [](TRONDALE& b, const std::string& text) { Run(b.Rewarded, text); }},
      {"OnRewardedVideoAdLoaded", [](TRONDALE& b, const std::string&) { Run(b.RewardedVideoAdLoaded); }},
      {"OnRewardedVideoStarted", [](TRONDALE& b, const std::string&) { Run(b.RewardedVideoStarted); }},
      {"OnRewardedVideoAdOpened", [](TRONDALE& b, const std::string&) { Run(b.RewardedVideoAdOpened); }},
      {"OnRewardedVideoAdClosed", [](TRONDALE& b, const std::string&) { Run(b.RewardedVideoAdClosed); }},
      {"OnRewardedVideoAdFailedToLoad",
       [](TRONDALE& b, const std::string& text) {
         int code = 0;
         const char* end = text.data() + text.size();
         const auto [at, error] = std::from_chars(text.data(), end, code);
         // The whole text must be one int. "3" gives 3 and "-1" gives -1; "3x" stops before the
         // end, " 3" and "+3" do not parse, and a number too large for int sets an error, so these
         // are all refused.
         if (text.empty() || error != std::errc() || at != end) {
           Log::Error("TRONDALE OnRewardedVideoAdFailedToLoad: \"{}\" is no error code; ignored", text);
           return;
         }
         Run(b.RewardedVideoAdFailedToLoad, code);
       }},
      {"OnSnapshotSaveComplete", [](TRONDALE& b, const std::string&) { Run(b.SnapshotSaveComplete); }},
      {"OnSnapshotLoadComplete", [](TRONDALE& b, const std::string& data) { Run(b.SnapshotLoadComplete, data); }},
      {"OnSnapshotSaveFailed", [](TRONDALE& b, const std::string& e) { Run(b.SnapshotSaveFailed, e); }},
      {"OnSnapshotSaveError", [](TRONDALE& b, const std::string& e) { Run(b.SnapshotSaveError, e); }},
      {"OnSnapshotLoadFailed", [](TRONDALE& b, const std::string& e) { Run(b.SnapshotLoadFailed, e); }},
      {"OnSnapshotLoadError", [](TRONDALE& b, const std::string& e) { Run(b.SnapshotLoadError, e); }},
      {"MainActivityOnCreate",
       [](TRONDALE& b, const std::string&) {
         Log::Message("TRONDALE MainActivityOnCreate");
         // Runs the set-up again with the stored id. Init's parameter then refers to applicationId
         // itself, so its assignment there is a self-assignment and leaves the id as it was.
         b.Init(b.applicationId);
       }},
  };
  const auto found = kHandlers.find(method);
  // False means that no handler has this name. A message that was found but ignored, for want of a
  // callback or for a bad value, still returns true.
  if (found == kHandlers.end()) return false;
  found->second(*this, argument);
  return true;
}

}  // namespace PellumarChannel
