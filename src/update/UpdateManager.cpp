/*
 * Downloads add-on and patch archives, checks them against the listed digests, unpacks them into a
 * staging folder and installs the result, writing the version records after the files. Slow file
 * work runs on files_, transfers and unpacking in their own objects; results return through
 * queue_, from which OnFrame takes one action a frame. Each start of a download or an extraction
 * creates a new Run and stops the last one, and callbacks carry the Run they belong to, so late
 * results are dropped. The folders are set in OnActivated, which therefore has to come before any
 * run.
 */
#include "update/UpdateManager.h"

#include "update/Extraction.h"
#include "update/UpdateManagerServices.h"
#include "update/VersionFiles.h"

#include "config/ClientBuildingConfigs.h"
#include "config/DescriptionFormatter.h"
#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Log.h"
#include "platform/io/Files.h"
#include "shell/ABUtility.h"
#include "shell/DoOnMainThread.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "ui/HostBindLua.h"

#include <fmt/core.h>

#include <algorithm>
#include <charconv>
#include <filesystem>

namespace ZarnAux {

ZARN_COMPONENT(UpdateManager);

using AssetBundleManagement::ABUtility;
using AssetBundleManagement::StoreLocation;
using HttpDownloadManagement::DownloadResult;
using HttpDownloadManagement::HttpCompleteEventArg;
using HttpDownloadManagement::HttpDownload;
using HttpDownloadManagement::HttpDownloadEventArg;
using UpdateExtraction::ExtractEventArg;
using UpdateExtraction::Extraction;
using UpdateExtraction::ExtractOutcome;
using UpdateExtraction::ExtractResult;
using zarn::engine::Log;
using zarn::io::Json;
namespace io = zarn::io;
namespace fs = std::filesystem;

// One run of the manager (and of the file work it started): stopped when a
// newer run begins or the data are cleared; crashed when the settings' hook
// stopped it at a step.
struct UpdateManager::Run {
  // Atomic because the main thread sets it while file jobs and transfer callbacks read it through
  // MayWrite.
  std::atomic<bool> stop{false};
  // Raised by MayWrite on whichever thread asked; OnFrame sees it and clears the data on the main
  // thread.
  std::atomic<bool> crashed{false};
  std::atomic<bool> midStepAsked{false};  // the current transfer's first chunk has been offered to beforeWrite
  // Copied from the settings when a run starts, so a later SetSettings does not change the hook of
  // a run under way.
  std::function<bool(const std::string&)> beforeWrite;
};

namespace {

std::shared_ptr<UpdateManagerServices>& Services() {
  static std::shared_ptr<UpdateManagerServices> services = std::make_shared<UpdateManagerServices>();
  return services;
}

const char* ModeName(UpdateManager::UpdateMode mode) {
  switch (mode) {
    case UpdateManager::UpdateMode::Addon: return "Addon";
    case UpdateManager::UpdateMode::Patch: return "Patch";
    default: return "None";
  }
}

std::string FileNameOf(const std::string& path) { return io::Path(path).filename().string(); }

// The folder emptied (created when missing).
io::Status EmptyFolder(const std::string& folder) {
  if (auto removed = io::Files::RemoveTree(folder); !removed) return removed;
  return io::Files::CreateFolders(folder);
}

// equivalent compares the files that the paths lead to, and gives false with an error code when
// they do not exist. The normalized texts then decide, so "/a/./b" equals "/a/b". OnExtractTask
// needs this to avoid copying an archive onto itself.
bool SamePath(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (fs::equivalent(a, b, ec)) return true;
  return io::Path(a).lexically_normal() == io::Path(b).lexically_normal();
}

// A process with 8-byte pointers gets "LuaScripts64", another "LuaScripts32". Staging and target
// use the same name, so only the scripts for this process's width are installed.
std::string ScriptsFolderName() { return std::string("LuaScripts") + (sizeof(void*) == 8 ? "64" : "32"); }

}  // namespace

// A Run exists from the start, so OnFrame and ClearData can follow run_ without a null test;
// ClearData keeps this true by putting a new one in place.
UpdateManager::UpdateManager() : run_(std::make_shared<Run>()) {}

UpdateManager::~UpdateManager() {
  // Stops the run first, so that a file job ends at its next MayWrite, and then waits for it: the
  // jobs hold a bare this and must be over before the members go.
  ClearData();
  files_.Join();
}

void UpdateManager::SetSettings(UpdateManagerSettings settings) { settings_ = std::move(settings); }

// The services are shared by the whole process, not held per manager; passing null puts a fresh
// default object back.
void UpdateManager::SetServices(std::shared_ptr<UpdateManagerServices> services) {
  Services() = services ? std::move(services) : std::make_shared<UpdateManagerServices>();
}

void UpdateManager::Log(std::string line) {
  // The method shares its name with the engine's Log class. Log(...) in a member appends to this
  // text, while Log::Error(...) still means the class, because a name before :: is looked up only
  // among types and namespaces.
  logBuilder_ += line;
  logBuilder_ += '\n';
}

std::chrono::steady_clock::time_point UpdateManager::Now() const {
  return settings_.clock ? settings_.clock() : std::chrono::steady_clock::now();
}

// The gate in front of steps that change files. It is false once the run is stopped, or when the
// hook refuses the named step; a refusal also stops the run, so every later question gets false
// too. Callers just return and leave the files as they stand, as if the process had ended there.
// It may be asked on any of the working threads, and so may the hook.
bool UpdateManager::MayWrite(const RunPtr& run, const std::string& step) const {
  if (run->stop) return false;
  if (run->beforeWrite && !run->beforeWrite(step)) {
    run->crashed = true;
    run->stop = true;
    return false;
  }
  return true;
}

void UpdateManager::Post(const RunPtr& run, std::function<void()> action) {
  // The run is compared when the action is taken from the queue, not when it is posted. A result
  // that was on its way while a newer run began, or the data were cleared, is thus dropped without
  // touching the new state.
  queue_->Post([this, run, action = std::move(action)] {
    if (run == run_ && !run->stop) action();
  });
}

// Runs a job on files_ after the jobs started before it. A job reports failure by throwing: the
// text becomes "what: reason" and goes to FailRun on the main thread, unless the run has been
// replaced by then. A job that returns early after a refused MayWrite reports nothing.
void UpdateManager::Work(std::string what, std::function<void()> job) {
  files_.Start([this, run = run_, what = std::move(what), job = std::move(job)] {
    try {
      job();
    } catch (const std::exception& e) {
      Post(run, [this, why = what + ": " + e.what()] { FailRun(why); });
    }
  });
}

// Folders.

void UpdateManager::OnActivated() {
  persistent_ = zarn::engine::Application::PersistentDataPath();
  workspace_ = ABUtility::GetWorkspacePlatformDirectory();
  // Three folders share the work: _temp holds the archives, tempExtract the unpacked files, and
  // the workspace what is installed. They are kept as members so that jobs can be given copies.
  tempZip_ = ABUtility::GetClientAssetBundleRootDirectory() + "/_temp";
  extract_ = persistent_ + "/tempExtract";
  streamingManifest_ = ABUtility::GetStreamingAssetBundlePlatFormPath() + "/" + PACKAGE_MANIFEST;
  // Bound to this object, so OnDeactivated has to take it off again with the same method and
  // object.
  ZarnNotification::NotificationCenter::GetInstance().AddEventHandler(
      ZarnNotification::Events::FIX_CLIENT, ZarnNotification::EventHandler::Bind<&UpdateManager::OnClientFixed>(this));
}

void UpdateManager::OnDeactivated() {
  ClearData();
  ZarnNotification::NotificationCenter::GetInstance().RemoveEventHandler(
      ZarnNotification::Events::FIX_CLIENT, ZarnNotification::EventHandler::Bind<&UpdateManager::OnClientFixed>(this));
}

void UpdateManager::OnClientFixed(const std::any*, ZarnNotification::ZarnEventArgs*) {
  // Clearing the queue can drop the very action that completes the request a routine waits for, so
  // the routines are stopped as well; they could otherwise wait without end.
  ClearData();
  StopAllRoutines();
}

std::string UpdateManager::GetLocalAssetBundleDirectory() const { return workspace_; }
std::string UpdateManager::TempZipDirectory() const { return tempZip_; }
std::string UpdateManager::ExtractDirectory() const { return extract_; }

void UpdateManager::Setup() {
  for (const auto& folder : {tempZip_, workspace_})
    if (auto made = io::Files::CreateFolders(folder); !made) Log::Error("{}", made.error().message);
}

// Three outcomes: blank text is an empty list that may be written, valid text replaces the list,
// and text that does not parse leaves an empty list marked unusable. InitRoutine tests the mark to
// fall back, and the final install job to decide whether it writes the manifest.
void UpdateManager::LoadAddonFlagList(const std::string& text) {
  manifest_ = {};
  manifestUsable_ = true;
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) return;
  Log("addon list json : " + text);
  auto parsed = PackageManifest::Parse(text);
  if (!parsed) {
    Log::Error("{}", parsed.error().message);
    manifestUsable_ = false;  // kept as it is, never rewritten from an empty list
    return;
  }
  manifest_ = std::move(*parsed);
  Log("addon info list : [ ");
  for (const AddonInfo& info : manifest_.Packages()) Log(info.ToString());
  Log("] ");
}

