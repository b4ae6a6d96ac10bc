#pragma once
// The update manager: brings the asset bundles, the asset-to-bundle map files
// and the scripts of the persistent-data folder P up to date from add-on
// packages and asset patches (zip archives), keeps the package manifest and
// the bundle versions, and records the resource version. A component on the
// start-up object, reached as the scene singleton; it has no widgets and
// reports through hooks that the update panel (or the scripts) fill.
//
// A run is driven by its caller, as the update panel does it:
//   StartHttpDownloadFiles(names, mode)  downloads every archive into
//       P/AssetBundles/_temp, checks it against the start-up reply's digest
//       (SetFileDigests; UpdateDigests.h) and ends with
//       allFileDownloadCompleteHandle;
//   DoExtractFiles(names, mode)  extracts them one by one into the staging
//       folder P/tempExtract, merges each archive's own "bundle_version" into
//       the workspace table held in memory, and installs:
//       an add-on's files are moved into P as the archive lays them out, each
//       after its archive; a patch run's changed bundles (with the manifest
//       bundle), "maps" files and scripts are moved once all are extracted.
//       Only when every move succeeded are the records written, each flushed
//       and renamed into place: "bundle_version"; an add-on run's
//       "clientAssetVersion" from "extra_info" (when above the one held);
//       "PackageManifest.json"; a patch run's "clientAssetVersion", the
//       largest patch version installed. Then writeExtractionCompleteHandle.
// A refused or failing archive, copy or move fails the run: extractErrorHandle
// (or, for downloads, the retries and the retry dialog) and no record is
// written, so the next start installs the same archives again; everything is
// written so that doing a step twice gives the same files. A download the
// update cannot trust (a plain-HTTP address outside developer builds, a file
// whose size or SHA-256 is not the listed one) is never extracted.
//
// Threads: the downloader, the extractor and one file thread do the work; none
// of them raises a hook. They post to the manager's queue
// (UpdateActionQueue.h), which OnFrame drains one action a frame after
// reporting the latest extraction or move progress; the speed and extraction
// timers tick in OnFrame on the steady clock of the settings. Every hook and
// every public operation is on the main thread.
#include "update/BundleVersionTable.h"
#include "update/HttpDownload.h"
#include "update/PackageManifest.h"
#include "update/RunThread.h"
#include "update/UpdateActionQueue.h"
#include "update/UpdateDigests.h"

#include "platform/engine/Routine.h"
#include "platform/io/Json.h"
#include "shell/BaseSingle.h"

#include <any>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace UpdateExtraction {
class Extraction;
struct ExtractOutcome;
}  // namespace UpdateExtraction
namespace ZarnNotification {
class ZarnEventArgs;
}
namespace ZarnGamePlay {
struct ConfirmDialog;
}

namespace ZarnAux {

class UpdateManagerServices;

struct UpdateManagerSettings {
  // Certificates and time-outs of the downloads (the completions always come
  // through the manager's queue).
  HttpDownloadManagement::HttpDownloadSettings download;
  UpdatePolicy policy;
  // The timers' clock; the steady clock when empty.
  std::function<std::chrono::steady_clock::time_point()> clock;
  // Tests: asked (on any thread) before every step that changes a file of
  // the update, named as "write bundle_version" or "move bundle ui/a";
  // false stops the manager there, as a crash would, with nothing further
  // written and no hook raised.
  std::function<bool(const std::string& step)> beforeWrite;
};

class UpdateManager final : public ZarnDaemon::SceneBehaviourBaseSingle<UpdateManager> {
public:
  enum class UpdateMode : int { Addon = 0, Patch = 1, None = 2 };
  enum class State : int { None = 0, Download = 1, Extract = 2 };

  using VoidDelegate = std::function<void()>;
  using LongDelegate = std::function<void(std::int64_t)>;
  using FloatDelegate = std::function<void(float)>;
  using StringSingleDelegate = std::function<void(const std::string&)>;
  using HandlingFileDelegate = std::function<void(int index, int count)>;

  static constexpr const char* PACKAGE_MANIFEST = "PackageManifest.json";
  static constexpr const char* CLIENT_ASSET_VERSION = "clientAssetVersion";
  static constexpr const char* copyMapName = "bundle_copy_map";
  static constexpr int DOWNLOAD_ERROR_LIMIT_TIMES = 3;
  static constexpr int SPD_INTERVAL_SEC = 1;
  static constexpr std::chrono::milliseconds kExtractTick{500};

  // The consecutive download failures, counted by the manager and the panel.
  static inline int HttpDownloadErrorTimes = 0;
  // The scripts the last patch run brought, without extension.
  static inline std::vector<std::string> ReImportLuaFiles;

  UpdateManager();
  ~UpdateManager() override;

  // Settings for the runs that start from now; and what the manager needs
  // above it (null: the logging default). Both main thread.
  void SetSettings(UpdateManagerSettings settings);
  static void SetServices(std::shared_ptr<UpdateManagerServices> services);
  [[nodiscard]] const UpdateManagerSettings& Settings() const noexcept { return settings_; }
  [[nodiscard]] const UpdateDigests& Digests() const noexcept { return digests_; }
  // The confirm dialog through the services (the update panel's questions).
  static void ShowDialog(ZarnGamePlay::ConfirmDialog dialog);
  // The update cannot go on (the update panel's last word), through the services.
  static void ReportFailure(const std::string& why);

