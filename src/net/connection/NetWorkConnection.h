#pragma once
// The client's side of the server conversation, on the persistent start-up
// object: the gateway addresses and the start-up request "api/init_game", the
// developer sign-in, the game-server session (connect, enter the game, keep
// the connection, sign out) and the request queue with its reply dispatch.
//
// Everything here runs on the main thread. Gateway callbacks already arrive
// there; the game-server client's callbacks are queued there with
// DoOnMainThread. The real-time waits (the reconnect wait and the waiting
// circle with its request time-out) count real elapsed time on a steady
// clock of the session's own (SetClock; tests give one they move), not frame
// time, so fixed-step runs that race through frames still wait as long, and a
// stalled frame counts as at most kMaxFrameStep.
//
// Faults of the old connection that are mended here:
//  - a reply dequeues only the request it answers (by its "transId"); a stale,
//    repeated or unknown reply is logged and ignored, so a late reply after a
//    time-out never removes or skips another request;
//  - a failure inside a reply merge still releases the held IGB events and
//    continues the queue;
//  - start-up replies are checked for shape, version pieces that are not
//    numbers count as 0 with a log line, "redirect_url" must be a bare host
//    and is followed at most kMaxRedirects times per start-up, and a failed
//    extraction of the shipped tables stops the start-up with a retry dialog;
//  - the game token and the authorisation token never reach the log;
//  - the developer token is sent to the developer sign-in's route only; a
//    platform sign-in carries the channel's token (Token) and is not sent
//    without one.
#include "net/connection/StartupReply.h"
#include "net/gateway/GatewayDialogs.h"
#include "net/gateway/RequestState.h"
#include "net/panels/PanelLoadingCircle.h"
#include "net/pomelo/NetWorkState.h"
#include "platform/engine/Component.h"
#include "platform/io/HttpClient.h"
#include "platform/io/Json.h"
#include "platform/io/JsonNode.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace ZarnGamePlay {

class NetWorkHost;
class Player;
class PomeloClient;
class TimeManager;
class TimeManagerClock;

class NetWorkConnection : public zarn::engine::Component {
public:
  enum class GameServerState { None = 0, StartConnect = 1, Connecting = 2, Connected = 3, Disconnect = 4 };

  struct RequestData {
    std::string route;
    std::int32_t transId = 0;
    zarn::io::Json data;
    HttpCallback action;
    // Set by a caller that takes the request back when its wait times out.
    std::function<void()> timedOut = nullptr;
    // Takes the reply's own nodes instead, and is called in action's place:
    // for a reply the player data store keeps as it is (the enter-game reply).
    std::function<void(bool ok, const zarn::io::JsonNode& data)> nodeAction = nullptr;
  };

  using PomeloClientFactory = std::function<std::shared_ptr<PomeloClient>()>;

  static constexpr std::array<const char*, 6> NETWORK_URL = {
      "https://{0}:3001/", "https://{0}:3001/get_configure/", "https://{0}:3001/get_locale/",
      "{0}", "https://{0}:3021/", "https://{0}:3001/get_avatar/"};
  static constexpr std::int32_t NOTIFY_TRANSID = -1;
  static constexpr int Recommend_Server_Count = 1;
  static constexpr int kMaxRedirects = 3;
  // The reconnect wait, in seconds of real time. The waiting circle times a
  // connection attempt or a request (queued or the session's own) until its
  // answer: one reconnection after 10 s, the time-out after 30 s, counted
  // from the wait's start or from the last reply byte that arrived.
  static constexpr double kReconnectWait = 5.0;
  // The most one frame counts for the waits, in seconds (a stall).
  static constexpr double kMaxFrameStep = 1.0;

  static inline std::string HTTP_URL, CONFIG_URL, LOCALE_URL, GATE_WAY_URL, HTTP_ACCOUNT_URL, AVATAR_URL;
  // The gateway host the addresses are built with (a setting), the port that
  // replaces both template ports when not 0 (a gateway on one port), and the
  // scheme ("https", or "http" for a gateway that serves plain HTTP).
  static inline std::string GatewayHost;
  static inline int GatewayPort = 0;
  static inline std::string GatewayScheme = "https";

  NetWorkConnection();
  ~NetWorkConnection() override;

  // The one connection, set while the component lives.
  [[nodiscard]] static NetWorkConnection* Instance() noexcept { return instance_; }