zarn::engine::Routine UpdateManager::InitRoutine() {
  Setup();
  // The start-up clears the persistent folder after the first frame read the
  // resource version when the client's version changed: the run takes the
  // version the workspace holds now, or it would skip the patches it needs.
  if (const int held = VersionFiles::ReadResourceVersion(io::Path(workspace_) / CLIENT_ASSET_VERSION,
                                                         ClientBuildingConfigs::Resourceversion);
      held != ResourceVersion()) {
    Log::Message("update: the workspace holds resource version {}, not {}", held, ResourceVersion());
    AdoptResourceVersion(held);
  }
  const std::string target = workspace_ + "/" + PACKAGE_MANIFEST;
  // Two passes at most. The first copies the shipped manifest in when the workspace has none and
  // parses it. If that fails the file is renamed away, so the second pass finds none and copies
  // the shipped one again. After a second failure the list stays empty and marked unusable.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!io::Files::IsFile(target) && io::Files::IsFile(streamingManifest_))
      co_await CopyFileByFetch(streamingManifest_, target, nullptr);
    auto text = io::Files::ReadText(target);
    LoadAddonFlagList(text ? *text : std::string());
    if (manifestUsable_ || attempt > 0) break;
    // A damaged workspace manifest is put aside and the application's taken again.
    std::error_code ec;
    fs::rename(target, target + ".corrupt", ec);
    Log::Warning("the workspace's {} is damaged: put aside as {}.corrupt, the application's is taken again", PACKAGE_MANIFEST,
                 PACKAGE_MANIFEST);
  }
}

void UpdateManager::Initialize() {
  // Does on the calling thread what InitRoutine does over several frames, but makes a single
  // attempt: it neither puts a damaged manifest aside nor compares the resource version.
  Setup();
  const std::string target = workspace_ + "/" + PACKAGE_MANIFEST;
  if (!io::Files::IsFile(target) && io::Files::IsFile(streamingManifest_)) {
    if (auto copied = io::Files::Copy(streamingManifest_, target, false); !copied) Log::Error("{}", copied.error().message);
  }
  auto text = io::Files::ReadText(target);
  LoadAddonFlagList(text ? *text : std::string());
}

void UpdateManager::SetFileDigests(const Json& member) {
  auto digests = UpdateDigests::FromReply(member);
  if (!digests) {
    Log::Error("update: {}; no downloaded file can be checked", digests.error().message);
    // The earlier list is dropped, not kept. Every file then counts as unlisted, and
    // settings_.policy decides whether it is refused or taken with a warning.
    digests_ = {};
    return;
  }
  digests_ = std::move(*digests);
}

std::vector<std::string> UpdateManager::GetAddonListByLocation(StoreLocation location) const {
  return manifest_.MissingImmediately(location);
}
std::vector<std::string> UpdateManager::GetAppAddonList() const { return GetAddonListByLocation(StoreLocation::App_Built_In); }
std::vector<std::string> UpdateManager::GetServerAddonList() const { return GetAddonListByLocation(StoreLocation::Server); }

bool UpdateManager::CheckAddon() {
  Log::Message("CheckAddon");
  for (const AddonInfo& info : manifest_.Packages()) Log::Message("{}", info.ToString());
  return manifest_.AnyMissingImmediately();
}

int UpdateManager::GetDownloadPatchVersion(std::string_view name) { return VersionFiles::PatchVersionOf(name); }

// Selects the patches still to fetch, oldest first. With resource version 1004 and names for the
// versions 1006, 1004, 1005 and 1006 again, the result holds 1005 and 1006. Repeats are found by
// name, so two different names of one version both stay, in the order given.
std::vector<std::string> UpdateManager::filterInvalidPatchDownloadItems(const std::vector<std::string>& list) const {
  const int resource = ResourceVersion();
  Log::Message("client res version = {}", resource);
  struct Wanted {
    int version;
    std::string name;
  };
  std::vector<Wanted> wanted;
  for (const auto& name : list) {
    if (!IsBareFileName(name)) {
      Log::Error("update: the patch name \"{}\" is not a bare file name: dropped", name);
      continue;
    }
    const int version = GetDownloadPatchVersion(name);
    // Drops names for which no positive version was found as well as patches the client already
    // contains.
    if (version <= 0 || version <= resource) continue;
    if (std::any_of(wanted.begin(), wanted.end(), [&](const Wanted& w) { return w.name == name; })) continue;
    wanted.push_back({version, name});
  }
  // The start-up reply's order is not trusted to ascend: the last name must be the largest version.
  std::stable_sort(wanted.begin(), wanted.end(), [](const Wanted& a, const Wanted& b) { return a.version < b.version; });
  std::vector<std::string> out;
  for (auto& w : wanted) {
    Log::Message("download patch version = {}", w.version);
    out.push_back(std::move(w.name));
  }
  return out;
}

std::int64_t UpdateManager::GetDownloadSize() const { return download_ ? download_->TotaltLength() : 0; }

// Downloads.

void UpdateManager::RefuseDownloadRun(const std::string& why) {
  Log::Error("update: {}", why);
  Log(why);
  state_ = State::None;
  // Both handlers run in one posted action, the error first. Whoever waits for the completion is
  // released although nothing was downloaded, and neither handler runs inside the call that
  // started the download.
  Post(run_, [this, why] {
    if (downloadErrorHandle) downloadErrorHandle(why);
    if (allFileDownloadCompleteHandle) allFileDownloadCompleteHandle();
  });
}