  // The hooks; each may be empty.
  LongDelegate transferSpeedHandle;
  FloatDelegate transferProgressHandle;
  FloatDelegate extractFilesProgressHandle;
  StringSingleDelegate downloadErrorHandle;
  StringSingleDelegate extractErrorHandle;
  HandlingFileDelegate startDownloadFileHandle;
  HandlingFileDelegate downloadingFileHandle;
  HandlingFileDelegate completeDownloadFileHandle;
  HandlingFileDelegate extractingFileHandle;
  VoidDelegate allFileDownloadCompleteHandle;
  VoidDelegate allFileExtractCompleteHandle;
  VoidDelegate writeExtractionCompleteHandle;

  // Set by the caller: isCopyNativeBundles is only logged; isExtractLocalZip
  // makes the extract list full paths of built-in archives; isExtractObb
  // changes the manifest rewrite (PackageManifest::Dump).
  bool isCopyNativeBundles = false;
  bool isExtractLocalZip = false;
  bool isExtractObb = false;

  // The folders, the manifest copied from the application when the workspace
  // has none (waited for), and the manifest loaded.
  [[nodiscard]] zarn::engine::Routine InitRoutine();
  // The same, copying at once.
  void Initialize();
  // Creates the download folder and the workspace platform folder.
  void Setup();
  void SetPatchUrl(std::string url) { patchUrl_ = std::move(url); }
  [[nodiscard]] const std::string& PatchUrl() const noexcept { return patchUrl_; }
  // The start-up reply's "file_digests" (null: none); a damaged one is
  // logged and none is kept.
  void SetFileDigests(const zarn::io::Json& member);
  void SetFileDigests(UpdateDigests digests) { digests_ = std::move(digests); }
  [[nodiscard]] std::string GetLocalAssetBundleDirectory() const;

  [[nodiscard]] const PackageManifest& Manifest() const noexcept { return manifest_; }
  [[nodiscard]] std::vector<std::string> GetAddonListByLocation(AssetBundleManagement::StoreLocation location) const;
  [[nodiscard]] std::vector<std::string> GetAppAddonList() const;
  [[nodiscard]] std::vector<std::string> GetServerAddonList() const;
  // Some package is not downloaded and flagged Immediately (logged).
  bool CheckAddon();

  void StartHttpDownloadFiles(std::vector<std::string> list, UpdateMode mode);
  // The names of the list with a patch version above 0 and above the
  // resource version, each once, ordered by version (so the last is the
  // largest); names that are no bare file names are dropped.
  [[nodiscard]] std::vector<std::string> filterInvalidPatchDownloadItems(const std::vector<std::string>& list) const;
  [[nodiscard]] static int GetDownloadPatchVersion(std::string_view name);
  [[nodiscard]] std::int64_t GetDownloadSize() const;
  void DoExtractFiles(std::vector<std::string> list, UpdateMode mode);
  // The built-in bundle copy: an add-on run of built-in archives (full paths)
  // in which each archive is preceded by the shipped bundles its copy map
  // lists. The map of "<folder>/addon_x.jpg" is the JSON array of bundle paths
  // in the application's bundle folder "bundle_copy_map_addon_x"; the bundles
  // are copied from there into the staging folder, so that they are installed
  // with the archive's own files (which replace them where both have one).
  // extractingFileHandle(index, twice the count) when an archive's copy
  // starts, extractFilesProgressHandle(copied / listed) per bundle. A map that
  // is missing, damaged or names no bundle path, a listed bundle the
  // application lacks, or an archive that cannot be copied fails the run
  // (extractErrorHandle) before its package is marked installed.
  void CopyNativeAssetBundles(std::vector<std::string> archives);
  void DisPoseExtractTimer() { extractTimerOn_ = false; }
  // Download pause and resume: pausing closes the downloader and stops the
  // speed timer; resuming starts the current file again.
  void OnDownloadPause();
  void OnDownloadResume();

  // The resource version: read from "clientAssetVersion" (the build's when
  // missing), recorded, and the record deleted with every downloaded bundle.
  void ConfigClientResVersion();
  // False (logged) when the record could not be written; the version is then unchanged.
  bool SetClientAssetVersion(int version);
  void DeleteClientAssetVersion();
  [[nodiscard]] int ResourceVersion() const;

  [[nodiscard]] std::string GetLog() const { return logBuilder_; }
  void ClearLog() { logBuilder_.clear(); }

  // Copies a file (also one inside the application) on the file thread;
  // done(false) without writing when it cannot be read.
  [[nodiscard]] zarn::engine::Routine CopyFileByFetch(std::string src, std::string dest, std::function<void(bool)> done);
  // done(the file's JSON), or a null value for a missing, empty or damaged file.
  [[nodiscard]] zarn::engine::Routine ReadFileByFetch(std::string path, std::function<void(const zarn::io::Json&)> done);
  // Through the main-thread queue: zero the error count and show the
  // one-button retry dialog ("http_download_error", "ui_button_retry").
  void RestartHttpDownload(std::function<void()> retry);

