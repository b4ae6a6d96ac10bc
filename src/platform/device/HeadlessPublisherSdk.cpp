/*
 * Answers the game's Java calls from a small sign-in state held in the object. The constructor
 * installs one bridge handler per method; the setters store the device and application ids, which
 * a later login puts into its request. A login returns null at once, and its outcome comes later
 * as a message to the bridge object, once the HTTP answer has passed through OnAnswer. The game
 * should therefore set both ids before it logs in, since the request copies them when it is built.
 */
#include "platform/device/HeadlessPublisherSdk.h"

#include "platform/device/SignInState.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/LogRedaction.h"
#include "platform/io/Json.h"

#include <utility>

namespace zarn::device {

using engine::Log;
using io::Json;

namespace {

// The destructor removes handlers by these names, so each method installed in Install must be
// listed here or in the next table. The handlers capture this, and one left behind would point to
// a destroyed object.
constexpr const char* kSdkMethods[] = {"setDeviceUniqueIdentifier", "init", "googleLogin", "guestLogin", "signOut",
                                       "isAuthenticated", "getPlayerId", "currentPlatform", "currentAuthToken",
                                       "toastShow"};
constexpr const char* kPlatformDataMethods[] = {"getUrl", "getUserId", "getApplicationId"};

// Gives an empty string both when there is no argument and when the first one is not a String.
std::string TextArgument(const std::vector<JavaValue>& arguments) {
  return arguments.empty() ? std::string() : JavaResult<std::string>(arguments.front());
}

}  // namespace

// settings_ is declared before http_, so it is already filled when http_ takes settings_.http from
// it; the parameter has been moved from by then.
HeadlessPublisherSdk::HeadlessPublisherSdk(PublisherSdkSettings settings, io::Executor toMain)
    : settings_(std::move(settings)),
      life_(std::make_shared<int>(0)),
      http_(std::make_unique<io::HttpClient>(std::move(toMain), settings_.http)) {
  Install();
}

HeadlessPublisherSdk::~HeadlessPublisherSdk() {
  // A null handler makes the bridge erase the entry, so later calls of the method answer null.
  for (const char* method : kSdkMethods) JavaBridge::SetHandler(kSdkClass, method, nullptr);
  for (const char* method : kPlatformDataMethods) JavaBridge::SetHandler(kPlatformDataClass, method, nullptr);
  // Expires before the client goes, so an answer that runs during or after the client's teardown
  // finds no life token and does not touch this object.
  life_.reset();
  http_.reset();
}

void HeadlessPublisherSdk::Install() {
  const auto on = [](std::string_view cls, const char* method, JavaBridge::Handler handler) {
    JavaBridge::SetHandler(cls, method, std::move(handler));
  };
  on(kSdkClass, "setDeviceUniqueIdentifier", [this](const auto& a) {
    deviceId_ = TextArgument(a);
    return JavaValue{};
  });
  on(kSdkClass, "init", [this](const auto& a) {
    applicationId_ = TextArgument(a);
    return JavaValue{};
  });
  on(kSdkClass, "googleLogin", [this](const auto&) {
    SignIn("GOOGLE");
    return JavaValue{};
  });
  on(kSdkClass, "guestLogin", [this](const auto&) {
    SignIn("GUEST");
    return JavaValue{};
  });
  on(kSdkClass, "signOut", [this](const auto&) {
    // Cleared before the message, which is delivered inside this call: a receiver that asks
    // isAuthenticated at once gets false. The application and device ids stay for the next login.
    userId_ = 0;
    idToken_.clear();
    platform_.clear();
    JavaBridge::SendMessage(kBridgeObject, "OnSignOut", "");
    return JavaValue{};
  });
  on(kSdkClass, "isAuthenticated", [this](const auto&) { return JavaValue{IsSignedIn()}; });
  // Crosses as a Java long; reading it with JavaResult<std::int32_t> would give 0.
  on(kSdkClass, "getPlayerId", [this](const auto&) { return JavaValue{userId_}; });
  on(kSdkClass, "currentPlatform", [this](const auto&) { return JavaValue{platform_}; });
  on(kSdkClass, "currentAuthToken", [this](const auto&) { return JavaValue{idToken_}; });
  on(kSdkClass, "toastShow", [](const auto& a) {
    Log::Message("publisher SDK toast: {}", TextArgument(a));
    return JavaValue{};
  });
  on(kPlatformDataClass, "getUrl", [this](const auto&) { return JavaValue{settings_.identityUrl}; });
  on(kPlatformDataClass, "getUserId", [this](const auto&) { return JavaValue{userId_}; });
  on(kPlatformDataClass, "getApplicationId", [this](const auto&) { return JavaValue{applicationId_}; });
}

void HeadlessPublisherSdk::SignIn(const char* platform) {
  Json claims = Json::object();
  claims["platform"] = platform;
  claims["application_id"] = applicationId_;
  claims["device_unique_identifier"] = deviceId_;
  Json body = Json::object();
  body["sub"] = settings_.account;
  body["json"] = std::move(claims);
  io::HttpRequest request;
  request.url = settings_.identityUrl + std::string(kCreateTokenPath);
  request.method = io::HttpMethod::Post;
  request.headers = {{"Content-Type", "application/json"}};
  request.body = io::DumpJson(body);
  request.totalTimeout = std::chrono::seconds(30);
  // The pointer platform may be kept until the answer comes because the callers pass string
  // literals. The weak pointer does not prolong the object's life.
  http_->Send(std::move(request), [this, platform, life = std::weak_ptr<int>(life_)](io::HttpResult result) {
    if (life.lock()) OnAnswer(platform, result);
  });
}

void HeadlessPublisherSdk::OnAnswer(const char* platform, const io::HttpResult& result) {
  if (!result.ok) {
    Log::Warning("publisher SDK: the identity service refused the sign-in: {}", result.error);
    // A refusal by status sends the number as text, such as "403"; other failures send the error
    // text. Neither touches the state of an earlier sign-in.
    if (result.failure == io::HttpFailure::Status)
      JavaBridge::SendMessage(kBridgeObject, "OnFailure", std::to_string(result.status));
    else
      JavaBridge::SendMessage(kBridgeObject, "OnError", result.error);
    return;
  }
  const auto reply = io::ParseJson(io::AsText(result.body));
  const Json* token = reply ? io::JsonMember(*reply, "id_token") : nullptr;
  const auto user = reply ? io::JsonMemberAs<std::int64_t>(*reply, "user_id") : std::nullopt;
  // An id of 0 or below is refused too, because 0 is the value that means signed out.
  if (!token || !token->is_string() || token->get<std::string>().empty() || !user || *user <= 0) {
    JavaBridge::SendMessage(kBridgeObject, "OnError", "the identity service's answer has no \"id_token\" and \"user_id\"");
    return;
  }
  idToken_ = token->get<std::string>();
  // Registered for redaction before the token is handed to the message's receivers.
  engine::LogRedaction::AddSecret(idToken_);
  userId_ = *user;
  platform_ = platform;
  Json authData = Json::object();
  authData["id_token"] = idToken_;
  authData["state"] = EncodeSignInState({platform, std::string(engine::PlatformName(engine::Application::Platform())),
                                         applicationId_, deviceId_});
  // Sent last, so a receiver that calls currentAuthToken or getPlayerId from OnSignIn already gets
  // the new values.
  JavaBridge::SendMessage(kBridgeObject, "OnSignIn", authData.dump(2));
}

}  // namespace zarn::device