void UpdateManager::StartHttpDownloadFiles(std::vector<std::string> list, UpdateMode mode) {
  // Stopped before the new Run takes its place, so callbacks and queued actions of the earlier run
  // find their flag set and do nothing.
  if (run_) run_->stop = true;
  run_ = std::make_shared<Run>();
  run_->beforeWrite = settings_.beforeWrite;
  for (const auto& name : list) {
    // A name becomes part of the address and of the path below _temp, so one bad name refuses the
    // whole list before the first transfer.
    if (!IsBareFileName(name)) return RefuseDownloadRun(fmt::format("the archive name \"{}\" is not a bare file name", name));
  }
  // An empty list needs no address: it goes through OnHttpDownloadTask straight to the completion
  // handler.
  if (!list.empty()) {
    if (auto address = CheckUpdateAddress(patchUrl_, settings_.policy); !address) return RefuseDownloadRun(address.error().message);
  }
  if (!download_) {
    HttpDownloadManagement::HttpDownloadSettings settings = settings_.download;
    settings.deliver = [queue = queue_](std::function<void()> action) { queue->Post(std::move(action)); };
    download_ = std::make_unique<HttpDownload>(std::move(settings));
  }
  // The downloader may be left from an earlier run that did not finish. Its handlers carry that
  // run's pointer, so they are replaced with ones that carry the new one.
  download_->DownloadComplete.Clear();
  download_->DownloadProgressChanged.Clear();
  download_->DownloadProgressChanged.Add([this, run = run_](HttpDownload& sender, const HttpDownloadEventArg& e) {
    tempReceivedBytes_ = e.BytesReceived;
    progressPercentage_ = e.ProgressPercentage;
    // exchange lets only the first progress event of a file reach the hook, and OnHttpDownloadTask
    // rearms it for the next file. A refusal closes the transfer partway, as an interruption
    // would.
    if (!run->midStepAsked.exchange(true) && !MayWrite(run, "downloading")) sender.Close();
  });
  download_->DownloadComplete.Add([this, run = run_](HttpDownload&, const HttpCompleteEventArg& e) {
    // Handled a frame later, outside the downloader's own call.
    Post(run, [this, run, e] { OnDownloadFinished(run, e); });
  });
  Log::Message("start download files in mode : {} | {}", ModeName(mode), list.size());
  downloadFileIndex_ = 0;
  tempReceivedBytes_ = 0;
  lastReceivedBytes_ = 0;
  progressPercentage_ = 0;
  HttpDownloadErrorTimes = 0;
  downloadList_ = std::move(list);
  mode_ = mode;
  state_ = State::Download;
  speedTimerOn_ = true;
  // Due at once, so the first speed report comes with the next frame and not an interval later.
  nextSpeedTick_ = Now();
  OnHttpDownloadTask();
  // The first report is made directly; the one posted by OnHttpDownloadTask follows on a later
  // frame. When nothing had to be fetched the index equals the count, such as 0 of 0 for an empty
  // list.
  if (downloadingFileHandle) downloadingFileHandle(downloadFileIndex_, static_cast<int>(downloadList_.size()));
}

// Starts the file at downloadFileIndex_. It is entered for the first file, for the next one, for a
// retry and after a pause; the index alone says which file is meant. With none left it passes to
// DoDownloadJob, which calls back only while the index is below the count, so the two cannot call
// each other without end.
void UpdateManager::OnHttpDownloadTask() {
  const int count = static_cast<int>(downloadList_.size());
  if (mode_ == UpdateMode::Patch) {
    const int resource = ResourceVersion();
    while (downloadFileIndex_ < count) {
      const int version = GetDownloadPatchVersion(downloadList_[downloadFileIndex_]);
      // Skips installed patches only from the current position on: with resource version 1005 and
      // patches 1004, 1005 and 1006 the index moves from 0 to 2. A name without a version of at
      // least 1 ends the skipping and is downloaded.
      if (version < 1 || version > resource) break;
      Log::Message("update: {} is installed already (resource version {}): skipped", downloadList_[downloadFileIndex_], resource);
      ++downloadFileIndex_;
    }
    if (downloadFileIndex_ >= count) return DoDownloadJob();
  }
  if (downloadFileIndex_ >= count) return DoDownloadJob();
  currentFileName_ = downloadList_[downloadFileIndex_];
  const std::string url =
      VersionFiles::ArchiveAddress(patchUrl_, mode_ == UpdateMode::Patch ? "patch" : "addon", currentFileName_);
  Log::Message("\t >>> on mode {0} download uri : {1}", ModeName(mode_), url);
  if (!MayWrite(run_, "download " + currentFileName_)) return;
  // Reset before Start, since the first progress event of the new transfer may arrive from then
  // on.
  run_->midStepAsked = false;
  download_->Start(url, tempZip_ + "/" + currentFileName_);
  Post(run_, [this, index = downloadFileIndex_, count] {
    Log::Message(" > call handling file delegate !! ");
    if (downloadingFileHandle) downloadingFileHandle(index, count);
  });
}

void UpdateManager::DoDownloadJob() {
  // The index decides between going on and ending. A checked file has moved it forward, a failed
  // one has not, so the same call serves the next file and the retry.
  if (downloadFileIndex_ < static_cast<int>(downloadList_.size())) {
    download_->Close();
    OnHttpDownloadTask();
    return;
  }
  // Callers come from outside the downloader's own events. That is why its completion is posted
  // and not handled directly: the object could not be destroyed while it was still raising an
  // event.
  download_.reset();
  speedTimerOn_ = false;
  Post(run_, [this] {
    if (allFileDownloadCompleteHandle) allFileDownloadCompleteHandle();
  });
}

void UpdateManager::OnDownloadFinished(const RunPtr& run, const HttpCompleteEventArg& arg) {
  if (arg.Result == DownloadResult::Cancelled) return;  // paused, cleared or replaced: not a failure
  if (arg.Result == DownloadResult::Failed) return OnDownloadFailed(arg.Error);
  const DigestKind kind = mode_ == UpdateMode::Patch ? DigestKind::Patch : DigestKind::Addon;
  // Hashing reads the whole archive, so it is done off the main thread. Name, path, digests and
  // policy are copied into the job, because the members may change while it runs.
  Work("checking " + currentFileName_,
       [this, run, kind, name = currentFileName_, path = tempZip_ + "/" + currentFileName_, digests = digests_,
        policy = settings_.policy] {
         auto checked = digests.Check(kind, name, path, policy);
         if (!checked) {
           std::error_code ec;
           fs::remove(path, ec);  // refused: never extracted
           return Post(run, [this, why = checked.error().message] { OnDownloadFailed(why); });
         }
         Post(run, [this] {
           // Moves on only after the check has passed; a refused file leaves the index alone and
           // is fetched again through OnDownloadFailed.
           ++downloadFileIndex_;
           DoDownloadJob();
         });
       });
}

void UpdateManager::OnDownloadFailed(const std::string& why) {
  Log::Error("update: the download of \"{}\" failed: {}", currentFileName_, why);
  // Counts failures over the whole run, since a file that succeeds does not reset the number. With
  // a limit of 3, say, the first three failures are retried at once and the fourth asks the
  // player.
  if (HttpDownloadErrorTimes >= DOWNLOAD_ERROR_LIMIT_TIMES) {
    // The dialog can be answered long after the failure and does not go through Post, so the
    // callback makes the same test of the run itself.
    RestartHttpDownload([this, run = run_] {
      if (run == run_ && !run->stop) DoDownloadJob();
    });
    return;
  }
  ++HttpDownloadErrorTimes;
  DoDownloadJob();
}

