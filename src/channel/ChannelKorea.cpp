/*
 * Connects the channel manager's hooks to the publisher bridge, the community widget and the
 * attribution SDK. Init comes first, since it fills the token tables and registers the handlers
 * through which the rest is reached. A sign-in runs from StartLogin through the bridge to
 * LoginSuccess and GameLogin, while loginCallBack keeps the caller's callback; success and failure
 * both finish in EndSignIn. Custom events take a separate path, in which a code is turned into a
 * token and a code without one sends nothing.
 */
#include "channel/ChannelKorea.h"

#include "channel/AttributionTokens.h"
#include "channel/GameChannels.h"
#include "channel/TRONDALE.h"
#include "platform/device/AttributionSdk.h"
#include "platform/device/CommunityWidget.h"
#include "platform/engine/Log.h"
#include "platform/engine/LogRedaction.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/Json.h"
#include "shell/SeamRegistry.h"

#include <utility>

namespace PellumarChannel {

using zarn::engine::Handle;
using zarn::engine::Log;
using zarn::io::Json;

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// One slot for the whole process, null until SetPlayerFacts fills it. It belongs to no adaptor, so
// the facts can be installed before one exists.
std::shared_ptr<ChannelPlayerFacts>& PlayerFacts() {
  static std::shared_ptr<ChannelPlayerFacts> facts;
  return facts;
}

std::optional<std::string> StringMember(const Json& object, std::string_view name) {
  const Json* member = zarn::io::JsonMember(object, name);
  if (!member || !member->is_string()) return std::nullopt;
  return member->get<std::string>();
}

}  // namespace

void ChannelKorea::SetPlayerFacts(std::shared_ptr<ChannelPlayerFacts> facts) { PlayerFacts() = std::move(facts); }

std::string_view ChannelKorea::GameLoginPath() noexcept { return ZARN_IDENTITY_LOGIN_PATH; }

// Both stamps are cut to the start of their day before subtracting, so calendar days count and not
// spans of 24 hours: an account made at 23:59 is on day 2 two minutes later. With day starts 86400
// and 259200 the result is 172800 / 86400 + 1 = 3.
std::optional<std::int64_t> ChannelKorea::LoginDay(
    std::int64_t now, std::int64_t created, const std::function<std::optional<std::int64_t>(std::int64_t)>& startOfDay) {
  const auto today = startOfDay(now);
  const auto firstDay = startOfDay(created);
  if (!today || !firstDay) return std::nullopt;
  return (*today - *firstDay) / kSecondsPerDay + 1;
}