  void SetHost(std::shared_ptr<NetWorkHost> host);
  void SetDialogs(std::shared_ptr<GatewayDialogs> dialogs);
  void SetPomeloClientFactory(PomeloClientFactory factory) { clientFactory_ = std::move(factory); }
  // The server clock (zone offset, server time stamps), the player component
  // (its UID) and the trusted certificates of the locale download.
  void SetTimeManager(TimeManager* timeManager) noexcept { timeManager_ = timeManager; }
  void SetPlayer(Player* player) noexcept { player_ = player; }
  // The steady clock the real-time waits read each frame (default: the
  // system's).
  void SetClock(std::shared_ptr<const TimeManagerClock> clock);
  void SetHttpSettings(zarn::io::HttpSettings settings) { httpSettings_ = std::move(settings); }
  // Localised text by key (default: the locale texts).
  void SetLocalise(std::function<std::string(std::string_view)> localise) { localise_ = std::move(localise); }
  // Called with the client after each handshake, before entering the game:
  // the push routes register their handlers here.
  void SetOnConnected(std::function<void(PomeloClient&)> onConnected) { onConnected_ = std::move(onConnected); }
  // The application's version text (default: the engine's).
  std::string ClientVersion;

  // Scripts' values.
  std::string Locale = "en";
  std::string Channel;
  std::string UserId;
  std::string UUID;
  std::string Token;
  std::int32_t Zone = 0;
  std::string AuthToken;
  std::int32_t UID = 0;
  zarn::io::Json Connector;
  bool IsInGame = false;
  std::int32_t SwitchedNetworkId = 0;
  ZoneMap Zones;
  RecommendZoneMap RecommendZones;
  bool IsZoneLocked = false;
  bool StaticConfigLoaded = false;
  zarn::io::Json Announcement;
  // The start-up reply's "file_digests": the size and SHA-256 of each file the
  // update may download (null when the reply has none); the update checks
  // every download against it.
  zarn::io::Json FileDigests;
  std::int32_t GameOnLineTime = 0;
  float GameInBackendDuration = 0;

  // Start-up.
  void ShowSwitchNetworkPanel();
  void DoSwitchNetworkJob();
  // NetWorkConnection.CheckUpdatePanel = null: the panels were cleared.
  void ForgetCheckUpdatePanel();
  // The device bridge's gateway ping follows every change of GATE_WAY_URL.
  static void RestartGatewayPing();
  static void ConfigNetworkURL();
  static void ConfigNetworkURL(const std::string& host);
  void InitGameNetWork();
  void InitGame();
  void CheckMinClientVersion();
  void InitPlarformInfo(const std::string& requestURL, const std::string& userID, int uid);
  [[nodiscard]] static std::string TimeStap();
  [[nodiscard]] std::string Sig() const;
  [[nodiscard]] static std::string AppId();
  [[nodiscard]] static bool ShouldSwitchServer() noexcept { return false; }
  [[nodiscard]] const std::string& PatchUrl() const noexcept { return patchUrl_; }
  [[nodiscard]] const std::string& VeideoLink() const noexcept { return veideoLink_; }
  [[nodiscard]] const std::string& ConfigVersion() const noexcept { return configVersion_; }
  [[nodiscard]] bool LocalFilesReady() const noexcept {
    return localVersionCopied_ && localFileCopied_ && staticConfigExtracted_;
  }

  // Session.
  [[nodiscard]] GameServerState CurrentGameServerState() const noexcept { return state_; }
  void SetCurrentGameServerState(GameServerState state) noexcept { state_ = state; }
  void ReadyToInitPomelo();
  void ReConnectNetWork();
  void DoInitPomeloClientJob(bool isRelogin);
  void StopReconnectPomelo();
  void EnterGame(bool isRelogin);
  void OnNetWorkStateChanged(NetWorkState state);
  void DisConnectNetWork();
  void LogoutGame();
  [[nodiscard]] std::shared_ptr<PomeloClient> GetPomeloClient() const { return pomeloClient_; }
  [[nodiscard]] bool IsRelogin() const noexcept { return isRelogin_; }
  [[nodiscard]] bool IsReconnectWaiting() const noexcept { return reconnectAt_.has_value(); }
  // Application pause and resume.
  void OnApplicationPause(bool paused);

  // Request queue.
  void Request(const std::string& route, const zarn::io::Json& data, HttpCallback action, bool isShowTips = false);
  // The same, for a caller that takes over when the wait for the reply times
  // out: the time-out then drops the request from the queue (a reply that
  // still comes answers nothing) and runs timedOut after its own handling.
  void RequestOrTakeBack(const std::string& route, const zarn::io::Json& data, HttpCallback action,
                         std::function<void()> timedOut);
  [[nodiscard]] std::int32_t GetTransId() { return ++transId_; }
  void CheckRequestQueue();
  void DoRequestJob(RequestData requestData, bool needDequeue);
  void Notify(const std::string& route, const zarn::io::Json& data);
  void RequestTimeOut();
  [[nodiscard]] bool CheckRequestCallBackState(const zarn::io::JsonNode& result, std::int32_t preTransId);
  void ClearRequestQueue() { queueRD_.clear(); }
  [[nodiscard]] std::size_t QueuedRequestCount() const noexcept { return queueRD_.size(); }
  [[nodiscard]] bool IsRequesting() const noexcept { return isRequesting_; }
  // Merges the keys of a successful reply into the player data and the other
  // holders, in their fixed order (the dispatcher calls it).
  void MergeReply(const zarn::io::JsonNode& reply);