void UpdateManager::ShowDialog(ZarnGamePlay::ConfirmDialog dialog) { Services()->ShowConfirCancelPanel(std::move(dialog)); }

void UpdateManager::ReportFailure(const std::string& why) { Services()->UpdateFailed(why); }

void UpdateManager::RestartHttpDownload(std::function<void()> retry) {
  // The task runs later on the main thread, perhaps after the component is gone; the Handle then
  // tests false and the dialog is not shown.
  ZarnDaemon::DoOnMainThread::EnqueueToMainThread([self = zarn::engine::Handle<UpdateManager>(this), retry = std::move(retry)] {
    if (!self) return;
    // Set back before the answer, so a confirmed retry has the full number of automatic attempts
    // again.
    HttpDownloadErrorTimes = 0;
    auto& texts = DescriptionFormatter::Instance();
    ZarnGamePlay::ConfirmDialog dialog;
    dialog.key = "http_download_error";
    dialog.message = texts.DescFormat(dialog.key);
    dialog.confirm = retry;
    dialog.confirmLabel = texts.DescFormat("ui_button_retry");
    dialog.oneButton = true;
    Services()->ShowConfirCancelPanel(std::move(dialog));
  });
}

void UpdateManager::SpeedTick() {
  const std::int64_t received = tempReceivedBytes_;
  // The bytes since the last tick, not divided by the interval: a count that goes from 5000 to
  // 12000 is reported as 7000.
  const std::int64_t speed = received - lastReceivedBytes_;
  lastReceivedBytes_ = received;
  if (transferSpeedHandle) transferSpeedHandle(speed);
  if (transferProgressHandle) transferProgressHandle(progressPercentage_);
}

void UpdateManager::OnDownloadPause() {
  Log::Message(" >>>> OnDownloadPause");
  // The run, the index and the downloader are kept, so OnDownloadResume can start the same file
  // again. The run is not stopped either; OnDownloadFinished ignores a Cancelled result.
  if (download_) download_->Close();
  speedTimerOn_ = false;
}

void UpdateManager::OnDownloadResume() {
  Log::Message(" >>>> OnDownloadResume");
  // There is nothing to resume once the last file is done and the downloader released, or when the
  // current state is not a download.
  if (!download_ || state_ != State::Download) return;
  OnHttpDownloadTask();
  if (!speedTimerOn_) {
    speedTimerOn_ = true;
    nextSpeedTick_ = Now();
  }
}

// Extraction and installation.

void UpdateManager::DoExtractFiles(std::vector<std::string> list, UpdateMode mode) { StartExtraction(std::move(list), mode, false); }

void UpdateManager::CopyNativeAssetBundles(std::vector<std::string> archives) {
  // Makes OnExtractTask take each entry as a path of its own instead of a name below _temp, and
  // leave out the digest check meant for downloads.
  isExtractLocalZip = true;
  StartExtraction(std::move(archives), UpdateMode::Addon, true);
}

// Sets up a run that handles the archives strictly one after another. A first job empties the
// staging folder and loads the workspace's table; then OnExtractTask prepares an archive,
// extraction_ unpacks it, and OnArchiveExtracted merges it and starts the next.
// OnAllExtractTasksComplete ends the chain with the final install and the records.
void UpdateManager::StartExtraction(std::vector<std::string> list, UpdateMode mode, bool copyNativeBundles) {
  if (run_) run_->stop = true;
  run_ = std::make_shared<Run>();
  run_->beforeWrite = settings_.beforeWrite;
  Log::Message("start extract files on mode : {}", ModeName(mode));
  copyNativeBundles_ = copyNativeBundles;
  currentPatchBundles_.clear();
  patchBundleSet_.clear();
  installedPatchVersion_ = 0;
  extractList_ = std::move(list);
  mode_ = mode;
  state_ = State::Extract;
  extraction_ = std::make_unique<Extraction>([queue = queue_](std::function<void()> action) { queue->Post(std::move(action)); });
  extraction_->ExtractComplete.Add([this, run = run_](Extraction&, const ExtractOutcome& outcome) {
    Post(run, [this, run, outcome] { OnArchiveExtracted(run, outcome); });
  });
  extraction_->ExtractProgressChanged.Add([this, run = run_](Extraction& sender, const ExtractEventArg& e) {
    extractProgress_ = e.ProgressPercentage;
    // The same single question per archive as in the download, rearmed in OnExtractTask; here a
    // refusal cancels the unpacking.
    if (!run->midStepAsked.exchange(true) && !MayWrite(run, "extracting")) sender.CancelExtract();
  });
  currentExtractIndex_ = 0;
  extractProgress_ = 0;
  extractTimerOn_ = true;
  nextExtractTick_ = Now();
  // What an interrupted run left in the staging folder is never installed.
  Work("preparing the extraction", [this, run = run_, folder = extract_, table = workspace_ + "/" + std::string(VersionFiles::kBundleVersions)] {
    if (!MayWrite(run, "empty tempExtract")) return;
    if (auto emptied = EmptyFolder(folder); !emptied) throw std::runtime_error(emptied.error().message);
    auto loaded = BundleVersionTable::Load(table);
    if (!loaded) {
      Log::Error("update: {}; the workspace's bundle versions start over", loaded.error().message);
      // A table that cannot be loaded does not fail the run; the merges then begin from an empty
      // one.
      loaded = BundleVersionTable{};
    }
    Post(run, [this, loaded = std::move(*loaded)]() mutable {
      // Set on the main thread before the first archive starts, since each archive is merged into
      // this table. With an empty list the final step still runs and writes the records.
      bundles_ = std::move(loaded);
      if (extractList_.empty()) OnAllExtractTasksComplete();
      else OnExtractTask(0);
    });
  });
}

// Prepares one archive on files_ and then starts the unpacking from the main thread. The unpacking
// reads a file in _temp in either case: a local "/data/a.zip" is first copied to "a.zip" there,
// while a download already lies in that place.
void UpdateManager::OnExtractTask(int index) {
  const std::string& entry = extractList_[static_cast<std::size_t>(index)];
  const std::string source = isExtractLocalZip ? entry : tempZip_ + "/" + entry;
  const std::string name = FileNameOf(source);
  const std::string copy = tempZip_ + "/" + name;
  const int count = static_cast<int>(extractList_.size());
  const bool addon = mode_ == UpdateMode::Addon;
  Work("preparing " + name, [this, run = run_, index, count, source, name, copy, addon, staging = extract_,
                             downloaded = !isExtractLocalZip, kind = addon ? DigestKind::Addon : DigestKind::Patch,
                             digests = digests_, policy = settings_.policy, copyBundles = copyNativeBundles_] {
    // Each add-on is staged alone, so that its merge reads its own table.
    if (addon && index > 0) {
      // Archive 0 finds the folder emptied by StartExtraction. Patches skip this step: their files
      // gather in one staging folder and are installed together at the end.
      if (!MayWrite(run, "empty tempExtract")) return;
      if (auto emptied = EmptyFolder(staging); !emptied) throw std::runtime_error(emptied.error().message);
    }
    if (auto made = io::Files::CreateFolders(staging); !made) throw std::runtime_error(made.error().message);
    if (copyBundles) {
      Post(run, [this, index, count] {
        // Copying the shipped bundles counts as a stage of its own. For the second of 3 archives
        // the handler gets 1 of 6 here, and 1 of 3 when its unpacking starts.
        if (extractingFileHandle) extractingFileHandle(index, 2 * count);
      });
      CopyBundlesRoutine(run, name, staging);
    }
    if (!SamePath(source, copy)) {
      if (!MayWrite(run, "copy " + name)) return;
      if (auto copied = io::Files::Copy(source, copy, true); !copied) {
        if (copyBundles) throw std::runtime_error(fmt::format(">>>> OnExtractTask error : '{0}'", copied.error().message));
        throw std::runtime_error(copied.error().message);
      }
    }
    if (downloaded) {
      // Checked on the very file that is unpacked next, and again even after a download run,
      // because DoExtractFiles can be given names that no such run has looked at.
      if (auto checked = digests.Check(kind, name, copy, policy); !checked) throw std::runtime_error(checked.error().message);
    }
    Post(run, [this, run, index, count, name, copy, staging] {
      if (extractingFileHandle) extractingFileHandle(index, count);
      Log::Message(">>>> extraction.Start : sourceZipPath '{0}' , extractPath '{1}'", copy, staging);
      if (!MayWrite(run, "extract " + name)) return;
      run->midStepAsked = false;
      extraction_->Start(copy, staging);
    });
  });
}