  // Dotted versions compared part by part: 1 when left is newer, -1 when
  // right is, 0 when equal; 11 or -11 when a part of left or right is no number.
  [[nodiscard]] static int CompareVersionString(std::string_view left, std::string_view right);
  // Some package's third "_"-part is newer than the application version.
  [[nodiscard]] bool CheckNeedReplaceAddonFlag() const;
  // "remainingTime : {0} s", " min" up to an hour, else " h".
  [[nodiscard]] static std::string GetRemainingTimeString(double seconds);

  [[nodiscard]] UpdateMode Mode() const noexcept { return mode_; }
  [[nodiscard]] State CurrentState() const noexcept { return state_; }
  [[nodiscard]] const std::vector<std::string>& CurrentPatchBundles() const noexcept { return currentPatchBundles_; }
  [[nodiscard]] HttpDownloadManagement::HttpDownload* httpDownload() const noexcept { return download_.get(); }

  // Folders of P (set by InitRoutine, Initialize and the runs).
  [[nodiscard]] std::string TempZipDirectory() const;
  [[nodiscard]] std::string ExtractDirectory() const;

protected:
  void OnActivated() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnDeactivated() override;
  void OnPause(bool paused) override;

private:
  struct Run;
  struct FileWork;
  using RunPtr = std::shared_ptr<Run>;

  void OnClientFixed(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  // Ends every run at once: workers stopped, the queue emptied, state None.
  void ClearData();
  void LoadAddonFlagList(const std::string& text);
  void Log(std::string line);

  // Runs on the file thread; what it posts runs on the main thread while run is current.
  void Work(std::string what, std::function<void()> job);
  void Post(const RunPtr& run, std::function<void()> action);
  // Asks the settings' hook before a step; false once the manager stopped.
  bool MayWrite(const RunPtr& run, const std::string& step) const;
  [[nodiscard]] std::chrono::steady_clock::time_point Now() const;

  // Downloads.
  void OnHttpDownloadTask();
  void DoDownloadJob();
  void OnDownloadFinished(const RunPtr& run, const HttpDownloadManagement::HttpCompleteEventArg& arg);
  void OnDownloadFailed(const std::string& why);
  void RefuseDownloadRun(const std::string& why);
  void SpeedTick();

  // Extraction and installation.
  void StartExtraction(std::vector<std::string> list, UpdateMode mode, bool copyNativeBundles);
  void OnExtractTask(int index);
  // File thread: the shipped bundles of an archive's copy map copied into the
  // staging folder; throws what stops the run.
  void CopyBundlesRoutine(const RunPtr& run, const std::string& archive, const std::string& staging);
  void OnArchiveExtracted(const RunPtr& run, const UpdateExtraction::ExtractOutcome& outcome);
  void OnAllExtractTasksComplete();
  void FailRun(const std::string& why);
  void Finish(const RunPtr& run, bool scriptsChanged, std::vector<std::string> reImported, std::optional<int> addonVersion);
  // The add-on's "extra_info" version (read by the install job), taken when
  // it is above the resource version.
  void UpdateInformation(std::optional<int> version);
  // The recorded version held and announced.
  void AdoptResourceVersion(int version);

  // Folders.
  std::string persistent_, workspace_, tempZip_, extract_, streamingManifest_;

  UpdateManagerSettings settings_;
  UpdateDigests digests_;
  std::string patchUrl_;
  PackageManifest manifest_;
  bool manifestUsable_ = true;

  UpdateMode mode_ = UpdateMode::None;
  State state_ = State::None;
  std::vector<std::string> downloadList_;
  int downloadFileIndex_ = 0;
  std::string currentFileName_;
  std::vector<std::string> extractList_;
  int currentExtractIndex_ = 0;
  bool copyNativeBundles_ = false;  // the running extraction copies the shipped bundles first
  std::vector<std::string> currentPatchBundles_;
  std::unordered_set<std::string> patchBundleSet_;
  BundleVersionTable bundles_;  // the workspace table of the running extraction
  int installedPatchVersion_ = 0;

  // Written by the download and extraction threads, read each frame.
  std::atomic<std::int64_t> tempReceivedBytes_{0};
  std::int64_t lastReceivedBytes_ = 0;
  std::atomic<float> progressPercentage_{0};
  std::atomic<float> extractProgress_{0};
  bool speedTimerOn_ = false;
  bool extractTimerOn_ = false;
  std::chrono::steady_clock::time_point nextSpeedTick_{}, nextExtractTick_{};

  std::string logBuilder_;
  RunPtr run_;
  std::shared_ptr<UpdateActionQueue> queue_ = std::make_shared<UpdateActionQueue>();
  std::unique_ptr<HttpDownloadManagement::HttpDownload> download_;
  std::unique_ptr<UpdateExtraction::Extraction> extraction_;
  ZarnAux::RunThread files_;  // last: joined before the members its jobs read go
};

}  // namespace ZarnAux