  // One frame after dt seconds of real time (at most kMaxFrameStep count):
  // reachability, the state machine, the waits.
  void Tick(double dt);
  // The seconds the waits have counted since the component started.
  [[nodiscard]] double GameTime() const noexcept { return now_; }
  [[nodiscard]] const ZarnGameUI::PanelLoadingCircle& WaitingCircle() const noexcept { return circle_; }
  // The waiting circle for a wait of another part (the battle room's
  // connect): shown untimed, or hidden.
  void SetPanelLoadingCircle(bool shown);

protected:
  void OnFrame() override;
  void OnPause(bool paused) override { OnApplicationPause(paused); }
  void OnQuit() override { DisConnectNetWork(); }

private:
  void InitGameCallBack(bool ok, const zarn::io::Json& data);
  bool RedirectGateWayURL(const zarn::io::Json& redirect);
  void StartupFailed(const std::string& why);
  void CopyLanguageToPersistentPath();
  void ExtractStaticConfigs();
  void OnLocalFileReady();
  void CheckLocale();
  void EnterGameDebugCallBack(bool ok, const zarn::io::Json& data);
  void OnHandshake(const zarn::io::Json& reply, bool isRelogin, std::uint64_t attempt);
  void HandleEnterGameCallBack(bool ok, const zarn::io::JsonNode& data);
  void AfterEnterGame(bool isRelogin);
  void WaitForLoadGuideScene();
  void WaitForReInitPomelo();
  // The waiting circle for a connection or a request, with its time-outs.
  void ShowWaitingCircle();
  void HideWaitingCircle();
  void AddStateHandler();
  void RemoveStateHandler();
  void Dispatch(const RequestData& request, std::int32_t sentTransId, bool needDequeue, const zarn::io::JsonNode& reply);
  void ShowRetryDialog(std::function<void()> retry);
  // Runs action on the main thread unless this component is gone by then.
  void OnMain(std::function<void()> action);

  // What the waiting circle asks of this session.
  class CircleConnection;
  // Seconds on the session's clock.
  [[nodiscard]] double ClockSeconds() const;

  static inline NetWorkConnection* instance_ = nullptr;

  std::shared_ptr<NetWorkHost> host_;
  std::shared_ptr<int> life_;  // queued actions run only while this lives
  TimeManager* timeManager_ = nullptr;
  Player* player_ = nullptr;
  std::function<void(PomeloClient&)> onConnected_;
  zarn::io::HttpSettings httpSettings_;
  std::function<std::string(std::string_view)> localise_;
  std::unique_ptr<zarn::io::HttpClient> downloader_;
  std::thread extraction_;
  std::shared_ptr<GatewayDialogs> dialogs_;
  PomeloClientFactory clientFactory_;
  std::shared_ptr<PomeloClient> pomeloClient_;
  int stateHandlerId_ = -1;
  std::uint64_t attempt_ = 0;  // a new one per connection attempt; older callbacks are dropped

  // Start-up reply.
  zarn::io::Json addonList_, updateList_, minClientVersion_, updateDesc_, textureURL_, clientUpdateURL_;
  zarn::io::Json configures_, configureSizes_;
  std::string patchUrl_, veideoLink_, localeVersion_, configVersion_;
  bool localVersionCopied_ = false, localFileCopied_ = false, staticConfigExtracted_ = false;
  int redirects_ = 0;
  std::uint64_t startup_ = 0;  // a new one per start-up; older extraction results are dropped

  // Session.
  GameServerState state_ = GameServerState::None;
  bool isRelogin_ = false;
  std::optional<double> reconnectAt_;
  double gameToBackendTimeStap_ = 0;
  double now_ = 0;
  std::shared_ptr<const TimeManagerClock> clock_;
  std::optional<double> lastFrameAt_;  // clock seconds of the last frame

  // Queue.
  std::deque<RequestData> queueRD_;
  std::int32_t transId_ = 0;
  bool isRequesting_ = false;
  // The waiting circle and the reply bytes it had seen arrive.
  ZarnGameUI::PanelLoadingCircle circle_;
  std::uint64_t dataBytesSeen_ = 0;
};

}  // namespace ZarnGamePlay