// Copies the shipped bundles that belong to one archive into staging. The list is a JSON array in
// a file named after the archive without its extension: for "addon_1.zip" the name ends in
// "_addon_1". It runs inside a Work job, so what it throws ends the run.
void UpdateManager::CopyBundlesRoutine(const RunPtr& run, const std::string& archive, const std::string& staging) {
  const std::string shipped = ABUtility::GetStreamingAssetBundlePlatFormPath() + "/AssetBundles";
  const std::string map = shipped + "/" + copyMapName + "_" + io::Path(archive).stem().string();
  auto text = io::Files::ReadText(map);
  if (!text) throw std::runtime_error(fmt::format("the copy map \"{}\" cannot be read: {}", map, text.error().message));
  std::string error;
  const auto parsed = io::ParseJson(*text, &error);
  if (!parsed) throw std::runtime_error(fmt::format("the copy map \"{}\" is not JSON: {}", map, error));
  if (!parsed->is_array()) throw std::runtime_error(fmt::format("the copy map \"{}\" is not an array of bundle paths", map));
  std::vector<std::string> bundles;
  for (const auto& entry : *parsed) {
    // Each entry stays inside the bundle folders, on both sides.
    const io::Path path = entry.is_string() ? io::Path(entry.get<std::string>()) : io::Path();
    // "ui/a.ab" passes; "/a.ab", "../a.ab" and an entry that is no string are refused.
    const bool inside = !path.empty() && path.is_relative() &&
                        std::none_of(path.begin(), path.end(), [](const io::Path& part) { return part == ".." || part == "."; });
    if (!inside) throw std::runtime_error(fmt::format("the copy map \"{}\" holds {}, which is no bundle path", map, entry.dump()));
    bundles.push_back(path.generic_string());
  }
  const std::string target = staging + "/AssetBundles/" + ABUtility::GetPlatformName() + "/AssetBundles";
  // Copying begins only after every entry has been accepted, so a bad map copies nothing.
  for (std::size_t i = 0; i < bundles.size(); ++i) {
    const io::Path from = io::Path(shipped) / bundles[i];
    if (!io::Files::IsFile(from))
      throw std::runtime_error(fmt::format("the bundle \"{}\" that \"{}\" lists is not in the application", bundles[i], map));
    // This leaves only the copying; the caller goes on. The run is stopped by then, so the
    // caller's own MayWrite or Post ends the work.
    if (!MayWrite(run, "copy bundle " + bundles[i])) return;
    const io::Path to = io::Path(target) / bundles[i];
    auto status = io::Files::CreateFolders(to.parent_path());
    if (status) status = io::Files::Copy(from, to, true);
    if (!status) throw std::runtime_error(fmt::format("the bundle \"{}\" could not be copied: {}", bundles[i], status.error().message));
    // Counts finished bundles: the first of 4 gives 0.25. The value skips the action queue's order
    // and is reported by the next OnFrame.
    queue_->PostProgress(static_cast<float>(i + 1) / static_cast<float>(bundles.size()));
  }
}

