#pragma once
// The game's side of the publisher's platform SDK: one component, on the
// persistent scene object "TRONDALE", that turns each SDK operation into a
// static call of one of the SDK's two Java classes and each message the SDK
// sends back to that object into a call of a stored callback (none set by
// default; a message whose callback is unset is ignored). It also signs the
// publisher's sign-in state and sends the two identity-service requests.
//
// Values from the device are checked before they are used: an ad error code
// that is not a decimal number, or a policy name that is no PolicyType, is
// logged and the message ignored. Main thread.
#include "channel/IdentityService.h"
#include "platform/device/JavaBridge.h"
#include "platform/engine/Component.h"
#include "platform/io/BackgroundWork.h"
#include "platform/io/Json.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace PellumarChannel {

enum class AuthType { NONE = 0, GUEST = 1, GOOGLE = 2, APPLE = 3, FACEBOOK = 4 };
enum class PolicyType { UNDER_AGE = 0, TERMS_OF_SERVICE = 1, PRIVACY_USAGE = 2 };

[[nodiscard]] std::string_view AuthTypeName(AuthType type) noexcept;
[[nodiscard]] std::string_view PolicyTypeName(PolicyType type) noexcept;
[[nodiscard]] std::optional<PolicyType> ParsePolicyType(std::string_view name) noexcept;

class TRONDALE : public zarn::engine::Component, public zarn::device::JavaMessageReceiver {
public:
  static constexpr std::string_view kSdkClass = "com.trondale.androidplugin.MainActivity";
  static constexpr std::string_view kPlatformDataClass = "com.trondale.android.core.PlatformData";
  static constexpr std::string_view kCreateTokenPath = "/v1/create_token";
  static constexpr std::string_view kTokenInfoPath = "/identity/tokeninfo";

  // The publisher's description of a player.
  struct PlayerResult {
    std::int64_t pid = 0;
    std::string platform, name, picture;
    std::int32_t permission = 0;
    std::string locale;
    std::int32_t aid = 0, app_permission = 0;
    std::string device_unique_identifier;
    bool is_pay = false;
    std::string register_time, last_update_time;
    std::int64_t user_id = 0, gold = 0, purchase_gem = 0, free_gem = 0;
  };
  // The pair a sign-in yields.
  struct TokenInfoParam {
    std::string id_token;
    std::string state;
  };

  using TextCallback = std::function<void(const std::string&)>;
  using Callback = std::function<void()>;

  std::string applicationId;
  std::string localIP = "127.0.0.1";  // the local address of the device report; nothing changes it
  std::string GuestName;
  std::string player;

  TextCallback LoginSuccess, LoginFailed, LoginError;
  Callback InitCallback, LogoutSuccess;
  TextCallback AuthTokenSuccess, AuthTokenFailed, NotAuthenticated;
  Callback AuthTokenCancel, AccountDeleted;
  TextCallback AccountLinkSuccess, AccountLinkFailed, AccountInfoSuccess, AccountInfoFailed;
  TextCallback GdprPolicyAgree, GdprPolicyNotAgree, AgreeSuccess;
  Callback GdprPolicyFailed;
  TextCallback SignalStrengthsChanged, Rewarded;
  Callback RewardedVideoAdLoaded, RewardedVideoStarted, RewardedVideoAdOpened, RewardedVideoAdClosed;
  std::function<void(int)> RewardedVideoAdFailedToLoad;
  Callback SnapshotSaveComplete;
  TextCallback SnapshotLoadComplete, SnapshotSaveFailed, SnapshotSaveError, SnapshotLoadFailed, SnapshotLoadError;

  // The first bridge made, while it lives.
  [[nodiscard]] static TRONDALE* Instance() noexcept { return instance_; }
  static inline bool serverMode = false;
  static inline bool testMode = false;
  // The certificate authorities the identity requests trust besides the system's.
  static void SetHttpSettings(zarn::io::HttpSettings settings);

  // Calls into the SDK's Java classes.
  void MainActivityCreate();
  void SetActivity();
  void Init(const std::string& aid);
  void ReportDeviceInfo();
  [[nodiscard]] bool GetServerMode() const;
  void SetServerMode(bool on);
  void SetDebugMode(bool on);
  [[nodiscard]] bool GetTestMode() const noexcept { return testMode; }
  void SetTestMode(bool on);
  [[nodiscard]] std::string GetUrl();
  void SetUserId(std::int64_t userId);
  [[nodiscard]] std::int64_t GetUserId();
  [[nodiscard]] std::int64_t GetPlayerId();
  [[nodiscard]] std::string GetApplicationId();
  // Null (logged) when the Java side throws.
  [[nodiscard]] std::optional<std::string> GetPlayer();
  void SignIn();
  void SignInForGuest();
  void SignInForGuestProcess(const std::string& guestAuthToken);
  void SignInForFacebook();
  [[nodiscard]] std::string CurrentPlatform();
  [[nodiscard]] std::string CurrentAuthToken();
  void GuestIdToken();
  void AuthorizeIdToken();
  void FacebookIdToken();
  [[nodiscard]] bool IsAuthenticated();
  void AccountLink(const std::string& beforeIdToken, const std::string& beforePlatform, const std::string& afterIdToken,
                   const std::string& afterPlatform);
  void AccountInfo(const std::string& idToken, const std::string& platform);
  void RevokeAccess();
  void SignOut();
  void AchievementShow();
  void AchievementIncrease(const std::string& name, int value);
  void AchievementUnlock(const std::string& name);
  void LeaderboardShowAll();
  void LeaderboardShow(const std::string& name);
  void LeaderboardScore(const std::string& name, int value);
  void RewardedVideoAd();
  void ToastShow(const std::string& text);
  // A Java error is logged and swallowed; no map counts as an empty one.
  void LogEvent(const std::string& eventName, const zarn::io::Json* parameters);
  [[nodiscard]] std::string GetPhoneInfo();
  void CheckGdprPolicy();
  void Agree(PolicyType type);
  void ConnectivityQuery(const std::string& name, const zarn::io::Json* parameters);
  void SaveSnapshot(const std::string& snapshotName, const std::string& data);
  void LoadSnapshot(const std::string& snapshotName);
  void ShowSavedGamesUI();

  // Local operations.
  void SetGuestName(const std::string& name) { GuestName = name; }
  void SetPlayer(const std::string& text) { player = text; }
  [[nodiscard]] std::string GetIdToken() const { return {}; }
  void SignInSession() {}
  void InitAd() {}
  [[nodiscard]] std::string CreateState(AuthType type) const;
  [[nodiscard]] std::string CreateAuthData(AuthType type, const std::string& authToken) const;
  // The device's system language as a two-letter code; "en" for one outside the table.
  [[nodiscard]] static std::string getLocale();

  // The identity service's two requests: callback (or AccountInfoSuccess)
  // gets the answer's body; a failure only reaches the log.
  void CreateToken(const std::string& sub, const zarn::io::Json& json, TextCallback callback);
  void RequestAccountInfo(const std::string& idToken, const std::string& platform);
  // The identity service, also for the channel adaptor's requests.
  [[nodiscard]] IdentityService& Identity();

  bool OnJavaMessage(std::string_view method, const std::string& argument) override;

protected:
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnDestroyed() override;

private:
  static inline TRONDALE* instance_ = nullptr;
  std::unique_ptr<IdentityService> identity_;
  zarn::io::WorkHandle lookUp_;
};

}  // namespace PellumarChannel