void ChannelKorea::Init(std::function<void()> callBack) {
  zarn::device::CommunityWidget::StartWidget();
  zarn::device::CommunityWidget::SetKeepShownOnUnload(true);
  // The hooks are static and can outlive this component, so the handlers capture a handle instead
  // of this and do nothing once Get returns null.
  const Handle<ChannelKorea> self(this);
  // Add appends, so running Init twice on one adaptor would make each call act twice; the
  // manager's isInit_ keeps its own Init from doing that.
  ChannelManager::OnToggleFloatingMenu.Add([self](bool on) {
    if (auto* adaptor = self.Get()) adaptor->ShowFloatingMenu(on);
  });

  // The store build is told apart by channel name, and the answer selects the whole token set used
  // below.
  const bool onestore = GameChannels::CurrentChannel() == ChannelName(Channels::korea_onestore_android);
  const AttributionTokenSet& tokens = AttributionTokens(onestore);
  auto& attributionObject = zarn::engine::SceneObject::Create(kAttributionObjectName);
  if (auto* attribution = attributionObject.AddComponent<zarn::device::AttributionSdk>()) {
    attribution->settings.environment = zarn::device::AttributionSettings::Environment::Production;
    attribution->settings.appToken = std::string(tokens.appToken);
    attribution->StartSdk();
  }
  // Cleared first because emplace keeps an entry that already exists, so tokens from an earlier
  // fill would win over the new ones.
  upLevelKey.clear();
  for (const auto& [level, token] : tokens.levelUp) upLevelKey.emplace(level, token);
  loginKey.clear();
  for (const auto& [day, token] : tokens.loginDay) loginKey.emplace(day, token);
  registrationKey = std::string(tokens.registration);
  ChannelManager::OnSendCustomEvent.Add([self](CustomEventCode code) {
    if (auto* adaptor = self.Get()) adaptor->OnSendCustomEvent(code);
  });

  sdk = TRONDALE::Instance();
  // The callbacks are in place before the bridge's Init below, so a result reported during that
  // call already finds its handler.
  if (TRONDALE* bridge = sdk.Get()) {
    bridge->LoginError = [self](const std::string& e) {
      if (auto* adaptor = self.Get()) adaptor->LoginError(e);
    };
    bridge->LoginSuccess = [self](const std::string& data) {
      if (auto* adaptor = self.Get()) adaptor->LoginSuccess(data);
    };
    bridge->LoginFailed = [self](const std::string& status) {
      if (auto* adaptor = self.Get()) adaptor->LoginFailed(status);
    };
    bridge->InitCallback = [self] {
      if (auto* adaptor = self.Get()) adaptor->InitCallback();
    };
    bridge->LogoutSuccess = [self] {
      if (auto* adaptor = self.Get()) adaptor->LogoutSuccess();
    };
    bridge->SetServerMode(true);
  } else {
    // Set-up goes on without a bridge: the hooks are still registered, and StartLogin then answers
    // its caller with empty texts.
    Log::Error("channel: no publisher bridge to sign in through");
  }

  ChannelManager::OnChannelSDKLogin.Add([self](LoginCallback callBack, bool isGuest) {
    if (auto* adaptor = self.Get()) adaptor->StartLogin(std::move(callBack), isGuest);
  });
  ChannelManager::OnChannelSDKLogout.Add([self] {
    if (auto* adaptor = self.Get()) adaptor->OnLogout();
  });
  ChannelManager::OnChannelSDKSwitchAccount.Add([self](LoginCallback callBack) {
    if (auto* adaptor = self.Get()) adaptor->OnSwitchAccount(std::move(callBack));
  });

  if (TRONDALE* bridge = sdk.Get()) {
    bridge->applicationId = std::string(kPublisherApplicationId);
    bridge->SetActivity();
    bridge->Init(bridge->applicationId);
  }
  initCallBack = std::move(callBack);
  // Runs without waiting for the bridge's InitCallback, which does nothing here, and also when
  // there is no bridge. It tells the caller that set-up has been gone through, not that the SDK
  // has answered.
  if (initCallBack) initCallBack();
}

// The guest flag is ignored, so both kinds of sign-in go to the same SignIn. The callback is
// stored before that call because the result comes back through the bridge's callbacks, which read
// it from loginCallBack.
void ChannelKorea::StartLogin(LoginCallback callBack, bool) {
  loginCallBack = std::move(callBack);
  if (TRONDALE* bridge = sdk.Get()) {
    bridge->SignIn();
    return;
  }
  Log::Error("channel: no publisher bridge to sign in through");
  EndSignIn({}, {});
}

void ChannelKorea::OnLogout() {
  if (TRONDALE* bridge = sdk.Get()) bridge->SignOut();
}

void ChannelKorea::OnSwitchAccount(LoginCallback callBack) {
  switchAccountCallBack = std::move(callBack);
  if (TRONDALE* bridge = sdk.Get()) bridge->SignOut();
}

void ChannelKorea::ShowFloatingMenu(bool toggleOn) {
  if (toggleOn) zarn::device::CommunityWidget::StartWidget();
  else zarn::device::CommunityWidget::StopWidget();
}

// Level-up and login events need the player facts, while registration uses a fixed token and works
// without them. Other codes leave token unset and end at the last check, which also stops an empty
// token from being sent.
void ChannelKorea::OnSendCustomEvent(CustomEventCode code) {
  std::optional<std::string> token;
  if (code == CustomEventCode::Registration) {
    token = registrationKey;
  } else if (code == CustomEventCode::LevelUpType || code == CustomEventCode::Login) {
    ChannelPlayerFacts* facts = PlayerFacts().get();
    if (!facts) {
      ZarnDaemon::SeamRegistry::DefaultUsed(ZarnDaemon::Seam::ChannelPlayer);
      return;
    }
    token = code == CustomEventCode::LevelUpType ? TokenOf(upLevelKey, facts->PlayerLevel()) : LoginToken(*facts);
  }
  if (token && !token->empty()) zarn::device::AttributionSdk::TrackEvent(*token);
}

std::optional<std::string> ChannelKorea::LoginToken(ChannelPlayerFacts& facts) const {
  const auto created = facts.AccountCreateTime();
  const auto now = facts.ServerTimeStamp();
  if (!created || !now) {
    Log::Warning("channel: the login event needs the account's creation time and the server time; not sent");
    return std::nullopt;
  }
  // A missing day start passes through as an empty key, so LoginDay and then TokenOf give nothing
  // and no event is sent.
  return TokenOf(loginKey, LoginDay(*now, *created, [&facts](std::int64_t stamp) { return facts.StartOfDay(stamp); }));
}