// Takes over one unpacked archive. An add-on's files move to the persistent folder at once, while
// a patch's files stay in staging for the final step. Both then merge their bundle table on the
// main thread before the next archive starts.
void UpdateManager::OnArchiveExtracted(const RunPtr& run, const ExtractOutcome& outcome) {
  if (outcome.Result == ExtractResult::Cancelled) return;
  const std::string& entry = extractList_[static_cast<std::size_t>(currentExtractIndex_)];
  if (outcome.Result == ExtractResult::Failed) return FailRun(fmt::format("\"{}\" could not be extracted: {}", entry, outcome.Message));
  const std::string platform = ABUtility::GetPlatformName();
  const std::string tablePath = extract_ + "/AssetBundles/" + platform + "/" + std::string(VersionFiles::kBundleVersions);
  Work("installing " + entry, [this, run, tablePath, addon = mode_ == UpdateMode::Addon, staging = extract_,
                               persistent = persistent_, platform] {
    // Loaded before any file moves, so an archive whose table is refused changes nothing outside
    // staging.
    auto table = BundleVersionTable::Load(tablePath);
    if (!table) throw std::runtime_error(table.error().message);
    if (addon) {
      // The archive's paths are relative to P; the version records are the manager's to write.
      const std::string records = "AssetBundles/" + platform + "/";
      std::error_code ec;
      for (auto it = fs::recursive_directory_iterator(staging, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        const std::string relative = it->path().lexically_relative(staging).generic_string();
        // These three stay behind: the final job writes them from the merged state, and an
        // archive's copy would overwrite what is recorded of other packages. The extra_info file
        // is let through, because that job reads it from the workspace.
        if (relative == records + std::string(VersionFiles::kBundleVersions) || relative == records + PACKAGE_MANIFEST ||
            relative == records + CLIENT_ASSET_VERSION)
          continue;
        if (!MayWrite(run, "install " + relative)) return;
        const io::Path target = io::Path(persistent) / relative;
        if (auto made = io::Files::CreateFolders(target.parent_path()); !made) throw std::runtime_error(made.error().message);
        if (auto moved = io::Files::Move(it->path(), target); !moved) throw std::runtime_error(moved.error().message);
      }
      // The loop also ends when listing fails, so the code has to be looked at afterwards; a
      // partly listed folder would otherwise pass for a complete install.
      if (ec) throw std::runtime_error(fmt::format("cannot list \"{}\": {}", staging, ec.message()));
    }
    Post(run, [this, table = std::move(*table)] {
      bundles_.MergeNewer(table, [this](const std::string& name) {
        // The set keeps a bundle that several archives bring from being listed twice, and the
        // vector keeps the order in which names first came.
        if (patchBundleSet_.insert(name).second) currentPatchBundles_.push_back(name);
      });
      const std::string name = FileNameOf(extractList_[static_cast<std::size_t>(currentExtractIndex_)]);
      if (mode_ == UpdateMode::Addon) {
        // Changes only the list in memory; the file follows in the final job, after the add-on's
        // files are in place.
        if (AddonInfo* info = manifest_.Find(name)) info->isDownloaded = true;
      } else {
        // The largest version wins, whatever the order: 1006 followed by 1005 leaves 1006.
        installedPatchVersion_ = std::max(installedPatchVersion_, GetDownloadPatchVersion(name));
      }
      if (++currentExtractIndex_ < static_cast<int>(extractList_.size())) OnExtractTask(currentExtractIndex_);
      else OnAllExtractTasksComplete();
    });
  });
}

// Ends the chain of archives. What the last job needs is collected into one Job object on the main
// thread, so that the job works on its own copies while the members may change. The job then
// installs the patch files, writes the records in a fixed order and posts Finish.
void UpdateManager::OnAllExtractTasksComplete() {
  for (const AddonInfo& info : manifest_.Packages()) Log::Message("{}", info.ToString());
  Log::Message(" >>> OnAllExtractTasksComplete: ");
  extractTimerOn_ = false;
  const bool patch = mode_ == UpdateMode::Patch;
  // For a patch this is raised when unpacking is done but nothing is installed yet;
  // writeExtractionCompleteHandle follows from Finish after the records.
  if (patch && allFileExtractCompleteHandle) allFileExtractCompleteHandle();
  struct Job {
    RunPtr run;
    bool patch;
    std::string tempZip, staging, persistent, workspace, platform;
    std::vector<std::string> bundles;
    BundleVersionTable table;
    std::string manifest;
    bool writeManifest;
    int resource;  // the resource version before the run
  };
  auto job = std::make_shared<Job>(Job{run_, patch, tempZip_, extract_, persistent_, workspace_, ABUtility::GetPlatformName(),
                                       currentPatchBundles_, std::move(bundles_), manifest_.Dump(isExtractObb), manifestUsable_,
                                       ResourceVersion()});
  // The table was moved into the job, so the member is given a defined empty value.
  bundles_ = {};
  Work("installing the extracted files", [this, job] {
    const RunPtr& run = job->run;
    if (!MayWrite(run, "empty _temp")) return;
    // The archives have served their purpose: their contents are in staging or already installed.
    if (auto emptied = EmptyFolder(job->tempZip); !emptied) throw std::runtime_error(emptied.error().message);
    bool scriptsChanged = false;
    std::vector<std::string> reImported;
    std::string log;
    if (job->patch) {
      const std::string platformPart = job->staging + "/AssetBundles/" + job->platform;
      const std::string bundleSource = platformPart + "/AssetBundles";
      const std::string bundleTarget = job->workspace + "/AssetBundles";
      const std::string scripts = job->staging + "/Lua/" + ScriptsFolderName();
      std::vector<io::Path> scriptFiles;
      if (io::Files::IsFolder(scripts)) {
        // Listed before anything moves, because the progress total below needs the number of
        // scripts.
        auto listed = io::Files::ListFiles(scripts);
        if (!listed) throw std::runtime_error(listed.error().message);
        scriptFiles = std::move(*listed);
      }
      if (auto made = io::Files::CreateFolders(bundleTarget); !made) throw std::runtime_error(made.error().message);
      auto names = job->bundles;
      // Goes last, and only when at least one other bundle changed.
      if (!names.empty()) names.push_back(ABUtility::GetManifestBundleName());
      // The extra 1 counts the bundle appended above and keeps the divisor from being 0: 3 bundles
      // and 6 scripts make 10 steps of 0.1 each.
      const double total = static_cast<double>(job->bundles.size() + scriptFiles.size() + 1);
      int current = 0;
      const auto tick = [&] { queue_->PostProgress(static_cast<float>(std::min(1.0, ++current / total))); };
      // A move renames over the old file in one step, so a failure keeps it; the
      // first failure ends the run before anything is recorded.
      std::vector<std::string> moved;
      for (const auto& name : names) {
        tick();
        const io::Path source = io::Path(bundleSource) / name;
        // A name from the merged tables without a file in staging is passed over and does not
        // count as a failure.
        if (!io::Files::IsFile(source)) continue;
        if (!MayWrite(run, "move bundle " + name)) return;
        const io::Path target = io::Path(bundleTarget) / name;
        auto status = io::Files::CreateFolders(target.parent_path());
        if (status) status = io::Files::Move(source, target);
        if (!status) {
          Log::Error("{}, bundleName = {}", status.error().message, name);
          throw std::runtime_error(fmt::format("the bundle \"{}\" could not be moved into the workspace: {}", name,
                                               status.error().message));
        }
        moved.push_back(name);
      }
      queue_->PostProgress(1);
      log += "update bundle = [\n\toverwrites = [";
      for (const auto& name : moved) log += "\t" + name;
      // The failure part of the text is fixed at nothing, since a move that fails throws before
      // this line.
      log += fmt::format("\t] ({} files overwrite)\n\tfailures = [\t] (0files ignore)\n] ({}bundles)\n", moved.size(),
                         names.size());

      // The map files are copied (the asset loader takes them in at its next start).
      const std::string maps = platformPart + "/maps";
      if (io::Files::IsFolder(maps)) {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(maps, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
          if (!it->is_regular_file()) continue;
          const std::string relative = it->path().lexically_relative(maps).generic_string();
          if (!MayWrite(run, "copy map " + relative)) return;
          const io::Path target = io::Path(job->workspace) / "maps" / relative;
          auto status = io::Files::CreateFolders(target.parent_path());
          if (status) status = io::Files::Copy(it->path(), target, true);
          if (!status) throw std::runtime_error(status.error().message);
        }
        if (ec) throw std::runtime_error(fmt::format("cannot list \"{}\": {}", maps, ec.message()));
      }

      log += "update lua : [\n";
      const std::string lua = job->staging + "/Lua";
      const std::string luaTarget = job->persistent + "/Lua";
      if (io::Files::IsFolder(lua)) {
        const std::string library = lua + "/Lua";
        std::error_code ec;
        if (io::Files::IsFolder(library)) {
          for (auto it = fs::recursive_directory_iterator(library, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file()) continue;
            const std::string relative = it->path().lexically_relative(library).generic_string();
            if (!MayWrite(run, "move lua " + relative)) return;
            const io::Path target = io::Path(luaTarget) / "Lua" / relative;
            auto status = io::Files::CreateFolders(target.parent_path());
            if (status) status = io::Files::Move(it->path(), target);
            if (!status) throw std::runtime_error(status.error().message);
          }
          if (ec) throw std::runtime_error(fmt::format("cannot list \"{}\": {}", library, ec.message()));
        }
        // Finish uses this to ask for a reload of the scripts; it looks at the listed files, not
        // at how many were moved.
        scriptsChanged = !scriptFiles.empty();
        log += "\toverwrites = [\n";
        std::size_t scriptsMoved = 0;
        for (const auto& file : scriptFiles) {
          tick();
          // The name without its extension, so "main.lua" gives "main"; Finish publishes the list
          // as ReImportLuaFiles.
          reImported.push_back(file.stem().string());
          if (file.extension() != ".lua") continue;
          const std::string fileName = file.filename().string();
          if (!MayWrite(run, "move script " + fileName)) return;
          const io::Path target = io::Path(luaTarget) / ScriptsFolderName() / fileName;
          auto status = io::Files::CreateFolders(target.parent_path());
          if (status) status = io::Files::Move(file, target);
          if (!status) {
            Log::Error("{}, LuaName = {}", status.error().message, fileName);
            throw std::runtime_error(fmt::format("the script \"{}\" could not be moved into place: {}", fileName,
                                                 status.error().message));
          }
          log += "\t" + fileName + "\n";
          ++scriptsMoved;
        }
        log += fmt::format("\t] ({} files overwrite)\n\tfailures = [\n\t] (0files failure)\n", scriptsMoved);
      }
      log += "]\n";
    }

    // The records, once every file they stand for is in place.
    if (!MayWrite(run, "write bundle_version")) return;
    if (auto written = VersionFiles::Record(io::Path(job->workspace) / VersionFiles::kBundleVersions, job->table.Dump()); !written)
      throw std::runtime_error(written.error().message);
    // An add-on's resource version ("extra_info", now in the workspace) is
    // recorded before the manifest marks the add-on installed: a crash between
    // the two installs the add-on again rather than leaving it installed at
    // the older version, which would select patches it already contains.
    std::optional<int> addonVersion;
    if (!job->patch) {
      addonVersion = VersionFiles::ReadExtraInfoVersion(io::Path(job->workspace) / VersionFiles::kExtraInfo);
      // Only a larger version is written: with 1004 recorded, 1006 replaces it and 1003 does not.
      if (addonVersion && *addonVersion > job->resource) {
        if (!MayWrite(run, "write clientAssetVersion")) return;
        if (auto written = VersionFiles::WriteResourceVersion(io::Path(job->workspace) / CLIENT_ASSET_VERSION, *addonVersion); !written)
          throw std::runtime_error(written.error().message);
      }
    }
    // False when the manifest on disk could not be parsed; writing the empty list would lose what
    // that file still holds.
    if (job->writeManifest) {
      if (!MayWrite(run, "write PackageManifest.json")) return;
      if (auto written = VersionFiles::Record(io::Path(job->workspace) / PACKAGE_MANIFEST, job->manifest); !written)
        throw std::runtime_error(written.error().message);
    }
    if (job->patch) {
      // Emptied after the records are written. An add-on's staging is left until the next
      // extraction empties it.
      if (!MayWrite(run, "empty tempExtract")) return;
      if (auto emptied = EmptyFolder(job->staging); !emptied) throw std::runtime_error(emptied.error().message);
    }
    Post(run, [this, run, scriptsChanged, reImported = std::move(reImported), log = std::move(log), addonVersion]() mutable {
      logBuilder_ += log;
      Finish(run, scriptsChanged, std::move(reImported), addonVersion);
    });
  });
}

// Closes a successful run on the main thread: it publishes the script changes, takes over the
// resource version, and calls the handlers last, with the state already reset.
void UpdateManager::Finish(const RunPtr& run, bool scriptsChanged, std::vector<std::string> reImported,
                           std::optional<int> addonVersion) {
  if (mode_ == UpdateMode::Patch) {
    auto& host = ZarnGameUI::HostBindLua::GetInstance();
    // Only an existing script state can be out of date; without one the next start reads the new
    // files anyway.
    if (scriptsChanged && host.LuaEntranceState()) host.NeedDisposeLuaState = true;
    ReImportLuaFiles = std::move(reImported);
    // A patch's version is recorded last of all. An interruption before this point leaves the old
    // number, so the same patches are selected and installed again.
    if (installedPatchVersion_ > ResourceVersion() && !SetClientAssetVersion(installedPatchVersion_)) {
      // A false result has two causes. If the hook refused the step the run is already stopped and
      // OnFrame clears up; only a write that really failed is reported.
      if (!run->stop) FailRun("the resource version could not be recorded");
      return;
    }
  }
  // Observers of the version change and the progress handler run inside these calls and may clear
  // the data or begin another run, so the flag is tested again after them.
  if (run->stop) return;
  if (extractFilesProgressHandle) extractFilesProgressHandle(1);
  if (mode_ == UpdateMode::Addon) UpdateInformation(addonVersion);
  if (run->stop) return;
  // Before the hook: its handler may start the next run at once.
  if (mode_ == UpdateMode::Patch) mode_ = UpdateMode::None;
  state_ = State::None;
  if (writeExtractionCompleteHandle) writeExtractionCompleteHandle();
}

// Resets the timers, state and mode before calling the handler, which may start the next run from
// inside the call. The mode's name is logged first, while it is still known. Files already moved
// into place are not taken back.
void UpdateManager::FailRun(const std::string& why) {
  Log::Error("update: the {} run failed: {}", ModeName(mode_), why);
  Log("update failed : " + why);
  extractTimerOn_ = false;
  speedTimerOn_ = false;
  state_ = State::None;
  mode_ = UpdateMode::None;
  if (extractErrorHandle) extractErrorHandle(why);
}

void UpdateManager::UpdateInformation(std::optional<int> version) {
  // The version is empty when the install job got none from the add-on's extra_info; the number in
  // memory then stays as it is.
  if (!version || mode_ != UpdateMode::Addon) return;
  // The version recorded is the largest installed: an add-on never lowers it.
  // The install job has written the record already.
  if (*version > ResourceVersion()) {
    Log(fmt::format("resource version : {}", *version));
    AdoptResourceVersion(*version);
  }
  Log(fmt::format("current resources version : {}", *version));
}

// The resource version.

int UpdateManager::ResourceVersion() const { return Services()->ResourceVersion(); }

void UpdateManager::ConfigClientResVersion() {
  Services()->SetResourceVersion(
      VersionFiles::ReadResourceVersion(io::Path(workspace_) / CLIENT_ASSET_VERSION, ClientBuildingConfigs::Resourceversion));
}

bool UpdateManager::SetClientAssetVersion(int version) {
  const io::Path path = io::Path(workspace_) / CLIENT_ASSET_VERSION;
  Log::Message("asset version path = {}", path.string());
  Log(fmt::format("resource version : {}", version));
  // The hook is asked for the current run, so a stopped run makes this return false without an
  // error in the log.
  if (!MayWrite(run_, "write clientAssetVersion")) return false;
  auto written = io::Files::CreateFolders(workspace_);
  if (written) written = VersionFiles::WriteResourceVersion(path, version);
  if (!written) {
    Log::Error("update: the resource version {} could not be recorded: {}", version, written.error().message);
    return false;
  }
  // Memory follows only after the file is written, so a failed write leaves the running client at
  // the old version.
  AdoptResourceVersion(version);
  return true;
}

void UpdateManager::AdoptResourceVersion(int version) {
  // Set before the notification, so an observer that asks for the version gets the new one.
  Services()->SetResourceVersion(version);
  ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::RESOURCE_VERSION_CHANGED);
}

