/*
 * Drives the client update from one panel: the locale text, the changed table files, the add-on
 * packages and patches, then the asset loader and the scripts. Each step starts the next from its
 * own completion, so the callbacks fix the order. The first two steps share a downloader owned by
 * the panel, and localeStep_ tells its completion which of them is running. The bundle steps run
 * in the update manager, which reports through hooks set here. Those hooks and the retry answers
 * reach the panel through a tested Handle, since it may be gone by then.
 */
#include "update/UpdatePanel.h"

#include "update/PackageManifest.h"
#include "update/UpdateTexts.h"

#include "config/BinLoader.h"
#include "config/DescriptionFormatter.h"
#include "config/GlobalSetting.h"
#include "config/RegionTextLoader.h"
#include "net/connection/NetWorkConnection.h"
#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/io/Bytes.h"
#include "platform/io/Files.h"
#include "platform/io/JsonLoose.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIProgressBar.h"
#include "shell/ABUtility.h"
#include "shell/AssetLoader.h"
#include "shell/DiskManager.h"
#include "shell/EventHandler.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/SceneFlowSeams.h"
#include "ui/HostBindLua.h"
#include "ui/PanelWidgets.h"

#include <fmt/core.h>

#include <array>
#include <exception>
#include <filesystem>
#include <set>

