#pragma once
// The start-up update panel: brings the client's content up to the server's
// versions before the scripts start, in four steps, each started by the end
// of the one before:
//   1. the locale text file ("<locale>.bbb" into "Locales") when the server's
//      version differs from "locale_ver" of "Configures/locale.json";
//   2. the table files ("<name>.bbb" into "Binaries") whose versions differ
//      from "Configures/version.json" (every one without it), then all tables
//      loaded; "version.json" is written only after the last file;
//   3. the asset bundles through UpdateManager: built-in add-on packages,
//      server add-on packages, then the asset patches newer than the
//      resource version;
//   4. AssetLoader initialised, the panel closed, "clientVersion" recorded in
//      the temporary-data file and the scripts started (HostBindLua).
// Steps 1 and 2 download with the panel's own HttpDownload from LOCALE_URL and
// CONFIG_URL; each file is checked against the start-up reply's digests (the
// update manager's, UpdateDigests) before it is used. A failing file is
// fetched again up to 3 times; the 4th failure in a row opens the update
// manager's retry dialog ("http_download_error"), whose button fetches it
// again. The named event "fix_client" aborts the panel at any moment: its
// downloader, routines and pending completions go, and it closes.
//
// Parameters (OnShowCompleted), by position: 0 the add-on list (JSON text,
// unused), 1 the patch list (JSON text: an array of archive names), 2 the
// patch address, 3 the locale version, 4 the table versions (JSON object:
// key → [version, file name]), 5 the table sizes (key → bytes); a 7th and
// last element that is an action runs once the update has finished.
//
// Opened by UIManager::ShowUpdatePanel from the built-in template
// "ZarnTemplates/UI/Windows/Update/UpdatePanel"; its fields name the widgets
// by path below the panel. Main thread; the download thread only stores the
// byte count that the speed sample reads.
#include "update/UpdateManager.h"

#include "ui/TemplatePanel.h"

#include "platform/engine/Handle.h"
#include "platform/io/Json.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zarn::ui {
class UILabel;
class UIProgressBar;
}  // namespace zarn::ui

namespace ZarnAux {

class UpdatePanel final : public ZarnGameUI::TemplatePanel {
public:
  using UpdateMode = UpdateManager::UpdateMode;

  zarn::ui::UIProgressBar* uiProgressBar = nullptr;
  zarn::ui::UILabel* progressText = nullptr;
  zarn::ui::UILabel* descriptionText = nullptr;
  zarn::ui::UILabel* transferSpeedText = nullptr;
  zarn::ui::UILabel* transferSizeText = nullptr;

  void Deserialize(const zarn::io::Json& fields) override;
  void OnShowCompleted(const ZarnGameUI::PanelParams& param) override;

  // What the steps reached (tests and the debug tools read them).
  [[nodiscard]] bool IsLocaleDownloaded() const noexcept { return _isLocaleDownloaded; }
  [[nodiscard]] bool IsConfigDownloaded() const noexcept { return _isConfigDownloaded; }
  [[nodiscard]] const std::vector<std::string>& Files() const noexcept { return _files; }
  [[nodiscard]] int FileIndex() const noexcept { return _fileIndex; }
  [[nodiscard]] std::int64_t NeedUpdateSize() const noexcept { return needUpdateSize; }
  [[nodiscard]] bool Finished() const noexcept { return finished_; }
  [[nodiscard]] bool Downloading() const noexcept { return _httpDownload != nullptr; }
  [[nodiscard]] const std::vector<std::string>& PersistentUpdateList() const noexcept { return persistentUpdateList; }

  // The handlers of the update manager's hooks.
  void TransferSpeedHandle(std::int64_t bytes);
  void TransferProgressHandle(float p);
  void DownloadErrorHandle(const std::string& message);
  void StartDownloadFileHandle(int i, int n);
  void DownloadingFileHandle(int i, int n);
  void DownloadFileCompleteHandle(int i, int n);
  void ExtractingFileHandle(int i, int n);
  void ExtractFilesProgressHandle(float p);
  void ExtractFileErrorHanle(const std::string& message);
  void AllFilesDownloadCompleteHandle();
  void AllFilesExtractCompleteHandle();
  void WriteExtractionsCompleteHandle();

protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;
  void OnFrame() override;

private:
  void BindWidgets();
  void OnClientFixed(const std::any* sender, ZarnNotification::ZarnEventArgs* e);