void UpdateManager::DeleteClientAssetVersion() {
  const std::string root = ABUtility::GetClientAssetBundleRootDirectory();
  if (!io::Files::IsFolder(root)) return;
  std::error_code ec;
  // Removes everything inside the root, not just a version file; _temp lies there too. The root
  // itself stays, and an entry that cannot be removed is logged while the rest go on.
  for (const auto& entry : fs::directory_iterator(root, ec)) {
    if (auto removed = io::Files::RemoveTree(entry.path()); !removed) Log::Error("{}", removed.error().message);
  }
}

// Frames.

void UpdateManager::OnFirstFrame() {
  // Read first, so those who are notified find the recorded version.
  ConfigClientResVersion();
  ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::RESOURCE_VERSION_CHANGED);
}

void UpdateManager::OnFrame() {
  // The hook may have refused a step on a background thread, so the clearing waits for the main
  // thread. ClearData puts a new Run in place, and the branch is therefore taken once.
  if (run_->crashed) {
    ClearData();
    return;
  }
  const auto now = Now();
  if (speedTimerOn_ && now >= nextSpeedTick_) {
    // Counted from now and not from the missed time, so a long frame is followed by one tick and
    // not by a burst.
    nextSpeedTick_ = now + std::chrono::seconds(SPD_INTERVAL_SEC);
    SpeedTick();
  }
  if (extractTimerOn_ && now >= nextExtractTick_) {
    nextExtractTick_ = now + kExtractTick;
    if (extractFilesProgressHandle) extractFilesProgressHandle(extractProgress_);
  }
  // One action a frame also sets the pace: a chain of ten posted steps takes at least ten frames.
  queue_->RunOne([this](float progress) {
    if (extractFilesProgressHandle) extractFilesProgressHandle(progress);
  });
}

