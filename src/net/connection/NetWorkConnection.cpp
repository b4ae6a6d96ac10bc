/*
 * Takes the client from start-up to a running game session and passes the session's requests
 * through a queue. Start-up sets the gateway URLs, readies the locale text and the shipped tables,
 * asks the gateway for its start-up reply and opens the update or version panel. Sign-in stores
 * the user id, token and game-server address and marks the session for connecting; Tick then opens
 * the connection, and the handshake leads to the enter and after-enter requests. Queued requests
 * wait until IsInGame is set. Work finishing later checks life_, attempt_ or startup_, so that
 * results for a destroyed session, a closed connection or an older start-up are dropped.
 */
#include "net/connection/NetWorkConnection.h"

#include "channel/DeviceStatusMonitor.h"
#include "channel/GameChannels.h"
#include "config/DescriptionFormatter.h"
#include "config/RegionTextLoader.h"
#include "net/connection/NetWorkHost.h"
#include "net/data/DataCenterManager.h"
#include "net/data/Player.h"
#include "net/gateway/GatewaySettings.h"
#include "net/gateway/OvixHttpRequest.h"
#include "net/gateway/RequestSignature.h"
#include "net/gateway/SecurityAgent.h"
#include "net/pomelo/PomeloClient.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/LogRedaction.h"
#include "platform/io/Files.h"
#include "platform/io/JsonLoose.h"
#include "platform/io/ZipExtraction.h"
#include "platform/io/ZipReader.h"
#include "records/StaticConfigManager.h"
#include "shell/ABManager.h"
#include "shell/DiskManager.h"
#include "shell/DoOnMainThread.h"
#include "shell/Events.h"
#include "shell/LoadingScenePanel.h"
#include "shell/NotificationCenter.h"
#include "shell/ScriptEventSink.h"
#include "shell/SeamRegistry.h"
#include "shell/TimeManager.h"
#include "shell/TimeManagerClock.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>