  // Step 1.
  void CheckLocale(const std::string& version);
  void StartDownLoadLocalFile();
  void OnLocaleDownloaded(const HttpDownloadManagement::HttpCompleteEventArg& arg);
  // Step 2.
  void CheckBinaryData(const zarn::io::Json& configures);
  void DoDownloadConfigJob();
  void StartConfigFile();
  void OnConfigDownloaded(const HttpDownloadManagement::HttpCompleteEventArg& arg);
  bool LoadTables();
  void AllBinaryFileDownloaded();
  // Why a finished download of the panel cannot be used (size or digest), or empty.
  [[nodiscard]] std::string Refusal(DigestKind kind, const std::string& name, const std::string& path) const;
  void StartDownload(const std::string& url);
  void CountFailure(const std::string& what, const std::string& why, std::function<void()> again);
  void DropDownloader();

  // Step 3.
  [[nodiscard]] zarn::engine::Routine SetupUpdateManagerInstanceRoutine();
  void DoFirstAction();
  bool CheckLocal(std::vector<std::string>& zipFiles);
  void SetupLocal(std::vector<std::string> zipFiles);
  void SetupAddon();
  void SetupPatch(const std::string& listText);
  void StartPatchDownload();
  void SetCurrentUpdateList();
  void SetCurrentExtractList();
  void SetUpdaterDownloadHandles();
  void SetUpdaterExtractHandles();
  void RefreshUpdateExtractUI();
  void AskAgain(const char* descriptionKey, std::function<void()> confirm);

  // Step 4.
  void InitializeAssets(bool afterPatch);
  void FinishUpdate(bool afterPatch);

  // Widgets.
  void ShowLabel(zarn::ui::UILabel* label, bool shown);
  void ShowBar(bool shown);
  void SetText(zarn::ui::UILabel* label, std::string text);
  void SetBar(float value);
  void Describe(std::string text) { SetText(descriptionText, std::move(text)); }
  void SpeedSample();
  [[nodiscard]] UpdateManager* Updater();

  struct Paths {
    std::string bar, progress, description, speed, size;
  } paths_;

  // Start-up parameters.
  std::string addonListString, updateListString, patchUrl, _localeVersion;
  zarn::io::Json _configures = zarn::io::Json::object(), _configSizes = zarn::io::Json::object();
  ZarnGameUI::PanelAction onUpdateComplete;

  // Locale and table steps.
  std::string _serverLocaleVersion;
  zarn::io::Json _serverConfigVersion = zarn::io::Json::object();
  bool _isLocaleDownloaded = false;
  bool _isConfigDownloaded = false;
  std::vector<std::string> _files;
  int _fileCount = 0;
  int _fileIndex = 0;
  std::int64_t needUpdateSize = 0;
  std::unique_ptr<HttpDownloadManagement::HttpDownload> _httpDownload;
  std::unique_ptr<HttpDownloadManagement::HttpDownload> retired_;  // dropped, destroyed next frame
  bool localeStep_ = false;  // the downloader fetches the locale file (else a table file)
  std::string downloadName_, downloadPath_;
  std::shared_ptr<std::atomic<std::int64_t>> tempReceivedBytes = std::make_shared<std::atomic<std::int64_t>>(0);
  std::int64_t lastReceivedBytes = 0;
  float checkDowloadSpeedTimer = 0;

  // Asset step.
  zarn::engine::Handle<UpdateManager> updaterIns;
  UpdateMode mode = UpdateMode::Addon;
  std::vector<std::string> persistentUpdateList, currentUpdateList, currentExtractList;
  int downloadedFileCount = 0, currentDownloadFileIndex = 0;
  int extractedFileCount = 0, currentExtractFileIndex = 0;
  bool hasDownloadError = false;
  bool isAddonComplete = false;
  bool addonFromApp = false;
  std::function<void()> confirmAction;

  bool finished_ = false;
};

}  // namespace ZarnAux
