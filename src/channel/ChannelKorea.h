#pragma once
// The adaptor of the build's channel, beside the publisher bridge on the
// "TRONDALE" object. Init starts the community widget and the attribution
// SDK, registers its handlers into the channel manager's hooks, sets the
// bridge's callbacks, puts it into server mode and initialises the SDK with
// the build's publisher application id.
//
// A sign-in (StartLogin) asks the SDK for the Google sign-in; the SDK's auth
// data ({"id_token", "state"}) is then checked by the identity service: a
// POST over HTTPS of {"auth_data"} to the build's login path, whose answer
// must be a JSON object with "verified" true. The sign-in's callback then
// gets (id_token, state). Every way a sign-in ends otherwise (the SDK's
// failure or error, malformed auth data, a network or HTTP error, an answer
// that is no JSON object or does not verify) calls it once with two empty
// texts, so a waiting login panel always hears back. The id token is
// registered with the log's redaction before anything is logged.
//
// Attribution events: the level-up token of the player's level, the
// registration token, and the token of the login day (days 1 to 8, day 1
// being the day the account was made, in the server's days). Main thread.
#include "channel/ChannelManager.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace PellumarChannel {

class TRONDALE;

// What the adaptor reads of the player and the server clock, above this
// module; the start-up library installs it (ChannelKorea::SetPlayerFacts).
class ChannelPlayerFacts {
public:
  virtual ~ChannelPlayerFacts() = default;
  [[nodiscard]] virtual std::optional<int> PlayerLevel() = 0;
  // "player_info&&createTime": the account's creation, Unix seconds.
  [[nodiscard]] virtual std::optional<std::int64_t> AccountCreateTime() = 0;
  [[nodiscard]] virtual std::optional<std::int64_t> ServerTimeStamp() = 0;
  // Unix seconds of hour 0 of the server's day that holds stamp.
  [[nodiscard]] virtual std::optional<std::int64_t> StartOfDay(std::int64_t stamp) = 0;
};

class ChannelKorea : public zarn::engine::Component {
public:
  using LoginCallback = ChannelManager::LoginCallback;
  static constexpr std::string_view kPublisherApplicationId = "zarn-kr-7401";
  static constexpr const char* kAttributionObjectName = "AttributionSdk";

  zarn::engine::Handle<TRONDALE> sdk;
  std::function<void()> initCallBack;
  LoginCallback loginCallBack;
  // Kept and never called: what answers an account switch is the new sign-in's callback.
  LoginCallback switchAccountCallBack;
  std::map<int, std::string> upLevelKey;
  std::map<int, std::string> loginKey;
  std::string registrationKey;

  static void SetPlayerFacts(std::shared_ptr<ChannelPlayerFacts> facts);
  // The identity service's path that checks a sign-in (a build setting).
  [[nodiscard]] static std::string_view GameLoginPath() noexcept;
  // The login day of an account made at created, seen at now (1 on the day
  // it was made); nothing without the day starts.
  [[nodiscard]] static std::optional<std::int64_t> LoginDay(std::int64_t now, std::int64_t created,
                                                            const std::function<std::optional<std::int64_t>(std::int64_t)>& startOfDay);

  void Init(std::function<void()> callBack);
  void StartLogin(LoginCallback callBack, bool isGuest);
  void OnLogout();
  void OnSwitchAccount(LoginCallback callBack);
  void ShowFloatingMenu(bool toggleOn);
  void OnSendCustomEvent(CustomEventCode code);

  // The bridge's callbacks.
  void LoginSuccess(const std::string& authData);
  void LoginFailed(const std::string& statusCode);
  void LoginError(const std::string& e);
  void InitCallback() {}
  void LogoutSuccess() {}

private:
  // The token of the key in the table; nothing without a key or an entry.
  [[nodiscard]] static std::optional<std::string> TokenOf(const std::map<int, std::string>& tokens,
                                                          std::optional<std::int64_t> key);
  [[nodiscard]] std::optional<std::string> LoginToken(ChannelPlayerFacts& facts) const;
  void GameLogin(const std::string& authData, const std::string& idToken, const std::string& state);
  // The sign-in in flight ends: its callback, if any, runs once.
  void EndSignIn(const std::string& idToken, const std::string& state);
};

}  // namespace PellumarChannel