namespace ZarnGamePlay {

using ZarnDaemon::DoOnMainThread;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;
using zarn::engine::Log;
using zarn::io::Json;
using zarn::io::JsonNode;

namespace {

// Dispatch compares replies with this route: a good one sets the server clock instead of being
// merged, and a failed one closes the connection.
constexpr std::string_view kEnterGame = "connector.playerHandler.enterGame";
constexpr std::string_view kAfterEnterGame = "connector.playerHandler.afterEnterGame";
// The developer sign-in: the only route the developer token is ever sent to.
#if ZARN_DEVTOOLS
constexpr std::string_view kDeveloperEnterRoute = "api/enter_game_debug";
#endif

// The JSON text of a body for the log, with the secrets it may carry masked.
[[maybe_unused]] std::string LogText(const Json& body) {
  if (!body.is_object()) return zarn::io::DumpJson(body);
  // The masking works on a copy because DoRequestJob still has to send the body it logs.
  Json copy = body;
  for (const char* key : {"token", "authToken", "sig"})
    if (copy.contains(key)) copy[key] = "***";
  return zarn::io::DumpJson(copy);
}

// Fills one URL pattern. With host "gate" and port 8080, "{0}:3001/" becomes "gate:8080/"; a port
// of 0 or less leaves the pattern's own port, and a pattern without "{0}" keeps its host.
std::string Replace0(std::string_view pattern, const std::string& host, int port, const std::string& scheme) {
  std::string out(pattern);
  if (const auto at = out.find("{0}"); at != std::string::npos) out.replace(at, 3, host);
  // Only the five letters of "https" are replaced, so "://" and the rest of the URL stay as they
  // are.
  if (scheme != "https" && out.rfind("https://", 0) == 0) out.replace(0, 5, scheme);
  if (port > 0) {
    // Both port texts are six characters long, which the fixed length in the replace below relies
    // on; a port of another length here would need its own count.
    for (const char* fixed : {":3001/", ":3021/"})
      if (const auto at = out.find(fixed); at != std::string::npos) out.replace(at, 6, ":" + std::to_string(port) + "/");
  }
  return out;
}

// A null pointer, meaning a missing member, gives an empty text. A string comes back without its
// quotes, anything else as its JSON text, so the number 5 gives "5".
std::string TextOf(const Json* value) {
  if (!value) return "";
  return value->is_string() ? value->get<std::string>() : zarn::io::DumpJson(*value);
}

// A member of an object node read loosely (see JsonLoose.h); nothing for a
// missing member or one that is no scalar.
template <class T>
std::optional<T> LooseMember(const JsonNode& object, std::string_view key) {
  const JsonNode* member = object.Member(key);
  return member ? zarn::io::JsonLooseAs<T>(member->ScalarValue()) : std::nullopt;
}

// Returns a copy, so that what is kept from a reply outlives the reply itself.
Json MemberOrNull(const Json& object, std::string_view key) {
  const Json* member = zarn::io::JsonMember(object, key);
  return member ? *member : Json();
}

// A missing entry and one that is not a boolean both count as false, so on a first start the work
// behind the flag is done.
bool TempFlag(const std::string& key) {
  const auto value = ::DiskManager::ReadTempDataFromDisk(key);
  return value && value->is_boolean() && value->get<bool>();
}

// Through a temporary file and a rename: a failed copy (a full disk) leaves no
// cut-off file behind that a later start would take for whole.
bool CopyFile(const std::string& from, const std::string& to) {
  if (!zarn::io::Files::IsFile(from)) {
    Log::Warning("network start-up: \"{}\" is not in the application", from);
    return false;
  }
  // The folder step and the copy share one result: if the folder cannot be made the copy is
  // skipped, and the error line below reports whichever of the two failed.
  auto copied = zarn::io::Files::CreateFolders(std::filesystem::path(to).parent_path());
  if (copied) copied = zarn::io::Files::Copy(from, to, true);
  if (!copied) Log::Error("network start-up: cannot copy \"{}\": {}", from, copied.error().message);
  return bool(copied);
}

std::string Streaming(const std::string& relative) {
  return zarn::engine::Application::StreamingAssetsPath() + "/" + relative;
}

// The host until the start-up library sets one: the base's answers; a use of
// what the start-up library fills (the scene flow, the music, the repair
// button) reports once that the seam is not connected.
class DefaultHost final : public NetWorkHost {
public:
  // The comma operator runs Noted() first and then returns the base's answer, so the report is
  // made even when that answer is a plain default.
  std::string CurrentScene() override { return Noted(), NetWorkHost::CurrentScene(); }
  void LoadMainScene(std::function<void()> loaded) override { Noted(), NetWorkHost::LoadMainScene(std::move(loaded)); }
  void LoadLoginScene() override { Noted(), NetWorkHost::LoadLoginScene(); }
  int ResourceVersion() override { return Noted(), NetWorkHost::ResourceVersion(); }
  void PlayBgMusic() override { Noted(), NetWorkHost::PlayBgMusic(); }
  void ConfigFixClientButton(bool canFixClient) override { Noted(), NetWorkHost::ConfigFixClientButton(canFixClient); }

private:
  static void Noted() { ZarnDaemon::SeamRegistry::DefaultUsed(ZarnDaemon::Seam::NetWorkHost); }
};

// The dialogs until the start-up library sets them: the log only, the first
// use reporting that the seam is not connected.
class DefaultDialogs final : public LoggedGatewayDialogs {
public:
  void ShowPanelLoadingCircle(bool isRequest) override { Noted(), LoggedGatewayDialogs::ShowPanelLoadingCircle(isRequest); }
  void HidePanelLoadingCircle() override { Noted(), LoggedGatewayDialogs::HidePanelLoadingCircle(); }
  void ShowConfirCancelPanel(ConfirmDialog dialog) override {
    Noted(), LoggedGatewayDialogs::ShowConfirCancelPanel(std::move(dialog));
  }
  void ShowTipPanel(const std::string& name, const std::vector<Json>& param) override {
    Noted(), LoggedGatewayDialogs::ShowTipPanel(name, param);
  }
  void ShowStopServicePanel(const std::string& info) override { Noted(), LoggedGatewayDialogs::ShowStopServicePanel(info); }
  void ShowSwitchNetworkPanel(int mode) override { Noted(), LoggedGatewayDialogs::ShowSwitchNetworkPanel(mode); }

private:
  static void Noted() { ZarnDaemon::SeamRegistry::DefaultUsed(ZarnDaemon::Seam::ConnectionDialogs); }
};

}  // namespace

// The waiting circle's view of the session that owns it (and outlives it).
class NetWorkConnection::CircleConnection final : public ZarnGameUI::PanelLoadingCircle::Connection {
public:
  // Only the reference is stored here, which is why the session's constructor can pass *this
  // before it has finished.
  explicit CircleConnection(NetWorkConnection& session) : session_(session) {}
  bool IsStateNone() override { return session_.state_ == GameServerState::None; }
  // Asks for a new connection without opening it: the session only changes its state, and not even
  // that while an attempt is already under way.
  void ReadyToInitPomelo() override {
    Log::Warning("session: no answer for {} s, reconnecting", ZarnGameUI::PanelLoadingCircle::RECONNECT_INTERNAL);
    session_.ReadyToInitPomelo();
  }
  void RequestTimeOut() override { session_.RequestTimeOut(); }

private:
  NetWorkConnection& session_;
};

// The newest session becomes instance_. life_ holds no useful value; it exists so that weak
// pointers to it show whether the session is still there.
NetWorkConnection::NetWorkConnection()
    : host_(std::make_shared<DefaultHost>()),
      life_(std::make_shared<int>(0)),
      dialogs_(std::make_shared<DefaultDialogs>()),
      clock_(TimeManagerClock::System()),
      circle_(std::make_shared<CircleConnection>(*this)) {
  ClientVersion = zarn::engine::Application::Version();
  instance_ = this;
}

// A null clock brings back the system clock. The last frame time is dropped because readings of
// two different clocks cannot be subtracted; the next OnFrame then counts 0 seconds.
void NetWorkConnection::SetClock(std::shared_ptr<const TimeManagerClock> clock) {
  clock_ = clock ? std::move(clock) : TimeManagerClock::System();
  lastFrameAt_.reset();
}

double NetWorkConnection::ClockSeconds() const {
  return std::chrono::duration<double>(clock_->Monotonic()).count();
}

// life_ goes first, so that tasks already posted to the main thread find it expired and do
// nothing. The extraction thread must be joined before its std::thread member is destroyed, since
// destroying a joinable one ends the program. instance_ is cleared only if no newer session has
// taken it over.
NetWorkConnection::~NetWorkConnection() {
  life_.reset();
  if (extraction_.joinable()) extraction_.join();
  if (pomeloClient_) {
    RemoveStateHandler();
    pomeloClient_->Dispose();
  }
  if (instance_ == this) instance_ = nullptr;
}

// Null puts the default host back, so host_ can be used without a null check.
void NetWorkConnection::SetHost(std::shared_ptr<NetWorkHost> host) {
  host_ = host ? std::move(host) : std::make_shared<DefaultHost>();
}

void NetWorkConnection::SetDialogs(std::shared_ptr<GatewayDialogs> dialogs) {
  dialogs_ = dialogs ? std::move(dialogs) : std::make_shared<DefaultDialogs>();
}

// Posts an action that uses this session. The check is made when the action runs, not when it is
// posted, because the session may be destroyed in between; the action is then dropped.
void NetWorkConnection::OnMain(std::function<void()> action) {
  DoOnMainThread::EnqueueToMainThread([life = std::weak_ptr<int>(life_), action = std::move(action)] {
    if (life.lock()) action();
  });
}

// ---- start-up ----

void NetWorkConnection::ShowSwitchNetworkPanel() {
  // A missing or non-string stored version counts as a change too, so a first start also clears.
  // The new version is written after the clearing: a run cut off between the two clears again next
  // time.
  const auto stored = ::DiskManager::ReadTempDataFromDisk("clientVersion");
  if (!stored || !stored->is_string() || stored->get<std::string>() != ClientVersion) {
    Log::Message("network start-up: client version changed, clearing the persistent data");
    ::DiskManager::ClearPersistentData();
    ::DiskManager::WriteTempDataToDisk("clientVersion", ClientVersion);
  }
  DoSwitchNetworkJob();
}

// Runs start-up from the top; the retry dialogs and a logout in the login scene come back here as
// well. The URLs must be set before InitGameNetWork, which can go straight on to the locale
// download and the gateway request.
void NetWorkConnection::DoSwitchNetworkJob() {
  host_->PlayBgMusic();
  ConfigNetworkURL();
  InitGameNetWork();
  RestartGatewayPing();
}

// Reads GATE_WAY_URL as it is now, so it has to be called again after each change of the URLs, as
// a redirect does.
void NetWorkConnection::RestartGatewayPing() {
  if (auto* monitor = ZarnAux::DeviceStatusMonitor::Instance()) monitor->Init(GATE_WAY_URL);
}

void NetWorkConnection::ForgetCheckUpdatePanel() { host_->ForgetCheckUpdatePanel(); }

// Returns to the configured host, which also undoes the host of an earlier redirect.
void NetWorkConnection::ConfigNetworkURL() { ConfigNetworkURL(GatewayHost); }

void NetWorkConnection::ConfigNetworkURL(const std::string& host) {
  // The order of these pointers must match the order of the patterns in NETWORK_URL. The assertion
  // below compares only the two counts, so swapped entries would still compile.
  std::string* const urls[] = {&HTTP_URL, &CONFIG_URL, &LOCALE_URL, &GATE_WAY_URL, &HTTP_ACCOUNT_URL, &AVATAR_URL};
  static_assert(std::size(urls) == NETWORK_URL.size());
  for (std::size_t i = 0; i < NETWORK_URL.size(); ++i)
    *urls[i] = Replace0(NETWORK_URL[i], host, GatewayPort, GatewayScheme);
}

void NetWorkConnection::InitGameNetWork() {
  // A new number makes an extraction still running for an earlier start-up discard its result when
  // it reports back.
  ++startup_;
  // The count covers one start-up: InitGame runs again after each redirect and must not reset it.
  redirects_ = 0;
  try {
    // The key comes first because the start-up request is signed with it; without one, nothing is
    // copied or sent and the user gets the retry dialog.
    ZarnSecurity::SecurityAgent::Initialize(GatewaySettings::GatewayKey());
  } catch (const std::exception& e) {
    StartupFailed(std::string("the gateway key is not set: ") + e.what());
    return;
  }
  PellumarChannel::GameChannels::ConfigLanguage();
  // Values that are already set are kept, so a repeated start-up goes on with the same device id
  // and channel.
  if (UUID.empty()) UUID = host_->DeviceUniqueIdentifier();
  if (Channel.empty()) Channel = PellumarChannel::GameChannels::CurrentChannel();
  StaticConfigManager::GetInstance().InitConfigData();
  // Cleared before the two jobs below start, because each job sets its own flags and then calls
  // OnLocalFileReady. Clearing later could wipe out the result of a job that finished at once.
  localVersionCopied_ = localFileCopied_ = staticConfigExtracted_ = false;
  CopyLanguageToPersistentPath();
  ExtractStaticConfigs();
}

void NetWorkConnection::CopyLanguageToPersistentPath() {
  using ::DiskManager;
  const auto versionPath = DiskManager::GetLocaleVersionPath();
  if (!DiskManager::IsFileExists(versionPath)) CopyFile(Streaming("Configs/locale.json"), versionPath);
  // Set even if the copy failed: a missing version file does not stop start-up.
  localVersionCopied_ = true;

  const auto name = Locale + ".bbb";
  const auto textPath = DiskManager::GetLocalePath() + "/" + name;
  // The file counts as usable only together with its flag. A file without the flag may be the rest
  // of an interrupted download, so it is deleted and copied afresh.
  if (!DiskManager::IsFileExists(textPath) || !TempFlag("isLanguageDownLoaded")) {
    // The flag goes to false before the file is touched. If the program stops between here and the
    // end of the copy, the next start sees false and begins again.
    DiskManager::WriteTempDataToDisk("isLanguageDownLoaded", false);
    if (DiskManager::IsFileExists(textPath)) DiskManager::DeleteFile(textPath);
    // Only a whole copy counts as the locale text; otherwise CheckLocale downloads it.
    if (CopyFile(Streaming("Configs/" + name), textPath)) DiskManager::WriteTempDataToDisk("isLanguageDownLoaded", true);
  }
  localFileCopied_ = true;
  OnLocalFileReady();
}

void NetWorkConnection::ExtractStaticConfigs() {
  using ::DiskManager;
  const auto binaryVersion = DiskManager::GetBinaryPath() + "/version.json";
  // A version.json left in this folder would later be mistaken for the one from the archive and
  // moved into place as the mark of a complete extraction.
  if (DiskManager::IsFileExists(binaryVersion)) DiskManager::DeleteFile(binaryVersion);
  // This version file is put in place after an extraction has succeeded, so finding it means the
  // tables are already there and the archive need not be unpacked again.
  if (DiskManager::IsFileExists(DiskManager::GetConfigVersionPath())) {
    staticConfigExtracted_ = true;
    OnLocalFileReady();
    return;
  }
  const auto zip = DiskManager::StaticConfigZipPathInPersistent();
  if (!CopyFile(Streaming("Configs/StaticConfigs.zip"), zip) || !DiskManager::IsFileExists(zip)) {
    staticConfigExtracted_ = true;  // the tables come with the update instead
    OnLocalFileReady();
    return;
  }
  // Assigning to a std::thread that is still joinable ends the program, so an earlier extraction
  // is waited for. This blocks the caller until that one is done.
  if (extraction_.joinable()) extraction_.join();
  const auto target = DiskManager::GetBinaryPath();
  // The thread works on copies of the paths and of the start-up number. It does not touch the
  // session's members itself; the outcome goes back through a task on the main thread.
  extraction_ = std::thread([this, zip, target, startup = startup_, life = std::weak_ptr<int>(life_)] {
    std::string error;
    // An exception that left the thread function would end the program, so it is turned into an
    // error text for the main thread.
    try {
      auto archive = zarn::io::ZipReader::OpenFile(zip);
      if (!archive) {
        error = archive.error().message;
      } else if (const auto status = zarn::io::ExtractZip(*archive, target); !status) {
        error = status.error().message;
      }
    } catch (const std::exception& e) {
      error = e.what();
    }
    DoOnMainThread::EnqueueToMainThread([this, zip, target, startup, life, error] {
      // The life check has to come first, because startup_ may be read only while the session
      // exists. A result from an older start-up is dropped, since the newer one runs its own
      // extraction.
      if (!life.lock() || startup != startup_) return;
      if (!error.empty()) {
        StartupFailed("the shipped tables could not be extracted: " + error);
        return;
      }
      std::error_code ec;
      const auto version = target + "/version.json";
      // Moving the version file is what marks the tables as complete, so it happens only after the
      // whole archive was unpacked without error. A cut-off extraction leaves no mark and is
      // repeated at the next start.
      if (std::filesystem::exists(version, ec))
        std::filesystem::rename(version, ::DiskManager::GetConfigVersionPath(), ec);
      std::filesystem::remove(zip, ec);
      staticConfigExtracted_ = true;
      OnLocalFileReady();
    });
  });
}

// Both file jobs end here. The call that finds everything ready moves on to the locale text,
// whichever job finishes last.
void NetWorkConnection::OnLocalFileReady() {
  if (LocalFilesReady()) CheckLocale();
}

// Loads the locale text and goes on to InitGame, downloading the text first if no whole copy is at
// hand. InitGame is reached only after the text is loaded.
void NetWorkConnection::CheckLocale() {
  using ::DiskManager;
  const auto name = Locale + ".bbb";
  const auto path = DiskManager::GetLocalePath() + "/" + name;
  if (TempFlag("isLanguageDownLoaded") && DiskManager::IsFileExists(path)) {
    RegionTextLoader::Instance().LoadFile(path);
    InitGame();
    return;
  }
  DiskManager::WriteTempDataToDisk("isLanguageDownLoaded", false);
  // Made at the first need and kept for later downloads. The function passed in brings its
  // callbacks to the main thread.
  if (!downloader_) {
    downloader_ = std::make_unique<zarn::io::HttpClient>(
        [](std::function<void()> action) { DoOnMainThread::EnqueueToMainThread(std::move(action)); }, httpSettings_);
  }
  zarn::io::HttpRequest request;
  request.url = LOCALE_URL + name;
  downloader_->Download(request, path, [this, path, life = std::weak_ptr<int>(life_)](zarn::io::HttpResult result) {
    if (!life.lock()) return;
    if (result.ok) {
      ::DiskManager::WriteTempDataToDisk("isLanguageDownLoaded", true);
      RegionTextLoader::Instance().LoadFile(path);
      InitGame();
      return;
    }
    Log::Error("network start-up: the locale text download failed: {}", result.error);
    ::DiskManager::DeleteFile(path);
    if (dialogs_) dialogs_->HidePanelLoadingCircle();
    // The retry repeats only this step; the files copied and extracted before it are kept.
    ShowRetryDialog([this] { CheckLocale(); });
  });
}

std::string NetWorkConnection::TimeStap() { return std::to_string(TimeManager::GetLocalTimeStamp()); }

// Takes a fresh time stamp that the caller does not get to see. The requests below therefore take
// one stamp themselves and use it for both "ts" and "sig", as two separate readings could differ.
std::string NetWorkConnection::Sig() const {
  return RequestSignature(Channel, UUID, TimeStap(), GatewaySettings::GatewayKey());
}

std::string NetWorkConnection::AppId() { return GatewaySettings::AppId(); }

void NetWorkConnection::InitGame() {
  Log::Message("----InitGame----");
  // The repair button stays off until a usable reply arrives; InitGameCallBack turns it on again.
  host_->ConfigFixClientButton(false);
  host_->ShowCheckUpdatePanel();
  Json body = Json::object();
  const auto ts = TimeStap();
  body["ts"] = ts;
  body["sig"] = RequestSignature(Channel, UUID, ts, GatewaySettings::GatewayKey());
  body["uuid"] = UUID;
  body["channel"] = Channel;
  body["locale"] = Locale;
  body["clientVer"] = ClientVersion;
  OvixHttpRequest::CreateHttpRequest(
      "api/init_game", zarn::io::DumpJson(body),
      [this, life = std::weak_ptr<int>(life_)](bool ok, const Json& data) {
        // The reply may come after the session is gone, so life_ is checked before a member
        // function is called.
        if (life.lock()) InitGameCallBack(ok, data);
      },
      1, false);
}

// Ends a start-up that cannot go on. The retry begins again at DoSwitchNetworkJob, so it uses the
// configured host and a new redirect count.
void NetWorkConnection::StartupFailed(const std::string& why) {
  Log::Error("network start-up: {}", why);
  host_->CloseCheckUpdatePanel();
  ShowRetryDialog([this] { DoSwitchNetworkJob(); });
}

void NetWorkConnection::ShowRetryDialog(std::function<void()> retry) {
  if (!dialogs_) return;
  ConfirmDialog dialog;
  // The localise_ hook, if set, takes precedence over the formatter's own texts.
  const auto localise = [this](std::string_view key) {
    return localise_ ? localise_(key) : DescriptionFormatter::Instance().DescFormat(key);
  };
  dialog.key = "ui_reconnect_network";
  dialog.message = localise(dialog.key);
  dialog.confirmLabel = localise("ui_button_retry");
  dialog.oneButton = true;
  // The dialog can stay open longer than the session lives; pressing retry then does nothing.
  dialog.confirm = [life = std::weak_ptr<int>(life_), retry = std::move(retry)] {
    if (life.lock()) retry();
  };
  dialogs_->ShowConfirCancelPanel(std::move(dialog));
}

// Expects a JSON string. The host is checked before it is put into the URL patterns, where extra
// characters such as a slash would change the rest of the URL.
bool NetWorkConnection::RedirectGateWayURL(const Json& redirect) {
  const auto host = redirect.get<std::string>();
  if (!IsBareHost(host)) {
    StartupFailed("the gateway's \"redirect_url\" is not a bare host name or address");
    return false;
  }
  // Counted before the comparison: with a limit of 3, the third redirect is still followed and the
  // fourth fails. Without this, two gateways pointing at each other would keep start-up running in
  // a circle.
  if (++redirects_ > kMaxRedirects) {
    StartupFailed(fmt::format("the gateway redirected more than {} times", kMaxRedirects));
    return false;
  }
  Log::Message("network start-up: gateway redirected to {}", host);
  ConfigNetworkURL(host);
  RestartGatewayPing();
  InitGame();
  return true;
}

void NetWorkConnection::InitGameCallBack(bool ok, const Json& data) {
  // A failed request closes the panel and stops here; this function offers no retry of its own for
  // it.
  if (!ok) {
    host_->CloseCheckUpdatePanel();
    return;
  }
  // Must stay ahead of the reads below. They dereference the version and time-offset results
  // without testing them, and so rely on a reply that has passed this check.
  if (const auto problem = StartupReplyProblem(data); !problem.empty()) {
    StartupFailed("unusable start-up reply: " + problem);
    return;
  }
  // A redirect takes precedence: the rest of this reply is ignored, and the new gateway is asked
  // for its own.
  if (const Json* redirect = zarn::io::JsonMember(data, "redirect_url")) {
    RedirectGateWayURL(*redirect);
    return;
  }
  host_->ConfigFixClientButton(true);
  addonList_ = MemberOrNull(data, "addon_list");
  updateList_ = MemberOrNull(data, "assets_list");
  patchUrl_ = TextOf(zarn::io::JsonMember(data, "patch_url"));
  // A missing or non-string link leaves the earlier value in place, unlike the members read with
  // MemberOrNull, which become null.
  if (const Json* video = zarn::io::JsonMember(data, "video_link"); video && video->is_string())
    veideoLink_ = video->get<std::string>();
  minClientVersion_ = *VersionTextOf(data["client_version"]);
  const Json qqGroup = MemberOrNull(data, "qq_group");
  DataCenterManager::GetInstance().UpdateUserDataByKey("joinQQZoneInfo", qqGroup);
  // The update text, picture and client link are taken over only if this client is below the
  // minimum version. CheckMinClientVersion makes the same comparison and shows them in that case.
  if (!CheckCanUpdateResources(ClientVersion, minClientVersion_.get<std::string>())) {
    updateDesc_ = MemberOrNull(data, "update_text");
    textureURL_ = MemberOrNull(data, "update_pic_link");
    clientUpdateURL_ = MemberOrNull(data, "client_url");
  }
  Announcement = MemberOrNull(data, "announcement");
  FileDigests = MemberOrNull(data, "file_digests");
  localeVersion_ = *VersionTextOf(data["locale_ver"]);
  configVersion_ = *VersionTextOf(data["configure_version"]);
  configures_ = MemberOrNull(data, "configures");
  configureSizes_ = MemberOrNull(data, "configure_sizes");
  if (timeManager_) timeManager_->SetGmtOffset(*GmtOffsetOf(data["time_zone"]["gmtOffset"]));
  ArrangementZonesInfo(data["zones"], Recommend_Server_Count, Zones, RecommendZones);
  const auto sdkTest = zarn::io::JsonMemberLooseAs<bool>(data, "isSDKTest");
  // A missing member is logged and taken as false rather than stopping start-up.
  if (!sdkTest) Log::Message("network start-up: the reply has no \"isSDKTest\", taken as false");
  host_->SetIsSDKTest(sdkTest.value_or(false));
  CheckMinClientVersion();
  host_->CloseCheckUpdatePanel();
}

void NetWorkConnection::CheckMinClientVersion() {
  // A minimum that is not a string is replaced by "0", so the comparison has a version text to
  // work with.
  const auto minimum = minClientVersion_.is_string() ? minClientVersion_.get<std::string>() : std::string("0");
  if (CheckCanUpdateResources(ClientVersion, minimum)) {
    host_->ShowUpdatePanel(zarn::io::DumpJson(addonList_), zarn::io::DumpJson(updateList_), patchUrl_, localeVersion_,
                           configures_, configureSizes_);
  } else {
    host_->ShowVersionCheckPanel(TextOf(&updateDesc_), TextOf(&textureURL_), TextOf(&clientUpdateURL_));
  }
}

// Signs in at the given route. The reply goes to EnterGameDebugCallBack for channel sign-ins as
// well as for the developer one, despite that name.
void NetWorkConnection::InitPlarformInfo(const std::string& requestURL, const std::string& userID, int uid) {
  Log::Message("----Post----");
  // The developer token goes to the developer route only; every other
  // (platform) sign-in carries the channel's token the scripts set.
#if ZARN_DEVTOOLS
  const bool developer = requestURL == kDeveloperEnterRoute;
#else
  // A release build has no developer sign-in: the developer token is never sent.
  constexpr bool developer = false;
#endif
  // Nothing is sent without a channel token; the log line is then the only sign of it.
  if (!developer && Token.empty()) {
    Log::Error("sign-in: no channel token to sign in at \"{}\" with", requestURL);
    return;
  }
  Json body = Json::object();
  const auto ts = TimeStap();
  body["channel"] = Channel;
  body["uuid"] = UUID;
  body["uid"] = uid;
  body["userid"] = userID;
  body["zone"] = Zone;
  body["token"] = developer ? GatewaySettings::DeveloperToken() : Token;
  body["sig"] = RequestSignature(Channel, UUID, ts, GatewaySettings::GatewayKey());
  body["ts"] = ts;
  OvixHttpRequest::CreateHttpRequest(
      requestURL, zarn::io::DumpJson(body),
      [this, life = std::weak_ptr<int>(life_)](bool ok, const Json& data) {
        if (life.lock()) EnterGameDebugCallBack(ok, data);
      },
      1, true);
}

void NetWorkConnection::EnterGameDebugCallBack(bool ok, const Json& data) {
  if (!ok) return;
  const auto uid = zarn::io::JsonMemberLooseAs<std::int32_t>(data, "uid");
  const auto token = zarn::io::JsonMemberAs<std::string>(data, "authToken");
  const Json* connector = zarn::io::JsonMember(data, "connector");
  // Everything is checked before anything is stored, so an incomplete reply leaves the earlier
  // user id, token and address as they were. The uid and the port are read loosely, while the
  // token and the host must be strings.
  if (!uid || !token || !connector || !zarn::io::JsonMemberAs<std::string>(*connector, "host") ||
      !zarn::io::JsonMemberLooseAs<int>(*connector, "port")) {
    Log::Error("developer sign-in: the reply lacks \"uid\", \"authToken\" or \"connector\" {{host, port}}");
    return;
  }
  // The token is registered before it is stored and used, so that log lines written from here on
  // can have it masked.
  zarn::engine::LogRedaction::AddSecret(*token);
  UID = *uid;
  AuthToken = *token;
  if (player_) player_->UID = *uid;
  Connector = *connector;
  // Nothing connects yet: this sets the state, and a later Tick opens the connection to the
  // address just stored.
  ReadyToInitPomelo();
}

// ---- session ----

void NetWorkConnection::ReadyToInitPomelo() {
  // Only marks the wish to connect. While an attempt is running or waiting to be repeated the
  // state is Connecting and stays so, otherwise a second attempt would replace the first.
  if (state_ != GameServerState::Connecting) state_ = GameServerState::StartConnect;
}

void NetWorkConnection::Tick(double dt) {
  // A negative step counts as 0 and a long stall as kMaxFrameStep at most, so one slow frame
  // cannot use up a whole time-out.
  const double step = std::clamp(dt, 0.0, kMaxFrameStep);
  now_ += step;
  // Ends the wait set by WaitForReInitPomelo. It goes past the Connecting state, which
  // ReadyToInitPomelo would have left alone.
  if (reconnectAt_ && now_ >= *reconnectAt_) {
    reconnectAt_.reset();
    state_ = GameServerState::StartConnect;
  }
  // A reply that is still arriving, however slowly, is no silence: the
  // circle counts its waits from the last byte.
  if (const auto transporter = pomeloClient_ ? pomeloClient_->GetTransporter() : nullptr) {
    const std::uint64_t received = transporter->DataBytesReceived();
    // Compared for difference, not for growth, because the count belongs to one transporter and a
    // new one begins its own.
    if (received != dataBytesSeen_) {
      dataBytesSeen_ = received;
      circle_.NoteReplyProgress();
    }
  }
  // Whatever the circle waits for (a connection, a request in or out of the
  // queue) is re-established once after 10 s and given up after 30 s.
  circle_.Tick(static_cast<float>(step));
  // Without a network the link is closed and no attempt is begun. The state is kept, so a waiting
  // StartConnect is taken up once the network is back.
  if (!host_->IsReachable()) {
    if (pomeloClient_) pomeloClient_->disconnect();
    return;
  }
  if (state_ == GameServerState::StartConnect) {
    const int battle = host_->CurrentBattleType();
    // For other battle types the state stays StartConnect and is looked at again on the next Tick,
    // so the connection is made once the type is one of these.
    if (battle == 0 || battle == 2 || battle == 4) {
      HideWaitingCircle();
      ReConnectNetWork();
    }
  }
}

// The real-time waits count the session's steady clock: neither the time
// scale nor a fixed frame step (a fast-forward run) changes how long they
// last.
void NetWorkConnection::OnFrame() {
  const double at = ClockSeconds();
  // The first frame, and the first after a pause or a change of clock, has no earlier reading and
  // counts as 0 seconds.
  const double elapsed = lastFrameAt_ ? at - *lastFrameAt_ : 0.0;
  lastFrameAt_ = at;
  Tick(elapsed);
}

// Outside the login scene a connection resumes a running game and counts as a relogin. In the
// login scene it is a first entry, and nothing happens if the state is None.
void NetWorkConnection::ReConnectNetWork() {
  if (host_->CurrentScene() != "LoginScene") {
    DoInitPomeloClientJob(true);
  } else if (state_ != GameServerState::None) {
    DoInitPomeloClientJob(false);
  }
}

void NetWorkConnection::DoInitPomeloClientJob(bool isRelogin) {
  // Set before the old client is closed, so that calls to ReadyToInitPomelo during the work below
  // do not ask for another attempt.
  state_ = GameServerState::Connecting;
  if (pomeloClient_) {
    // The handler goes before the disconnect, so that closing the old link on purpose is not
    // reported as a lost one.
    RemoveStateHandler();
    pomeloClient_->disconnect();
    pomeloClient_->Dispose();
    pomeloClient_.reset();
  }
  const auto host = zarn::io::JsonMemberAs<std::string>(Connector, "host");
  const auto port = zarn::io::JsonMemberLooseAs<int>(Connector, "port");
  Log::Message("InitPomeloClient: {} | {}", host.value_or(""), port.value_or(0));
  ShowWaitingCircle();
  // A missing address or client factory is handled like a failed attempt: the state stays
  // Connecting and Tick tries again after the wait.
  if (!host || !port || !clientFactory_) {
    Log::Error("session: no game-server address or no client to connect with");
    WaitForReInitPomelo();
    return;
  }
  pomeloClient_ = clientFactory_();
  // The new client's transporter counts its bytes afresh, so the old total must not be compared
  // with it.
  dataBytesSeen_ = 0;
  // Replies and state changes carry this number. If they reach the main thread after a newer
  // attempt has begun, the numbers differ and they are ignored.
  const auto attempt = ++attempt_;
  auto client = pomeloClient_;
  // The callback holds its own pointer to the client, so the client still exists when it runs even
  // if pomeloClient_ has been replaced.
  client->initClient(*host, *port, [this, client, isRelogin, attempt] {
    const auto transporter = client->GetTransporter();
    // At this point CONNECTING is the good outcome: the transport is ready for the handshake. With
    // another state, or no transporter, the attempt is given up and repeated after the wait.
    if (transporter && transporter->netWorkState() == NetWorkState::CONNECTING) {
      client->connect([this, isRelogin, attempt](const Json& reply) {
        OnMain([this, reply, isRelogin, attempt] { OnHandshake(reply, isRelogin, attempt); });
      });
    } else {
      pomeloClient_.reset();
      WaitForReInitPomelo();
    }
  });
}

void NetWorkConnection::OnHandshake(const Json& reply, bool isRelogin, std::uint64_t attempt) {
  if (attempt != attempt_ || !pomeloClient_) return;  // an attempt given up since
  reconnectAt_.reset();
  // A null reply means that the handshake failed. The state goes to Connecting, so that other
  // calls leave the coming repeat to the timer.
  if (reply.is_null()) {
    state_ = GameServerState::Connecting;
    pomeloClient_->disconnect();
    pomeloClient_.reset();
    WaitForReInitPomelo();
    return;
  }
  // The order matters: the state and the handler are in place before the first request, and
  // onConnected_ can set up the new client before EnterGame uses it.
  state_ = GameServerState::Connected;
  AddStateHandler();
  if (onConnected_) onConnected_(*pomeloClient_);
  HideWaitingCircle();
  EnterGame(isRelogin);
}

// Two parts act together: the dialog shows the circle, and circle_ counts the wait that leads to a
// reconnect or a time-out.
void NetWorkConnection::ShowWaitingCircle() {
  if (dialogs_) dialogs_->ShowPanelLoadingCircle(true);
  circle_.Show(true);
}

// The way to show or hide the circle from outside a request. It passes false where the session's
// own waits pass true.
void NetWorkConnection::SetPanelLoadingCircle(bool shown) {
  if (!shown) {
    HideWaitingCircle();
    return;
  }
  if (dialogs_) dialogs_->ShowPanelLoadingCircle(false);
  circle_.Show(false);
}

void NetWorkConnection::HideWaitingCircle() {
  if (dialogs_) dialogs_->HidePanelLoadingCircle();
  circle_.Hide();
}

// Measured in the session's own time, which Tick adds up from limited steps. If Tick is not
// called, the wait does not advance.
void NetWorkConnection::WaitForReInitPomelo() { reconnectAt_ = now_ + kReconnectWait; }

// Tick acts on StartConnect and on a pending wait; this leaves neither, so no further attempt
// begins until something asks for one.
void NetWorkConnection::StopReconnectPomelo() {
  state_ = GameServerState::Disconnect;
  reconnectAt_.reset();
}

void NetWorkConnection::AddStateHandler() {
  const auto transporter = pomeloClient_ ? pomeloClient_->GetTransporter() : nullptr;
  // An id of 0 or more means a handler is registered. A second one would report each state change
  // twice, for instance after a return from the background.
  if (!transporter || stateHandlerId_ >= 0) return;
  const auto attempt = attempt_;
  stateHandlerId_ = transporter->AddStateHandler([this, attempt](NetWorkState state) {
    OnMain([this, attempt, state] {
      if (attempt == attempt_) OnNetWorkStateChanged(state);
    });
  });
}

void NetWorkConnection::RemoveStateHandler() {
  const auto transporter = pomeloClient_ ? pomeloClient_->GetTransporter() : nullptr;
  if (transporter && stateHandlerId_ >= 0) transporter->RemoveStateHandler(stateHandlerId_);
  // Reset even if the transporter is already gone, otherwise AddStateHandler would take the old id
  // for a live handler and register nothing.
  stateHandlerId_ = -1;
}

// Any state other than CONNECTING and CONNECTED is taken as a lost link and leads to a new
// connection on a later Tick, unless an attempt is already under way.
void NetWorkConnection::OnNetWorkStateChanged(NetWorkState state) {
  if (state == NetWorkState::CONNECTING || state == NetWorkState::CONNECTED) return;
  if (state_ != GameServerState::Connecting) state_ = GameServerState::StartConnect;
}

void NetWorkConnection::EnterGame(bool isRelogin) {
  Json body = Json::object();
  body["uid"] = UID;
  body["uuid"] = UUID;
  body["zone"] = Zone;
  body["channel"] = Channel;
  body["token"] = AuthToken;
  body["clientVer"] = ClientVersion;
  body["assetsVer"] = host_->ResourceVersion();
  body["configureVer"] = configVersion_;
  // A relogin sends 0 and a first entry sends 1, the reverse of what the flag's name suggests.
  body["relogin"] = isRelogin ? 0 : 1;
  isRelogin_ = isRelogin;
  // Holds the queue back until the after-enter request has succeeded. isRequesting_ is cleared
  // because a request sent over the previous connection gets no accepted reply any more and would
  // block the queue for good.
  IsInGame = false;
  isRequesting_ = false;
  // Sent directly, since the queue does not move while IsInGame is false.
  DoRequestJob(RequestData{.route = std::string(kEnterGame),
                           .data = std::move(body),
                           .action = nullptr,
                           .nodeAction = [this](bool ok, const JsonNode& data) { HandleEnterGameCallBack(ok, data); }},
               false);
}

void NetWorkConnection::HandleEnterGameCallBack(bool ok, const JsonNode& data) {
  // Nothing is left to do on failure: Dispatch has already closed the connection and the error
  // panel has been posted.
  if (!ok) return;
  auto& store = DataCenterManager::GetInstance();
  auto& bus = NotificationCenter::GetInstance();
  // A relogin updates the player data in place and keeps the current scene; a first entry fills
  // the data from the start and then loads the guide or the main scene.
  if (isRelogin_) {
    store.UpdateGameData(data);
    bus.PostNotificationToLUA(Events::LUA_EVENT_REENTER_GAME, nullptr);
    AfterEnterGame(true);
  } else {
    if (!store.InitGameData(data)) Log::Error("session: the enter-game reply did not fill the player data");
    bus.PostNotificationToLUA(Events::LUA_EVENT_ENTER_GAME, nullptr);
    host_->CallScript("InitGuide");
    if (host_->CallScriptBool("IsInFirstBattleGuide")) {
      WaitForLoadGuideScene();
    } else {
      host_->LoadMainScene([this, life = std::weak_ptr<int>(life_), attempt = attempt_] {
        if (!life.lock()) return;
        // The after-enter request belongs to the connection of this entry.
        // Lost since (the scene took longer than the link), the next
        // connection's own entry sends its own; sent here too, the server
        // would welcome the player twice.
        if (attempt != attempt_ || state_ != GameServerState::Connected) {
          Log::Warning("session: the main scene came in after its connection closed; the next entry sends the after-enter request");
          return;
        }
        AfterEnterGame(false);
      });
    }
    host_->SendChannelCustomEvent(16);  // Login
  }
  host_->SetCrashReportUser(UID);
  host_->SendChannelCustomEvent(10);  // Loyalty_3
  if (zarn::io::JsonLooseAs<int>(store.GetUserDataByKey("today_first_login").ToJson()) == 1) {
    host_->SendChannelCustomEvent(11);  // FirstLoginType
    if (const auto avatar = ::DiskManager::ReadAvatarDataFromDisk("todayDownloadCount")) {
      // A stored count that cannot be read as a number is skipped, and no statistic is sent.
      if (const auto count = zarn::io::JsonAs<std::int64_t>(*avatar))
        Notify("connector.playerHandler.customStatistic", Json{{"statistics", Json{{"40004", *count}}}});
    }
  }
  if (timeManager_)
    store.UpdateUserDataByKey("userEnterGameStamp", Json(static_cast<std::int64_t>(timeManager_->EnterGameTimeStap)));
}

// Sends the same after-enter request as AfterEnterGame, but at once instead of after the main
// scene, and starts the guide battle when it is answered.
void NetWorkConnection::WaitForLoadGuideScene() {
  DoRequestJob(RequestData{std::string(kAfterEnterGame), 0, Json::object(),
                           [this](bool ok, const Json&) {
                             if (ok) {
                               IsInGame = true;
                               host_->CallScript("StartFirstBattleGuide");
                             } else if (dialogs_) {
                               dialogs_->ShowTipPanel("ReConnectNetWorkPanel", {});
                             }
                           }},
               false);
}

void NetWorkConnection::AfterEnterGame(bool isRelogin) {
  DoRequestJob(RequestData{std::string(kAfterEnterGame), 0, Json::object(),
                           [this, isRelogin](bool ok, const Json& data) {
                             if (!ok) {
                               if (dialogs_) dialogs_->ShowTipPanel("ReConnectNetWorkPanel", {});
                               return;
                             }
                             // Opens the queue. Dispatch checks the queue again once this callback
                             // returns, so requests collected during the entry start moving then.
                             IsInGame = true;
                             host_->PlayBgMusic();
                             // A reply without a readable "roomId" is passed on as room 0.
                             host_->CheckLastBattleState(zarn::io::JsonMemberLooseAs<int>(data, "roomId").value_or(0),
                                                         isRelogin);
                           }},
               false);
  // These two run right after the request is sent and do not wait for its answer.
  host_->CallScript("OnLocalNotificationInit");
  host_->LoadMaterialPresets();
}

void NetWorkConnection::OnApplicationPause(bool paused) {
  circle_.OnApplicationPause(paused);
  // The frame after a stay in the background counts as a stall.
  lastFrameAt_.reset();
  // The circle and the frame time are handled even without a connection; everything below concerns
  // the connection.
  if (!pomeloClient_) return;
  auto& bus = NotificationCenter::GetInstance();
  if (paused) {
    gameToBackendTimeStap_ = ClockSeconds();
    bus.PostNotification(Events::GAME_ENTER_BACKGROUND);
    // Without the handler, a link lost in the background starts nothing. The state is checked once
    // on return instead.
    RemoveStateHandler();
    return;
  }
  // The time away comes from the steady clock: paused at 100.0 and back at 130.5 gives 30.5
  // seconds.
  GameInBackendDuration = static_cast<float>(ClockSeconds() - gameToBackendTimeStap_);
  bus.PostNotification(Events::GAME_ENTER_FOREGROUND);
  ZarnNotification::ScriptArgs none;
  bus.PostNotificationToLUA(Events::LUA_EVENT_GAME_ENTER_FOREGROUND, &none);
  const auto transporter = pomeloClient_ ? pomeloClient_->GetTransporter() : nullptr;
  // If the link survived, the handler is put back and the battle resumes; otherwise a later Tick
  // connects again.
  if (transporter && transporter->netWorkState() == NetWorkState::CONNECTED) {
    AddStateHandler();
    host_->ResumeBattleEnterForeground();
  } else if (state_ != GameServerState::Connecting) {
    state_ = GameServerState::StartConnect;
  }
}

void NetWorkConnection::DisConnectNetWork() {
  // A pending reconnect wait ends too (there is no client while it runs):
  // otherwise it would connect again with the old connector and token.
  reconnectAt_.reset();
  // Replies and state changes already on their way to the main thread belong to the old number and
  // are ignored, so they cannot move the state away from None.
  ++attempt_;
  state_ = GameServerState::None;
  if (!pomeloClient_) return;
  RemoveStateHandler();
  pomeloClient_->disconnect();
  pomeloClient_->Dispose();
  pomeloClient_.reset();
}

void NetWorkConnection::LogoutGame() {
  // Emptied first, so that requests of the old user are not sent after the next sign-in.
  ClearRequestQueue();
  StaticConfigLoaded = false;
  // In the login scene there is no scene to leave, so start-up simply runs again. Elsewhere the
  // listeners are told of the logout before the login scene is loaded. Both ways then close the
  // connection.
  if (host_->CurrentScene() == "LoginScene") {
    host_->ClearCameraUI();
    DoSwitchNetworkJob();
  } else {
    AssetBundleManagement::ABManager::ResetBattleResourceUnloadState();
    auto& bus = NotificationCenter::GetInstance();
    bus.PostNotification(Events::LOG_OUT_GAME);
    ZarnNotification::ScriptArgs none;
    bus.PostNotificationToLUA(Events::LUA_EVENT_LOGOUT_GAME, &none);
    ZarnDaemon::LoadingScenePanel::IsLogOut = true;
    host_->LoadLoginScene();
  }
  DisConnectNetWork();
  host_->StopBgMusic();
  IsInGame = false;
}

// ---- request queue ----

void NetWorkConnection::Request(const std::string& route, const Json& data, HttpCallback action, bool) {
  // The transId is drawn when the request is queued and kept when it is sent again, so Dispatch
  // can match a reply to the head of the queue.
  queueRD_.push_back(RequestData{route, GetTransId(), data, std::move(action)});
  CheckRequestQueue();
}

// Differs from Request when the wait is given up: if this request is then at the head,
// RequestTimeOut removes it and calls timedOut instead of keeping it to be sent again.
void NetWorkConnection::RequestOrTakeBack(const std::string& route, const Json& data, HttpCallback action,
                                          std::function<void()> timedOut) {
  queueRD_.push_back(RequestData{route, GetTransId(), data, std::move(action), std::move(timedOut)});
  CheckRequestQueue();
}

// Sends one request at a time. The head is copied and stays in the queue until its reply is
// accepted, so a lost connection does not lose it.
void NetWorkConnection::CheckRequestQueue() {
  if (!IsInGame || isRequesting_ || queueRD_.empty()) return;
  isRequesting_ = true;
  DoRequestJob(queueRD_.front(), true);
}

void NetWorkConnection::DoRequestJob(RequestData requestData, bool needDequeue) {
  ShowWaitingCircle();
  // Data that is not an object is replaced by an empty one, because the transId has to be added as
  // a member.
  Json body = requestData.data.is_object() ? requestData.data : Json::object();
  // Requests that go past the queue come with 0 and get their number here; queued ones already
  // have theirs.
  if (requestData.transId == 0) requestData.transId = GetTransId();
  const auto transId = requestData.transId;
  body["transId"] = transId;
#ifndef NDEBUG
  Log::Debug("Request: {} : {}\n{}", requestData.route, transId, LogText(body));
#else
  Log::Message("Request: {} : {}", requestData.route, transId);
#endif
  if (!pomeloClient_) return;  // the waiting circle's time-out takes over
  const auto attempt = attempt_;
  const std::string route = requestData.route;  // read before the callback takes requestData
  pomeloClient_->request(route, body,
                         [this, request = std::move(requestData), needDequeue, attempt](const JsonNode& reply) {
                           // The reply is handled on the main thread, with the attempt number
                           // compared there, since the connection may have been closed while the
                           // task waited.
                           OnMain([this, request, needDequeue, attempt, reply] {
                             if (attempt != attempt_) {
                               Log::Warning("request queue: reply of {} : {} from a closed connection ignored",
                                            request.route, request.transId);
                               return;
                             }
                             Dispatch(request, request.transId, needDequeue, reply);
                           });
                         });
}

void NetWorkConnection::Dispatch(const RequestData& request, std::int32_t sentTransId, bool needDequeue,
                                 const JsonNode& reply) {
  if (needDequeue && (queueRD_.empty() || queueRD_.front().transId != sentTransId)) {
    // The head was answered already (a repeated or late reply of a request
    // sent again) or the queue was emptied since: nothing here answers it.
    Log::Warning("request queue: reply of {} : {} answers no waiting request, ignored", request.route, sentTransId);
    return;
  }
  HideWaitingCircle();
  // The request passed in is the copy held by the reply's task, so removing the head does not
  // invalidate it. Removing it and clearing the flag before the callback lets a request made
  // inside the callback start at once.
  if (needDequeue) queueRD_.pop_front();
  isRequesting_ = false;
  {
    // Held IGB events are released and the queue goes on whatever the merge
    // or the callback does.
    struct Finally {
      NetWorkConnection* self;
      ~Finally() {
        NotificationCenter::GetInstance().CheckIGBEventsQueue();
        self->CheckRequestQueue();
      }
    } finally{this};
    NotificationCenter::GetInstance().IsIGBBlocking = true;
    const auto code = LooseMember<std::int64_t>(reply, "code");
#ifndef NDEBUG
    Log::Debug("CallBack: {} : {} : {}\n{}", request.route, sentTransId, code.value_or(0), LogText(reply.ToJson()));
#else
    Log::Message("CallBack: {} : {} : {}", request.route, sentTransId, code.value_or(0));
#endif
    const bool ok = CheckRequestCallBackState(reply, sentTransId);
    try {
      // The enter-game reply is not merged here, because HandleEnterGameCallBack decides whether
      // to fill or update the player data. Only its time stamp is used.
      if (ok && request.route == kEnterGame) {
        if (const auto ts = zarn::io::JsonLooseTruncated(reply.Get("ts").ScalarValue()); ts && timeManager_)
          timeManager_->SetServerTimeStamp(*ts, true);
      } else if (ok) {
        MergeReply(reply);
      }
    } catch (const std::exception& e) {
      Log::Error("request queue: merging the reply of {} : {} failed: {}", request.route, sentTransId, e.what());
    }
    // Closed before the callback runs. The state is then None, so a refused entry is not repeated
    // by Tick.
    if (!ok && request.route == kEnterGame) DisConnectNetWork();
    if (request.nodeAction || request.action) {
      try {
        // On success the callback gets just the "data" member, on failure the whole reply, so it
        // can read the code itself.
        const JsonNode& data = ok ? reply.Get("data") : reply;
        if (request.nodeAction) request.nodeAction(ok, data);
        else request.action(ok, data.ToJson());
      } catch (const std::exception& e) {
        Log::Error("request queue: the callback of {} : {} failed: {}", request.route, sentTransId, e.what());
      }
    }
  }
}

bool NetWorkConnection::CheckRequestCallBackState(const JsonNode& result, std::int32_t preTransId) {
  // Servers of other makes may send the numbers as text or as floats.
  const auto code = LooseMember<std::int64_t>(result, "code");
  const auto transId = LooseMember<std::int64_t>(result, "transId");
  // Both must match: for a request with transId 8, a reply with code 200 and transId 7 fails. A
  // missing number is an empty optional and equals neither.
  if (code == 200 && transId == preTransId) return true;
  const auto shownCode = code.value_or(0);
  const JsonNode data = result.Get("data");
  const Json dataValue = data.ToJson();
  const auto info = data ? TextOf(&dataValue) : std::string();
  // The panel is posted as a task of its own, so it opens after Dispatch has finished with the
  // reply. A missing code is shown as 0.
  OnMain([this, shownCode, info] {
    if (!dialogs_) return;
    if (shownCode == 1024) dialogs_->ShowStopServicePanel(info);
    else dialogs_->ShowTipPanel("RequestErrorPanel", {Json(shownCode), Json(info)});
  });
  return false;
}

// Sends without waiting for an answer: no queue, no circle, and one fixed transId. Without a
// connection the message is dropped, not kept for later.
void NetWorkConnection::Notify(const std::string& route, const Json& data) {
  Json body = data.is_object() ? data : Json::object();
  body["transId"] = NOTIFY_TRANSID;
  if (!pomeloClient_) {
    Log::Warning("notify {}: no game-server connection, dropped", route);
    return;
  }
  pomeloClient_->notify(route, body);
}

// Gives up waiting and stops reconnecting. If the scripts are running, the user gets the reconnect
// panel; before that there is only start-up to repeat.
void NetWorkConnection::RequestTimeOut() {
  isRequesting_ = false;
  HideWaitingCircle();
  StopReconnectPomelo();
  if (host_->IsLuaStartupSuccess()) {
    if (dialogs_) dialogs_->ShowTipPanel("ReConnectNetWorkPanel", {});
  } else {
    ShowRetryDialog([this] { DoSwitchNetworkJob(); });
  }
  // A head whose caller takes it back leaves the queue; the others stay for
  // sending again.
  if (!queueRD_.empty() && queueRD_.front().timedOut) {
    // Moved out first, because pop_front destroys the entry that holds it. It is called last, when
    // the entry has left the queue, so a request it makes finds the queue in order.
    const std::function<void()> timedOut = std::move(queueRD_.front().timedOut);
    queueRD_.pop_front();
    timedOut();
  }
}

}  // namespace ZarnGamePlay
