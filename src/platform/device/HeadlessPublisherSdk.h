#pragma once
// Stand-in for the publisher's platform SDK on the device, for the headless
// client: it answers the game's calls of the SDK's two Java classes through
// the Java bridge. A sign-in (Google or guest) asks the publisher's identity
// service for a token of the device's account ("/v1/create_token", a POST
// over HTTPS) and answers with the message "OnSignIn" to the "TRONDALE"
// object, carrying the auth data {"id_token", "state"}; a refused request
// answers "OnFailure" with the status, a failed one "OnError". "getUrl"
// gives the identity service's address, "getUserId" the signed-in user.
// The other calls are only recorded. Installs its handlers while it lives;
// answers arrive through the executor (the main-thread queue) and never
// after it is gone.
#include "platform/device/JavaBridge.h"
#include "platform/io/Executor.h"
#include "platform/io/HttpClient.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zarn::device {

struct PublisherSdkSettings {
  std::string identityUrl;  // https://host[:port], no trailing slash
  std::string account;      // the account signed in on the device
  io::HttpSettings http;
};

class HeadlessPublisherSdk {
public:
  static constexpr std::string_view kSdkClass = "com.trondale.androidplugin.MainActivity";
  static constexpr std::string_view kPlatformDataClass = "com.trondale.android.core.PlatformData";
  static constexpr std::string_view kBridgeObject = "TRONDALE";
  static constexpr std::string_view kCreateTokenPath = "/v1/create_token";

  HeadlessPublisherSdk(PublisherSdkSettings settings, io::Executor toMain);
  ~HeadlessPublisherSdk();
  HeadlessPublisherSdk(const HeadlessPublisherSdk&) = delete;
  HeadlessPublisherSdk& operator=(const HeadlessPublisherSdk&) = delete;

  [[nodiscard]] bool IsSignedIn() const noexcept { return userId_ != 0; }

private:
  void Install();
  void SignIn(const char* platform);
  void OnAnswer(const char* platform, const io::HttpResult& result);

  PublisherSdkSettings settings_;
  std::shared_ptr<int> life_;
  std::unique_ptr<io::HttpClient> http_;
  std::string applicationId_;
  std::string deviceId_;
  std::string platform_;
  std::string idToken_;
  std::int64_t userId_ = 0;
};

}  // namespace zarn::device