namespace ZarnAux {

ZARN_COMPONENT(UpdatePanel);

namespace fs = std::filesystem;
using HttpDownloadManagement::DownloadResult;
using HttpDownloadManagement::HttpCompleteEventArg;
using HttpDownloadManagement::HttpDownload;
using HttpDownloadManagement::HttpDownloadEventArg;
using ZarnGameUI::PanelAction;
using ZarnGameUI::PanelParam;
using ZarnGameUI::PanelParams;
using zarn::engine::Log;
using zarn::io::Json;

namespace {

// Takes a plain string or a JSON string; a missing index or another type gives an empty text, so a
// caller may pass fewer parameters.
std::string TextParam(const PanelParams& param, std::size_t index) {
  if (index >= param.size()) return {};
  if (const auto* text = std::get_if<std::string>(&param[index])) return *text;
  if (const auto* json = std::get_if<Json>(&param[index]); json && json->is_string()) return json->get<std::string>();
  return {};
}

// A table parameter, also given as its JSON text; an empty object otherwise.
Json ObjectParam(const PanelParams& param, std::size_t index) {
  if (index < param.size()) {
    if (const auto* json = std::get_if<Json>(&param[index]); json && json->is_object()) return *json;
    // Text that does not parse to an object falls through to the warning below.
    if (const auto* text = std::get_if<std::string>(&param[index])) {
      if (auto parsed = zarn::io::ParseJson(*text); parsed && parsed->is_object()) return *parsed;
    }
    // A parameter left unset is an accepted way to say "none" and stays silent; only a value of
    // the wrong kind is warned about.
    if (!std::holds_alternative<std::monostate>(param[index]))
      Log::Warning("update panel: parameter {} must be a JSON object; taken as empty", index);
  }
  return Json::object();
}

// With a connection whose Locale is "en" this gives "en.bbb"; without one, the last part of the
// persistent locale path is used.
std::string LocaleFileName() {
  if (auto* connection = ZarnGamePlay::NetWorkConnection::Instance()) return connection->Locale + ".bbb";
  return fs::path(DiskManager::LocalFilePathInPersistent()).filename().string();
}

// A JSON file of the "Configures" folder; none when missing or damaged.
std::optional<Json> ReadJsonFile(const std::string& path) {
  if (!DiskManager::IsFileExists(path)) return std::nullopt;
  const auto text = DiskManager::ReadFile(path);
  if (!text) return std::nullopt;
  return zarn::io::ParseJson(*text);
}

// Writes a version file whole: flushed first, then renamed over the old one,
// so that a crash leaves the old record or the new one, never a part.
bool WriteRecord(const std::string& path, const std::string& text) {
  // The downloaded files were renamed into place unflushed: flushed before they are recorded.
  if (const auto flushed = zarn::io::Files::FlushFileSystem(fs::path(path).parent_path()); !flushed)
    Log::Warning("update: the files before \"{}\" were not flushed: {}", path, flushed.error().message);
  if (const auto written = zarn::io::Files::ReplaceAtomically(path, zarn::io::AsBytes(text)); !written) {
    // A failed record does not stop the update: the callers go on, and the next start compares
    // with the old record and fetches the files again.
    Log::Error("update: \"{}\" could not be written: {}", path, written.error().message);
    return false;
  }
  return true;
}

}  // namespace

// ---- widgets

void UpdatePanel::Deserialize(const Json& fields) {
  // Only the widget paths are stored here; the widgets themselves are looked up in BindWidgets.
  const zarn::ui::Fields f(fields, "UpdatePanel");
  f.Read("uiProgressBar", paths_.bar);
  f.Read("progressText", paths_.progress);
  f.Read("descriptionText", paths_.description);
  f.Read("transferSpeedText", paths_.speed);
  f.Read("transferSizeText", paths_.size);
}

void UpdatePanel::OnCreated() { BindWidgets(); }

// Runs at creation and again on each show, so the pointers are refreshed before the update writes
// to them.
void UpdatePanel::BindWidgets() {
  zarn::engine::SceneObject& self = Object();
  ZarnGameUI::BindWidget(self, paths_.bar, uiProgressBar);
  ZarnGameUI::BindWidget(self, paths_.progress, progressText);
  ZarnGameUI::BindWidget(self, paths_.description, descriptionText);
  ZarnGameUI::BindWidget(self, paths_.speed, transferSpeedText);
  ZarnGameUI::BindWidget(self, paths_.size, transferSizeText);
}

// A null widget is skipped here and in the three helpers below, so a layout without one of them
// does not stop the update.
void UpdatePanel::ShowLabel(zarn::ui::UILabel* label, bool shown) {
  if (label) label->Object().SetActive(shown);
}

void UpdatePanel::ShowBar(bool shown) {
  if (uiProgressBar) uiProgressBar->Object().SetActive(shown);
}

void UpdatePanel::SetText(zarn::ui::UILabel* label, std::string text) {
  if (label) label->SetText(std::move(text));
}

void UpdatePanel::SetBar(float value) {
  if (uiProgressBar) uiProgressBar->SetValue(value);
}

// Looks the manager up on first use and again when the handle has gone empty; null when the scene
// has none. Code that uses updaterIns directly relies on an earlier call having filled it.
UpdateManager* UpdatePanel::Updater() {
  if (!updaterIns) updaterIns = zarn::engine::Handle<UpdateManager>(zarn::engine::SceneObject::FindObjectOfType<UpdateManager>());
  return updaterIns.Get();
}

// ---- start and abort

void UpdatePanel::OnShowCompleted(const PanelParams& param) {
  TemplatePanel::OnShowCompleted(param);
  BindWidgets();
  // The parameters are positional: add-on list, patch list, patch address, locale version, table
  // versions, table sizes.
  addonListString = TextParam(param, 0);
  updateListString = TextParam(param, 1);
  patchUrl = TextParam(param, 2);
  _localeVersion = TextParam(param, 3);
  _configures = ObjectParam(param, 4);
  _configSizes = ObjectParam(param, 5);
  // The completion action is the last parameter, not necessarily the seventh; with six or fewer
  // parameters nothing is taken and the earlier action stays.
  if (param.size() > 6) {
    if (const auto* action = std::get_if<PanelAction>(&param.back())) onUpdateComplete = *action;
  }
  finished_ = false;
  HttpDownloadManagement::HttpDownloadSettings settings;
  if (UpdateManager* updater = Updater()) settings = updater->Settings().download;
  _httpDownload = std::make_unique<HttpDownload>(settings);
  // The handler captures the byte counter and not the panel; SpeedSample reads that counter from
  // the frame loop.
  _httpDownload->DownloadProgressChanged.Add(
      [received = tempReceivedBytes](HttpDownload&, const HttpDownloadEventArg& e) { received->store(e.BytesReceived); });
  // One handler serves the locale and the table step. StartDownLoadLocalFile and StartConfigFile
  // set localeStep_ before they start a transfer, so the flag matches the file that has just
  // ended.
  _httpDownload->DownloadComplete.Add([self = zarn::engine::Handle<UpdatePanel>(this)](HttpDownload&, const HttpCompleteEventArg& e) {
    if (!self || !self->_httpDownload) return;  // aborted
    if (self->localeStep_) self->OnLocaleDownloaded(e);
    else self->OnConfigDownloaded(e);
  });
  CheckLocale(_localeVersion);
}

// The pair with OnDeactivated must name the same event and the same method, or the handler would
// stay registered.
void UpdatePanel::OnActivated() {
  ZarnNotification::NotificationCenter::GetInstance().AddEventHandler(
      ZarnNotification::Events::FIX_CLIENT, ZarnNotification::EventHandler::Bind<&UpdatePanel::OnClientFixed>(this));
}

void UpdatePanel::OnDeactivated() {
  ZarnNotification::NotificationCenter::GetInstance().RemoveEventHandler(
      ZarnNotification::Events::FIX_CLIENT, ZarnNotification::EventHandler::Bind<&UpdatePanel::OnClientFixed>(this));
}

// The downloader goes first, so that no completion starts another step in a closing panel; the
// routines are stopped so that a waiting manager set-up does not go on to the bundles. The
// completion action is not called.
void UpdatePanel::OnClientFixed(const std::any*, ZarnNotification::ZarnEventArgs*) {
  Log::Message("update panel: the client is repaired; the update stops");
  DropDownloader();
  StopAllRoutines();
  Close(true);
}

// May be called repeatedly; without a downloader it does nothing. The handlers are cleared before
// Close, so an event raised by closing reaches nobody.
void UpdatePanel::DropDownloader() {
  if (!_httpDownload) return;
  _httpDownload->DownloadProgressChanged.Clear();
  _httpDownload->DownloadComplete.Clear();
  _httpDownload->Close();
  // Destroyed once the completion that may be running now has returned (at
  // the next frame or with the panel); one still queued finds no handler.
  retired_ = std::move(_httpDownload);
}

// ---- step 1: the locale text file

void UpdatePanel::CheckLocale(const std::string& version) {
  _isLocaleDownloaded = false;
  _serverLocaleVersion = version;
  UpdateManager::HttpDownloadErrorTimes = 0;
  needUpdateSize = 0;
  // Only a string equal to the wanted version skips the download. For the server's "12", a record
  // {"locale_ver": "12"} matches, while a missing or damaged record, another text or the number 12
  // leads to a fetch.
  if (const auto local = ReadJsonFile(DiskManager::GetLocaleVersionPath())) {
    const Json* held = zarn::io::JsonMember(*local, "locale_ver");
    if (held && held->is_string() && held->get<std::string>() == version) {
      // Set on this path too, because AllBinaryFileDownloaded goes on only when both the locale
      // and the table flag are true.
      _isLocaleDownloaded = true;
      CheckBinaryData(_configures);
      return;
    }
  }
  StartDownLoadLocalFile();
}

void UpdatePanel::StartDownLoadLocalFile() {
  // Also the entry for a repeated attempt; after an abort there is no downloader and nothing
  // happens.
  if (!_httpDownload) return;
  localeStep_ = true;
  downloadName_ = LocaleFileName();
  downloadPath_ = DiskManager::GetLocalePath() + "/" + downloadName_;
  // The marker is false from before the old file is deleted until the new one has been loaded, so
  // a start cut off in between leaves false on disk.
  DiskManager::WriteTempDataToDisk("isLanguageDownLoaded", false);
  if (DiskManager::IsFileExists(downloadPath_)) DiskManager::DeleteFile(downloadPath_);
  // Counter and last sample go back to 0 together; otherwise the first speed shown would be a
  // difference against the previous attempt.
  tempReceivedBytes->store(0);
  lastReceivedBytes = 0;
  checkDowloadSpeedTimer = 0;
  // A refused address is handled inside this call, with its repeated attempts, before the lines
  // below run.
  StartDownload(ZarnGamePlay::NetWorkConnection::LOCALE_URL + downloadName_);
  // The size of this download is the length its probe reports, taken each
  // frame once known (OnFrame); what the downloader holds now is the last one's.
  needUpdateSize = 0;
  ShowLabel(descriptionText, true);
  ShowLabel(progressText, true);
  ShowBar(true);
  Describe(UpdateText("ui_update_language"));
  SetText(progressText, "0%");
  SetBar(0);
}

void UpdatePanel::OnLocaleDownloaded(const HttpCompleteEventArg& arg) {
  // A finished file still has to pass the digest check, whose message becomes the reason; an empty
  // reason means that it is accepted.
  std::string why = arg.Result == DownloadResult::Done ? Refusal(DigestKind::Locale, downloadName_, downloadPath_) : arg.Error;
  // Both tests are needed, since a failed download may come without an error text.
  if (arg.Result != DownloadResult::Done || !why.empty()) {
    return CountFailure("the locale file " + downloadName_, why, [this] { StartDownLoadLocalFile(); });
  }
  localeStep_ = false;
  RegionTextLoader::Instance().LoadFile(downloadPath_);
  DiskManager::WriteTempDataToDisk("isLanguageDownLoaded", true);
  // Written after the file was accepted and loaded; a stop before this point keeps the old version
  // on record, and the next start fetches the file again.
  WriteRecord(DiskManager::GetLocaleVersionPath(), zarn::io::DumpJson(Json{{"locale_ver", _serverLocaleVersion}}));
  _isLocaleDownloaded = true;
  ZarnDaemon::SceneFlowSeams::TraceStep("update: locale text " + downloadName_ + " at version " + _serverLocaleVersion);
  Describe(UpdateText("ui_update_language"));
  SetText(progressText, "100%");
  SetBar(1);
  CheckBinaryData(_configures);
}

// An address the update may not use (plain HTTP outside developer builds)
// fails like a download that failed.
void UpdatePanel::StartDownload(const std::string& url) {
  if (const auto* updater = updaterIns.Get()) {
    if (const auto address = CheckUpdateAddress(url, updater->Settings().policy); !address) {
      // The refusal is shaped as a failed completion and handed over at once, so it is counted and
      // ends in the retry dialog just as a network error does.
      const HttpCompleteEventArg refused{DownloadResult::Failed, address.error().message};
      return localeStep_ ? OnLocaleDownloaded(refused) : OnConfigDownloaded(refused);
    }
  }
  _httpDownload->Start(url, downloadPath_);
}

// A failed or refused file: fetched again up to the limit, then the retry dialog.
void UpdatePanel::CountFailure(const std::string& what, const std::string& why, std::function<void()> again) {
  // With the limit of 3, the first three failures raise the count to 1, 2 and 3 and fetch again;
  // the fourth finds 3 and opens the dialog. The dialog zeroes the count, so a confirmed retry has
  // the same allowance again.
  Log::Error("update panel: {} did not download: {}", what, why);
  // A partial or refused file must not stay under the name from which the texts or tables are
  // loaded.
  if (DiskManager::IsFileExists(downloadPath_)) DiskManager::DeleteFile(downloadPath_);
  if (UpdateManager::HttpDownloadErrorTimes >= UpdateManager::DOWNLOAD_ERROR_LIMIT_TIMES) {
    if (UpdateManager* updater = Updater()) {
      updater->RestartHttpDownload([self = zarn::engine::Handle<UpdatePanel>(this), again = std::move(again)] {
        // The answer may come long after the question; it is ignored when the panel is gone or has
        // dropped its downloader.
        if (self && self->_httpDownload) again();
      });
    } else {
      Log::Error("update panel: no update manager to ask for a retry with");
    }
    return;
  }
  // Counted before the new attempt, because a refused address fails within again() and returns
  // here with the count already needed.
  ++UpdateManager::HttpDownloadErrorTimes;
  again();
}

// Gives the reason to turn a finished file down as text for the log; the callers read an empty
// text as acceptance.
std::string UpdatePanel::Refusal(DigestKind kind, const std::string& name, const std::string& path) const {
  const auto* updater = updaterIns.Get();
  if (!updater) return {};
  if (const auto checked = updater->Digests().Check(kind, name, path, updater->Settings().policy); !checked)
    return checked.error().message;
  return {};
}

// ---- step 2: the table files

void UpdatePanel::CheckBinaryData(const Json& configures) {
  _isConfigDownloaded = false;
  // Anything but an object counts as an empty list: no file is chosen and the tables on disk are
  // loaded as they are.
  _serverConfigVersion = configures.is_object() ? configures : Json::object();
  Log::Message("update panel: server tables {}", zarn::io::DumpJson(_serverConfigVersion));
  UpdateManager::HttpDownloadErrorTimes = 0;
  needUpdateSize = 0;
  _files.clear();
  _fileIndex = 0;
  const auto local = ReadJsonFile(DiskManager::GetConfigVersionPath());
  std::set<std::string> chosen;
  // Each entry reads key: [version, file name]. With a server entry "item": [7, "item_a"], a local
  // version 6 selects item_a, while a local 7 leaves it out.
  for (const auto& [key, value] : _serverConfigVersion.items()) {
    if (!value.is_array() || value.size() < 2 || !value[1].is_string()) {
      Log::Warning("update panel: the table entry \"{}\" is not [version, file name]; skipped", key);
      continue;
    }
    const std::string name = value[1].get<std::string>();
    // The name is appended to the table folder and to the address, so a folder part in it would
    // lead out of both.
    if (!IsBareFileName(name)) {
      Log::Error("update panel: the table file name \"{}\" is not a bare file name; skipped", name);
      continue;
    }
    // Without a readable local record every well-formed entry is wanted.
    bool wanted = true;
    if (local && local->is_object()) {
      const Json* held = zarn::io::JsonMember(*local, key);
      // Only the version is compared; a changed file name under an unchanged version does not
      // cause a download.
      wanted = !held || !held->is_array() || held->empty() || (*held)[0] != value[0];
    }
    // Two keys may name the same file; the second insert fails, so the file is fetched once and
    // its size is added once.
    if (!wanted || !chosen.insert(name).second) continue;
    _files.push_back(name);
    if (const Json* size = zarn::io::JsonMember(_configSizes, key)) {
      // The sum only feeds the size text here, so an entry without a usable size makes the shown
      // total smaller and nothing else.
      if (const auto bytes = zarn::io::JsonLooseAs<std::int64_t>(*size)) needUpdateSize += *bytes;
    }
  }
  // Nothing to fetch, but the tables must still be loaded before the bundle step; a failed load
  // has already been reported and ends the update here.
  if (_files.empty()) {
    if (!LoadTables()) return;
    _isConfigDownloaded = true;
    DropDownloader();
    AllBinaryFileDownloaded();
    return;
  }
  // A count above 0 also switches OnFrame from the locale display to the table display.
  _fileCount = static_cast<int>(_files.size());
  // The changed files are removed before the first fetch, so an outdated table cannot be mistaken
  // for one that has arrived.
  for (const auto& name : _files) {
    const auto path = DiskManager::GetBinaryPath() + "/" + name + ".bbb";
    if (DiskManager::IsFileExists(path)) DiskManager::DeleteFile(path);
  }
  StartConfigFile();
  ShowLabel(descriptionText, true);
  ShowLabel(progressText, true);
  ShowBar(true);
}

// Needs _fileIndex below the number of files; both callers make sure of that.
void UpdatePanel::StartConfigFile() {
  if (!_httpDownload) return;
  localeStep_ = false;
  downloadName_ = _files[static_cast<std::size_t>(_fileIndex)] + ".bbb";
  downloadPath_ = DiskManager::GetBinaryPath() + "/" + downloadName_;
  StartDownload(ZarnGamePlay::NetWorkConnection::CONFIG_URL + downloadName_);
  // The index counts finished files: during the first of five the text gets 0 and 5.
  Describe(UpdateText("ui_update_configure", _fileIndex, _fileCount));
}

void UpdatePanel::OnConfigDownloaded(const HttpCompleteEventArg& arg) {
  std::string why = arg.Result == DownloadResult::Done ? Refusal(DigestKind::Table, downloadName_, downloadPath_) : arg.Error;
  if (arg.Result != DownloadResult::Done || !why.empty()) {
    // The index has not moved, so the job picks the same file again.
    return CountFailure("the table file " + downloadName_, why, [this] { DoDownloadConfigJob(); });
  }
  ++_fileIndex;
  // Zeroed after each good file, so every table has its own allowance of failures.
  UpdateManager::HttpDownloadErrorTimes = 0;
  DoDownloadConfigJob();
}

// The loop of the table step, advanced once per completion: with three files, indexes 0, 1 and 2
// each start a transfer, and index 3 loads the tables.
void UpdatePanel::DoDownloadConfigJob() {
  if (_fileIndex < static_cast<int>(_files.size())) {
    StartConfigFile();
    return;
  }
  // Loading comes before recording: tables that do not load leave the old versions on record and
  // are fetched again at the next start.
  if (!LoadTables()) return;
  // Recorded only once every file is there, so that a start cut off in
  // between fetches every changed table again.
  WriteRecord(DiskManager::GetConfigVersionPath(), zarn::io::DumpJson(_serverConfigVersion));
  ZarnDaemon::SceneFlowSeams::TraceStep(fmt::format("update: {} table files", _files.size()));
  _isConfigDownloaded = true;
  Describe(UpdateText("ui_update_configure", _fileIndex, _fileCount));
  DropDownloader();
  AllBinaryFileDownloaded();
}

// Turns an exception from the table code into a reported failure; false tells the caller to start
// no further step.
bool UpdatePanel::LoadTables() {
  try {
    BinLoader::Instance().LoadBinaryFile(DiskManager::GetBinaryPath());
    GlobalSetting::GetInstance().InitBattleMod();
  } catch (const std::exception& e) {
    Log::Error("update panel: the tables did not load: {}; the update stops", e.what());
    DropDownloader();
    UpdateManager::ReportFailure("the tables did not load");
    return false;
  }
  // Set only after both loads above have returned without throwing.
  if (auto* connection = ZarnGamePlay::NetWorkConnection::Instance()) connection->StaticConfigLoaded = true;
  return true;
}

// The gate to the bundle step. The widgets are cleared and hidden first, because the manager's
// hooks use the same ones.
void UpdatePanel::AllBinaryFileDownloaded() {
  if (!_isConfigDownloaded || !_isLocaleDownloaded) return;
  ShowBar(false);
  ShowLabel(progressText, false);
  ShowLabel(descriptionText, false);
  ShowLabel(transferSpeedText, true);
  SetBar(0);
  SetText(progressText, "0%");
  Describe({});
  SetText(transferSpeedText, GetTransferSpeedString(0));
  ShowLabel(progressText, false);
  ShowLabel(transferSpeedText, false);
  ShowLabel(transferSizeText, false);
  // A routine, because the manager's set-up may have to wait for the manifest to be copied.
  StartRoutine(SetupUpdateManagerInstanceRoutine());
  DropDownloader();
}

// ---- progress while the panel downloads itself

void UpdatePanel::SpeedSample() {
  // Frame times add up until a second is reached: at 0.4 s a frame, the third frame (1.2 s) takes
  // the sample. The speed shown is the growth of the counter, so 100000 and then 300000 received
  // bytes give 200000.
  checkDowloadSpeedTimer += static_cast<float>(zarn::engine::Time::DeltaTime());
  if (checkDowloadSpeedTimer < 1.0f) return;
  checkDowloadSpeedTimer = 0;
  const std::int64_t received = tempReceivedBytes->load();
  SetText(transferSpeedText, GetTransferSpeedString(received - lastReceivedBytes));
  lastReceivedBytes = received;
}

void UpdatePanel::OnFrame() {
  retired_.reset();
  // Once the downloader is dropped the manager's hooks drive these widgets, and this method must
  // leave them alone.
  if (!_httpDownload) return;
  const float progress = _httpDownload->progress();
  // No table file has been counted yet, so this is the locale step.
  if (_fileCount < 1) {
    SpeedSample();
    const auto total = _httpDownload->TotaltLength();
    // The length is not known until the downloader has asked for it; until then the total stays 0.
    if (localeStep_ && total > 0) needUpdateSize = total;
    SetText(progressText, PercentText(progress));
    SetBar(progress);
    SetText(transferSizeText, GetTransferProgressString(progress * static_cast<double>(total), static_cast<double>(total)));
    return;
  }
  // A single table shows the progress of its own transfer, scaled to the listed size: 0.25 of 2000
  // bytes gives 500 of 2000.
  if (_fileCount == 1) {
    SetText(progressText, PercentText(progress));
    SetBar(progress);
    SetText(transferSizeText, GetTransferProgressString(progress * static_cast<double>(needUpdateSize), static_cast<double>(needUpdateSize)));
  } else {
    // With several tables the bar follows the file index and count, not the bytes of the current
    // transfer.
    const float q = TableFilesProgress(_fileIndex, _fileCount);
    SetText(progressText, PercentText(q));
    SetBar(q);
    SetText(transferSizeText, GetTransferProgressString(q * static_cast<double>(needUpdateSize), static_cast<double>(needUpdateSize)));
  }
  SpeedSample();
}

// ---- step 3: the asset bundles

zarn::engine::Routine UpdatePanel::SetupUpdateManagerInstanceRoutine() {
  if (!updaterIns) {
    UpdateManager* updater = Updater();
    if (!updater) {
      Log::Error("update panel: no update manager; the asset bundles stay as they are");
      // The client still starts without a manager; only the bundle update is left out.
      InitializeAssets(false);
      co_return;
    }
    co_await updater->InitRoutine();
  } else {
    co_await updaterIns->InitRoutine();
  }
  // Tested again because the manager may have gone while the routine was waiting.
  if (!updaterIns) co_return;
  // Must precede DoFirstAction, which may start a download at once.
  updaterIns->SetPatchUrl(patchUrl);
  DoFirstAction();
}

void UpdatePanel::DoFirstAction() {
  // Three ways in: no urgent package missing goes straight to the patches; packages built into the
  // application are extracted first; otherwise they come from the server. The later stages are
  // chained in WriteExtractionsCompleteHandle.
  if (!updaterIns->CheckAddon()) return SetupPatch(updateListString);
  std::vector<std::string> zipFiles;
  if (CheckLocal(zipFiles)) return SetupLocal(std::move(zipFiles));
  SetupAddon();
}

bool UpdatePanel::CheckLocal(std::vector<std::string>& zipFiles) {
  zipFiles.clear();
  // The headless client reads the application's Android bundle folder, as the editors do.
  const std::string folder = AssetBundleManagement::ABUtility::GetStreamingAssetBundlePlatFormPath();
  for (const auto& name : updaterIns->GetAddonListByLocation(AssetBundleManagement::StoreLocation::App_Built_In)) {
    std::string path = folder + "/" + name;
    Log::Message("CheckLocal '{0}' : {1}", name, path + " is existent : " + (zarn::io::Files::IsFile(path) ? "True" : "False"));
    // Each listed archive is added whether or not it was found; the check above is only logged.
    zipFiles.push_back(std::move(path));
  }
  Log::Message("local zip file count = {}", zipFiles.size());
  return !zipFiles.empty();
}

void UpdatePanel::SetupLocal(std::vector<std::string> zipFiles) {
  if (!Updater()) return;
  RefreshUpdateExtractUI();
  // The hooks must be in place before DoExtractFiles, which reports through them.
  SetUpdaterExtractHandles();
  mode = UpdateMode::Addon;
  // Remembered so that the end of this run continues with the server's packages and not with the
  // patches.
  addonFromApp = true;
  updaterIns->isCopyNativeBundles = true;
  updaterIns->isExtractLocalZip = true;
  updaterIns->DoExtractFiles(std::move(zipFiles), UpdateMode::Addon);
}

void UpdatePanel::SetupAddon() {
  updaterIns->isCopyNativeBundles = false;
  updaterIns->isExtractLocalZip = false;
  // The counters are zeroed before SetCurrentUpdateList, which starts its slice at their sum.
  hasDownloadError = false;
  downloadedFileCount = 0;
  currentDownloadFileIndex = 0;
  updaterIns->Setup();
  SetUpdaterDownloadHandles();
  persistentUpdateList = updaterIns->GetAddonListByLocation(AssetBundleManagement::StoreLocation::Server);
  SetCurrentUpdateList();
  if (currentUpdateList.empty()) {
    // Also decides which mode a repeated extraction uses.
    isAddonComplete = true;
    return SetupPatch(updateListString);
  }
  ShowLabel(transferSpeedText, true);
  ShowLabel(progressText, true);
  mode = UpdateMode::Addon;
  updaterIns->StartHttpDownloadFiles(currentUpdateList, UpdateMode::Addon);
}

void UpdatePanel::SetupPatch(const std::string& listText) {
  updaterIns->isCopyNativeBundles = false;
  updaterIns->isExtractLocalZip = false;
  mode = UpdateMode::Patch;
  std::vector<std::string> names;
  // An empty text stands for an empty list and is no error; entries that are not strings are
  // passed over.
  if (const auto list = zarn::io::ParseJson(listText.empty() ? "[]" : listText); list && list->is_array()) {
    for (const auto& entry : *list) {
      if (entry.is_string()) names.push_back(entry.get<std::string>());
    }
  } else {
    Log::Error("update panel: the patch list is not a JSON array; no patch is installed");
  }
  hasDownloadError = false;
  downloadedFileCount = 0;
  currentDownloadFileIndex = 0;
  // Keeps the names above the current resource version in rising order: at version 5, patches 7, 4
  // and 6 become 6 and 7. The end of the patch run relies on the last being the largest.
  persistentUpdateList = updaterIns->filterInvalidPatchDownloadItems(names);
  SetCurrentUpdateList();
  if (currentUpdateList.empty()) return InitializeAssets(false);
  ShowLabel(descriptionText, true);
  ShowLabel(progressText, true);
  ShowBar(true);
  // Kept as a member, since the dialog after a failed download runs it again.
  confirmAction = [self = zarn::engine::Handle<UpdatePanel>(this)] {
    if (self) self->StartPatchDownload();
  };
  confirmAction();
}

void UpdatePanel::StartPatchDownload() {
  if (!Updater()) return;
  // Cleared for each attempt; left set, the flag would bring the failure dialog back after a good
  // download.
  hasDownloadError = false;
  updaterIns->Setup();
  SetUpdaterDownloadHandles();
  // On the first attempt this yields the full list again; after a failure it begins at the file
  // that was reached.
  SetCurrentUpdateList();
  updaterIns->StartHttpDownloadFiles(currentUpdateList, UpdateMode::Patch);
}

void UpdatePanel::SetCurrentUpdateList() {
  currentUpdateList.clear();
  // Resumes where the last run stopped. With five names, a count of 1 and an index of 2, the slice
  // starts at 3 and holds the last two names; the count becomes 3 and the index 0, so a second
  // call gives the same slice.
  const auto from = static_cast<std::size_t>(std::max(0, downloadedFileCount + currentDownloadFileIndex));
  for (std::size_t i = from; i < persistentUpdateList.size(); ++i) currentUpdateList.push_back(persistentUpdateList[i]);
  downloadedFileCount += currentDownloadFileIndex;
  currentDownloadFileIndex = 0;
}

// The same slicing for a repeated extraction, with its own count and index.
void UpdatePanel::SetCurrentExtractList() {
  currentExtractList.clear();
  const auto from = static_cast<std::size_t>(std::max(0, extractedFileCount + currentExtractFileIndex));
  for (std::size_t i = from; i < persistentUpdateList.size(); ++i) currentExtractList.push_back(persistentUpdateList[i]);
  extractedFileCount += currentExtractFileIndex;
  currentExtractFileIndex = 0;
}

// Replaces the hooks of an earlier run. The manager must be present, and each hook does nothing
// once the panel is gone.
void UpdatePanel::SetUpdaterDownloadHandles() {
  ShowLabel(transferSizeText, true);
  const zarn::engine::Handle<UpdatePanel> self(this);
  UpdateManager& m = *updaterIns;
  m.transferSpeedHandle = [self](std::int64_t bytes) { if (self) self->TransferSpeedHandle(bytes); };
  m.transferProgressHandle = [self](float p) { if (self) self->TransferProgressHandle(p); };
  m.downloadErrorHandle = [self](const std::string& message) { if (self) self->DownloadErrorHandle(message); };
  m.startDownloadFileHandle = [self](int i, int n) { if (self) self->StartDownloadFileHandle(i, n); };
  m.downloadingFileHandle = [self](int i, int n) { if (self) self->DownloadingFileHandle(i, n); };
  m.completeDownloadFileHandle = [self](int i, int n) { if (self) self->DownloadFileCompleteHandle(i, n); };
  m.allFileDownloadCompleteHandle = [self] { if (self) self->AllFilesDownloadCompleteHandle(); };
}

void UpdatePanel::SetUpdaterExtractHandles() {
  const zarn::engine::Handle<UpdatePanel> self(this);
  UpdateManager& m = *updaterIns;
  m.extractingFileHandle = [self](int i, int n) { if (self) self->ExtractingFileHandle(i, n); };
  m.extractFilesProgressHandle = [self](float p) { if (self) self->ExtractFilesProgressHandle(p); };
  m.allFileExtractCompleteHandle = [self] { if (self) self->AllFilesExtractCompleteHandle(); };
  m.writeExtractionCompleteHandle = [self] { if (self) self->WriteExtractionsCompleteHandle(); };
  m.extractErrorHandle = [self](const std::string& message) { if (self) self->ExtractFileErrorHanle(message); };
}

void UpdatePanel::RefreshUpdateExtractUI() {
  ShowBar(true);
  ShowLabel(progressText, true);
  ShowLabel(descriptionText, true);
  ShowLabel(transferSpeedText, false);
  SetBar(0);
}

// The two-button "try again" dialog; cancel quits the application.
void UpdatePanel::AskAgain(const char* descriptionKey, std::function<void()> confirm) {
  Describe(UpdateText(descriptionKey));
  ZarnGamePlay::ConfirmDialog dialog;
  // The question is the same for both steps; the description text tells which of them failed.
  dialog.key = "ui_update_needTryAgain";
  dialog.message = UpdateText(dialog.key);
  dialog.confirm = std::move(confirm);
  dialog.cancel = [] { zarn::engine::Application::Quit(); };
  UpdateManager::ShowDialog(std::move(dialog));
}

void UpdatePanel::AllFilesDownloadCompleteHandle() {
  // Errors are only remembered while the files run; the question is asked here, at the end of the
  // run.
  if (hasDownloadError) return AskAgain("ui_update_updateFailed", confirmAction);
  Describe(UpdateText("ui_update_updateComplete"));
  ShowLabel(transferSizeText, false);
  RefreshUpdateExtractUI();
  SetUpdaterExtractHandles();
  // The full list, not the current one: after a resumed download the current list holds only the
  // remaining names, but the archives fetched earlier need extracting too.
  updaterIns->DoExtractFiles(persistentUpdateList, mode);
}

void UpdatePanel::AllFilesExtractCompleteHandle() {
  if (hasDownloadError) {
    return AskAgain("ui_update_extractionFailed", [self = zarn::engine::Handle<UpdatePanel>(this)] {
      if (!self || !self->Updater()) return;
      self->RefreshUpdateExtractUI();
      self->SetCurrentExtractList();
      self->updaterIns->DoExtractFiles(self->currentExtractList, self->isAddonComplete ? UpdateMode::Patch : UpdateMode::Addon);
    });
  }
  Describe(UpdateText("ui_update_writting"));
  // The extraction timer is stopped before the bar goes back to 0 for the writing step.
  updaterIns->DisPoseExtractTimer();
  SetBar(0);
  SetText(progressText, "0%");
}

void UpdatePanel::WriteExtractionsCompleteHandle() {
  SetBar(1);
  SetText(progressText, "100%");
  // Chooses the next stage: a patch run ends the update, built-in packages lead on to the
  // server's, and those lead on to the patches.
  if (mode == UpdateMode::Patch) {
    // The resource version is the one of the last name of the filtered list.
    if (!persistentUpdateList.empty()) {
      const int version = UpdateManager::GetDownloadPatchVersion(persistentUpdateList.back());
      updaterIns->SetClientAssetVersion(version);
      ZarnDaemon::SceneFlowSeams::TraceStep(fmt::format("update: {} patches, resource version {}", persistentUpdateList.size(), version));
    }
    // The manager's log is left alone here, since FinishUpdate prints it for a patch run.
    return InitializeAssets(true);
  }
  if (addonFromApp) {
    // Cleared first, so that the end of the server's package run takes the other branch.
    addonFromApp = false;
    SetupAddon();
  } else {
    isAddonComplete = true;
    SetupPatch(updateListString);
  }
  // The next stage has already been started above, so the handle is tested again before the log is
  // read.
  if (updaterIns) {
    Log::Message("Asset Log : \n{}", updaterIns->GetLog());
    updaterIns->ClearLog();
  }
}

// ---- the update manager's hooks

void UpdatePanel::TransferSpeedHandle(std::int64_t bytes) { SetText(transferSpeedText, GetTransferSpeedString(bytes)); }

void UpdatePanel::TransferProgressHandle(float p) {
  SetBar(p);
  SetText(progressText, PercentTextF2(p));
  const auto* download = updaterIns ? updaterIns->httpDownload() : nullptr;
  // Without a downloader the total is 0 and the text shows 0 of 0.
  const double total = download ? static_cast<double>(download->TotaltLength()) : 0.0;
  SetText(transferSizeText, GetTransferProgressString(p * total, total));
}

void UpdatePanel::DownloadErrorHandle(const std::string& message) {
  Log::Error("download error : {}", message);
  const auto index = static_cast<std::size_t>(std::max(0, currentDownloadFileIndex));
  // An index outside the list gives an empty file name rather than a read past its end.
  Describe(UpdateText("ui_update_downloadFileError", index < currentUpdateList.size() ? currentUpdateList[index] : std::string()));
  hasDownloadError = true;
}

void UpdatePanel::StartDownloadFileHandle(int i, int n) {
  // Zero-based, and kept as the place from which SetCurrentUpdateList resumes; the texts add 1, so
  // index 0 of 3 reads as 1 and 3.
  currentDownloadFileIndex = i;
  Describe(UpdateText("ui_update_downloadStart", i + 1, n));
}

void UpdatePanel::DownloadingFileHandle(int i, int n) { Describe(UpdateText("ui_update_downloading", i + 1, n)); }

void UpdatePanel::DownloadFileCompleteHandle(int i, int n) { Describe(UpdateText("ui_update_fileDownloadComplete", i + 1, n)); }

void UpdatePanel::ExtractingFileHandle(int i, int n) {
  Log::Message("update panel: extracting {} of {}", i + 1, n);
  Describe(UpdateText("ui_update_extractionFile", i + 1, n));
  currentExtractFileIndex = i;
}

void UpdatePanel::ExtractFilesProgressHandle(float p) {
  SetBar(p);
  SetText(progressText, PercentTextWhole(p));
}

// Shows the error and starts no further stage, so neither the asset loader nor the scripts are
// started from here.
void UpdatePanel::ExtractFileErrorHanle(const std::string& message) {
  Log::Error("update panel: extraction failed ({} in the list, at {}): {}", currentExtractList.size(), currentExtractFileIndex,
             message);
  Describe(UpdateText("ui_update_extractionFileError"));
  ShowLabel(progressText, false);
}

// ---- step 4: the asset loader, then the scripts

void UpdatePanel::InitializeAssets(bool afterPatch) {
  const zarn::engine::Handle<UpdatePanel> self(this);
  // The loader can fail in two ways, by reporting false later or by throwing at once; both are
  // reported, and neither starts the scripts.
  try {
    AssetBundleManagement::AssetLoader::Initialize([self, afterPatch](bool ok) {
      if (!self) return;
      if (!ok) {
        Log::Error("update panel: the asset loader did not start; the scripts are not started");
        UpdateManager::ReportFailure("the asset loader did not start");
        return;
      }
      self->FinishUpdate(afterPatch);
    });
  } catch (const std::exception& e) {
    Log::Error("update panel: the asset loader did not start: {}; the scripts are not started", e.what());
    UpdateManager::ReportFailure("the asset loader did not start");
  }
}

void UpdatePanel::FinishUpdate(bool afterPatch) {
  // Copied to a local because it is used after Close, when the panel's members may no longer be
  // there.
  const PanelAction done = onUpdateComplete;
  UpdateManager* updater = updaterIns.Get();
  if (afterPatch) {
    // After a patch run the caller's action runs before the scripts start; without one it runs
    // after them, at the end.
    if (done) done();
    const std::string log = updater ? updater->GetLog() : std::string();
    Log::Message("Asset Log : \n{}", log.empty() ? std::string("no patch update") : log);
  }
  if (updater) updater->ClearLog();
  finished_ = true;
  ZarnDaemon::SceneFlowSeams::TraceStep("update: done");
  Close(true);
  // From here on only locals and singletons are used, as the panel has been closed.
  DiskManager::WriteTempDataToDisk("clientVersion", zarn::engine::Application::Version());
  ZarnGameUI::HostBindLua::GetInstance().StartUpLua();
  if (!afterPatch && done) done();
}

}  // namespace ZarnAux