std::optional<std::string> ChannelKorea::TokenOf(const std::map<int, std::string>& tokens, std::optional<std::int64_t> key) {
  if (!key) return std::nullopt;
  const auto found = tokens.find(static_cast<int>(*key));
  // The second test catches keys that the cast to int changed: with a 32-bit int, 4294967297
  // becomes 1 and would otherwise pick the token of day 1.
  if (found == tokens.end() || found->first != *key) return std::nullopt;
  return found->second;
}

void ChannelKorea::LoginSuccess(const std::string& authData) {
  // The auth data must carry the two texts the sign-in hands on.
  const auto parsed = zarn::io::ParseJson(authData);
  const auto idToken = parsed && parsed->is_object() ? StringMember(*parsed, "id_token") : std::nullopt;
  const auto state = parsed && parsed->is_object() ? StringMember(*parsed, "state") : std::nullopt;
  // Must stay above the next line, which logs the whole auth data. It runs even if the state then
  // proves to be missing.
  if (idToken) zarn::engine::LogRedaction::AddSecret(*idToken);
  Log::Message("LoginSuccess {}", authData);
  // An empty id_token is refused because an empty text is how the callback recognises a failed
  // sign-in; an empty state is let through.
  if (!idToken || idToken->empty() || !state) {
    Log::Error("channel: the sign-in's auth data is no object with the texts \"id_token\" and \"state\"");
    EndSignIn({}, {});
    return;
  }
  GameLogin(authData, *idToken, *state);
}

void ChannelKorea::GameLogin(const std::string& authData, const std::string& idToken, const std::string& state) {
  Log::Message("GameLogin Start - {}", authData);
  TRONDALE* bridge = sdk.Get();
  if (!bridge) {
    EndSignIn({}, {});
    return;
  }
  Json body = Json::object();
  // The auth data goes in as one string, not as a nested object, so the service receives the SDK's
  // text unchanged once it has decoded the body.
  body["auth_data"] = authData;
  // The answer may arrive after this method has returned, so the two texts are copied into the
  // handler and the adaptor is held by handle.
  bridge->Identity().Post(
      bridge->GetUrl(), GameLoginPath(), body,
      [self = Handle<ChannelKorea>(this), idToken, state](const IdentityAnswer& answer) {
        ChannelKorea* adaptor = self.Get();
        if (!adaptor) return;
        if (!answer.ok) {
          Log::Error("Title GameLogin Error {}", answer.error);
          adaptor->EndSignIn({}, {});
          return;
        }
        std::string parseError;
        const auto reply = zarn::io::ParseJson(answer.body, &parseError);
        if (!reply || !reply->is_object()) {
          // parseError describes only text that failed to parse; an answer such as [1] parses but
          // is no object, hence the other wording.
          Log::Error("Title GameLogin Error the answer is no JSON object: {}", reply ? "another JSON value" : parseError);
          adaptor->EndSignIn({}, {});
          return;
        }
        const Json* verified = zarn::io::JsonMember(*reply, "verified");
        // Only a boolean true passes: a missing member, 1 or the text "true" counts as a refusal.
        // The type is tested before the value is read.
        if (!verified || !verified->is_boolean() || !verified->get<bool>()) {
          Log::Error("Title GameLogin Refused {}", answer.body);
          adaptor->EndSignIn({}, {});
          return;
        }
        Log::Message("Title GameLogin Success {}", answer.body);
        Log::Message("LoginSuccess GameLogin Callback {}", answer.body);
        adaptor->EndSignIn(idToken, state);
      });
}

void ChannelKorea::LoginFailed(const std::string& statusCode) {
  if (TRONDALE* bridge = sdk.Get()) bridge->ToastShow("LoginFailed " + statusCode);
  EndSignIn({}, {});
}

void ChannelKorea::LoginError(const std::string& e) {
  Log::Error("channel: the publisher sign-in failed: {}", e);
  EndSignIn({}, {});
}

void ChannelKorea::EndSignIn(const std::string& idToken, const std::string& state) {
  // The slot is emptied before the call, so a callback that starts another sign-in keeps its newly
  // stored callback, and a second result for the same sign-in finds nothing to run.
  if (LoginCallback callBack = std::exchange(loginCallBack, nullptr)) callBack(idToken, state);
}

}  // namespace PellumarChannel