void UpdateManager::OnPause(bool paused) {
  Log::Message("UpdateManager : OnApplicationPause");
  // Only unpacking is paused with the application; a download has its own calls, OnDownloadPause
  // and OnDownloadResume.
  if (state_ != State::Extract || !extraction_) return;
  if (paused) {
    Log::Message(" >>>> OnExtractPause");
    extraction_->Pause();
  } else {
    Log::Message(" >>>> OnExtractResume");
    extraction_->Resume();
  }
}

void UpdateManager::ClearData() {
  // The old flag is set before the pointer is replaced. Jobs that still hold the old Run see the
  // stop, and Post finds that their run is not the current one.
  run_->stop = true;
  run_ = std::make_shared<Run>();
  if (download_) {
    // Handlers go before Close, so ending the transfer does not call back into a manager that is
    // being cleared. The extraction below follows the same order.
    download_->DownloadComplete.Clear();
    download_->DownloadProgressChanged.Clear();
    download_->Close();
    download_.reset();
  }
  speedTimerOn_ = false;
  if (extraction_) {
    extraction_->ExtractComplete.Clear();
    extraction_->ExtractProgressChanged.Clear();
    extraction_->CancelExtract();
    extraction_.reset();
  }
  extractTimerOn_ = false;
  state_ = State::None;
  // Last, because closing the transfer and cancelling the extraction may still have queued
  // actions.
  queue_->Clear();
}

// Routines.

zarn::engine::Routine UpdateManager::CopyFileByFetch(std::string src, std::string dest, std::function<void(bool)> done) {
  // Shared by the routine, the file job and the posted action. The result is stored on the main
  // thread before Complete, so the routine reads it without a lock when it goes on.
  auto request = std::make_shared<zarn::engine::AsyncRequest>();
  auto copied = std::make_shared<bool>(false);
  // Started on files_ directly and not through Work: the copy belongs to no run, a newer run does
  // not drop it, and a failure reaches the caller as false.
  files_.Start([src, dest, request, copied, queue = queue_] {
    auto status = io::Files::CreateFolders(io::Path(dest).parent_path());
    if (status) status = io::Files::Copy(src, dest, true);
    if (!status) Log::Error("copy of \"{}\" failed: {}", src, status.error().message);
    queue->Post([request, copied, ok = status.ok()] {
      *copied = ok;
      request->Complete();
    });
  });
  co_await zarn::engine::WaitUntilDone(request);
  if (done) done(*copied);
}

// The parameters are values because the routine goes on after the caller's statement has ended,
// when references could dangle. A file that is missing, blank or not JSON gives done a default
// Json; of these, only the blank one is not logged.
zarn::engine::Routine UpdateManager::ReadFileByFetch(std::string path, std::function<void(const Json&)> done) {
  auto request = std::make_shared<zarn::engine::AsyncRequest>();
  auto result = std::make_shared<Json>();
  files_.Start([path, request, result, queue = queue_] {
    Json value;
    auto text = io::Files::ReadText(path);
    if (!text) {
      Log::Error("read of \"{}\" failed: {}", path, text.error().message);
    } else if (text->find_first_not_of(" \t\r\n") != std::string::npos) {
      std::string error;
      if (auto parsed = io::ParseJson(*text, &error)) value = std::move(*parsed);
      else Log::Error("\"{}\" is not JSON: {}", path, error);
    }
    queue->Post([request, result, value = std::move(value)] {
      *result = value;
      request->Complete();
    });
  });
  co_await zarn::engine::WaitUntilDone(request);
  if (done) done(*result);
}

// Further operations for the scripts.

int UpdateManager::CompareVersionString(std::string_view left, std::string_view right) {
  // Cuts at each dot and keeps empty parts: "1..2" gives "1", "" and "2", and an empty text one
  // empty part.
  const auto split = [](std::string_view text) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
      const auto dot = text.find('.', start);
      parts.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
      if (dot == std::string_view::npos) return parts;
      start = dot + 1;
    }
  };
  const auto number = [](std::string_view part) -> std::optional<long long> {
    long long value = 0;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    // The number has to fill the whole part, so "12a" and an empty part are refused, as is one too
    // large for the type.
    if (part.empty() || ec != std::errc() || end != part.data() + part.size()) return std::nullopt;
    return value;
  };
  const auto a = split(left);
  const auto b = split(right);
  // Parts are compared as numbers, so "1.10" is above "1.9". The first difference decides, even
  // before a later unreadable part: "2.x" against "1.0" gives 1. An unreadable part on the left
  // gives 11, on the right -11. When all shared parts are equal the longer text is greater, so
  // "1.2.0" is above "1.2".
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    const auto x = number(a[i]);
    if (!x) return 11;
    const auto y = number(b[i]);
    if (!y) return -11;
    if (*y < *x) return 1;
    if (*y > *x) return -1;
  }
  if (a.size() > b.size()) return 1;
  if (a.size() < b.size()) return -1;
  return 0;
}

bool UpdateManager::CheckNeedReplaceAddonFlag() const {
  const std::string& app = zarn::engine::Application::Version();
  return std::any_of(manifest_.Packages().begin(), manifest_.Packages().end(), [&](const AddonInfo& info) {
    const std::string stem = io::Path(info.name).stem().string();
    std::string_view rest = stem;
    // Cuts off the first two fields, so that the third is compared: "addon_android_1.3.0_x.zip"
    // leaves "1.3.0_x" and then "1.3.0". A name with fewer than two underscores never asks for a
    // replacement.
    for (int part = 0; part < 2; ++part) {
      const auto cut = rest.find('_');
      if (cut == std::string_view::npos) return false;
      rest.remove_prefix(cut + 1);
    }
    // Only 1 counts, so a field that is not a version (11 or -11) does not pass for a newer one.
    // With application version 1.2.9, "1.3.0" gives true.
    return CompareVersionString(rest.substr(0, rest.find('_')), app) == 1;
  });
}

std::string UpdateManager::GetRemainingTimeString(double seconds) {
  // Whole units, cut and not rounded, with each limit still in the smaller unit: 60 gives "60 s",
  // 90 gives "1 min", 3600 gives "60 min" and 7300 gives "2 h".
  if (seconds <= 60) return fmt::format("remainingTime : {0} s", static_cast<long long>(seconds));
  if (seconds <= 3600) return fmt::format("remainingTime : {0} min", static_cast<long long>(seconds / 60));
  return fmt::format("remainingTime : {0} h", static_cast<long long>(seconds / 3600));
}

}  // namespace ZarnAux
