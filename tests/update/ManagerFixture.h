/*
 * Runs a real UpdateManager through a whole update, frame by frame, and records what happened for
 * the tests to assert on. ManagerTest owns the surroundings: it serves archives, lists their
 * digests, and builds the engine with the manager in it. PanelFlow fills the manager's hooks and
 * carries one round into the next through current_ and mode_. A test serves its archives and
 * starts the engine before it calls PanelFlow::Start, then pumps frames until Ended() holds.
 */
#pragma once
// The update manager's tests: an engine whose persistent and streaming
// folders lie in a temporary folder, the manager on a persistent object with
// the main-thread queue, services that keep the resource version and the
// dialogs (whose buttons a test can press), an update peer over HTTPS serving
// a folder of archives made by the test, and a driver that runs the asset
// step as the update panel does: server add-ons, then the patches of the
// start-up reply, then the resource version of the last patch.
#include "UpdateTestSupport.h"

#include "update/UpdateManager.h"
#include "update/UpdateManagerServices.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/Crypto.h"
#include "shell/DoOnMainThread.h"

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

namespace zarn::update::testing {

using ZarnAux::UpdateManager;
using Mode = UpdateManager::UpdateMode;
using Json = zarn::io::Json;
namespace fs = std::filesystem;

// Keeps the version in memory and counts the writes, so a test can tell a version that was written
// again with the same value from one that was never written.
class RecordingServices final : public ZarnAux::UpdateManagerServices {
public:
  int version = 0;
  int versionWrites = 0;
  std::vector<ZarnGamePlay::ConfirmDialog> dialogs;
  int ResourceVersion() override { return version; }
  void SetResourceVersion(int v) override {
    version = v;
    ++versionWrites;
  }
  void ShowConfirCancelPanel(ZarnGamePlay::ConfirmDialog dialog) override { dialogs.push_back(std::move(dialog)); }
};

// Every file below a folder with its content, and every folder (content "/").
inline std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  // With the error_code overloads the walk stops at the first error, so a missing folder gives an
  // empty map instead of an exception.
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const auto relative = it->path().lexically_relative(folder).generic_string();
    out[relative] = it->is_directory() ? "/" : ReadText(it->path());
  }
  return out;
}

// The asset step as the update panel runs it, through the manager's hooks.
class PanelFlow {
public:
  // The hooks capture this, so the flow must stay in place for as long as the manager may raise
  // them. The constructing thread is taken as the main thread; a hook raised on another one leaves
  // its name in offMain.
  PanelFlow(UpdateManager& manager, std::vector<std::string> assets) : m_(manager), assets_(std::move(assets)) {
    const auto main = std::this_thread::get_id();
    const auto onMain = [this, main](const char* hook) {
      if (std::this_thread::get_id() != main) offMain.push_back(hook);
    };
    m_.downloadErrorHandle = [this, onMain](const std::string& why) {
      onMain("downloadErrorHandle");
      Trace("download error");
      downloadError = why;
    };
    m_.extractErrorHandle = [this, onMain](const std::string& why) {
      onMain("extractErrorHandle");
      Trace("extract error");
      failed = why;
    };
    m_.downloadingFileHandle = [this, onMain](int, int) { onMain("downloadingFileHandle"); };
    m_.extractingFileHandle = [this, onMain](int i, int n) {
      onMain("extractingFileHandle");
      // The hook counts files from zero, so the first of three is traced as "extracting 1/3".
      Trace(fmt::format("extracting {}/{}", i + 1, n));
    };
    m_.transferSpeedHandle = [this, onMain](std::int64_t bytes) {
      onMain("transferSpeedHandle");
      speeds.push_back(bytes);
    };
    m_.transferProgressHandle = [onMain](float) { onMain("transferProgressHandle"); };
    m_.extractFilesProgressHandle = [this, onMain](float p) {
      onMain("extractFilesProgressHandle");
      extractProgress.push_back(p);
    };
    m_.allFileDownloadCompleteHandle = [this, onMain] {
      onMain("allFileDownloadCompleteHandle");
      Trace(fmt::format("{} downloaded", ModeText()));
      // After a reported download error extraction is not started; Ended() already holds through
      // downloadError.
      if (!downloadError.empty()) return;
      m_.DoExtractFiles(current_, mode_);
    };
    m_.allFileExtractCompleteHandle = [this, onMain] {
      onMain("allFileExtractCompleteHandle");
      Trace("patches extracted");
    };
    m_.writeExtractionCompleteHandle = [this, onMain] {
      onMain("writeExtractionCompleteHandle");
      Trace(fmt::format("{} written", ModeText()));
      // mode_ still names the round that was just written. Add-ons lead on to the patches, so done
      // is not set until the patch round is over or turns out to be empty.
      if (mode_ == Mode::Addon) return Patches();
      // The version comes from the last name: patch_android_1005.jpg records 1005. back() needs a
      // non-empty list, which holds because a round starts only with one.
      m_.SetClientAssetVersion(UpdateManager::GetDownloadPatchVersion(current_.back()));
      done = true;
    };
  }

  // Address and digests are handed over before Initialize, Setup and the add-on check. No add-on
  // work, whether CheckAddon says so or the server list is empty, leads straight to the patches.
  void Start(const std::string& patchUrl, const Json& digests) {
    m_.SetPatchUrl(patchUrl);
    m_.SetFileDigests(digests);
    m_.Initialize();
    m_.Setup();
    if (!m_.CheckAddon()) return Patches();
    current_ = m_.GetServerAddonList();
    if (current_.empty()) return Patches();
    // Set before the download starts, because the completion hooks read mode_ and current_ to know
    // what to extract and what comes next.
    mode_ = Mode::Addon;
    m_.StartHttpDownloadFiles(current_, Mode::Addon);
  }

  // Covers success and both kinds of failure, so a wait on it stops at once when a run fails
  // instead of using up its time limit.
  [[nodiscard]] bool Ended() const { return done || !failed.empty() || !downloadError.empty(); }

  bool done = false;
  std::string failed, downloadError;
  std::vector<std::string> trace;
  std::vector<std::string> offMain;
  std::vector<std::int64_t> speeds;
  std::vector<float> extractProgress;

private:
  void Trace(std::string step) { trace.push_back(std::move(step)); }
  const char* ModeText() const { return mode_ == Mode::Addon ? "add-ons" : "patches"; }
  void Patches() {
    // The filter runs only when the add-on round is over or skipped, and its result replaces
    // current_. With resource version 1004 it drops patch 1003 and keeps 1005. If nothing is left,
    // the flow is done without writing a version.
    current_ = m_.filterInvalidPatchDownloadItems(assets_);
    mode_ = Mode::Patch;
    if (current_.empty()) {
      done = true;
      return;
    }
    m_.StartHttpDownloadFiles(current_, Mode::Patch);
  }

  UpdateManager& m_;
  std::vector<std::string> assets_;
  std::vector<std::string> current_;
  Mode mode_ = Mode::None;
};

class ManagerTest : public ::testing::Test {
protected:
  // The peer serves the temporary folder, so the folder is made first and deleted last. One pair
  // lasts for the whole suite; single tests are kept apart by Reset and by prefix_.
  static void SetUpTestSuite() {
    served_ = new TempFolder;
    peer_ = new UpdatePeer(true, served_->Path().string());
    ASSERT_GT(peer_->Port(), 0);
  }
  static void TearDownTestSuite() {
    delete peer_;
    delete served_;
    peer_ = nullptr;
    served_ = nullptr;
  }

  void SetUp() override {
    // The services, the error count and the re-import list are static and outlive a manager.
    // Without this reset a test would start with what the one before it left.
    peer_->Reset();
    ZarnAux::UpdateManager::SetServices(services_);
    ZarnAux::UpdateManager::HttpDownloadErrorTimes = 0;
    ZarnAux::UpdateManager::ReImportLuaFiles.clear();
    // Each test serves its archives from a folder of its own.
    prefix_ = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  void TearDown() override {
    // The engine, and the manager with it, goes first, while the services are still set.
    StopEngine();
    ZarnAux::UpdateManager::SetServices(nullptr);
    ZarnDaemon::DoOnMainThread::ClearThread();
  }

  ZarnAux::UpdateManagerSettings Settings() const {
    ZarnAux::UpdateManagerSettings settings;
    settings.download.http = {peer_->Ca()};
    settings.download.probeTimeout = std::chrono::milliseconds(2000);
    settings.download.readTimeout = std::chrono::milliseconds(2000);
    // With both flags off, plain http addresses and files without a listed digest are refused. A
    // test that needs the developer rules changes the returned copy before passing it to
    // StartEngine.
    settings.policy = {false, false};  // a product build's checks
    return settings;
  }

  void StartEngine(ZarnAux::UpdateManagerSettings settings) {
    engine::EngineConfig config;
    config.application.persistentDataPath = Persistent().string();
    config.application.streamingAssetsPath = (folder_ / "streaming").string();
    engine_ = std::make_unique<engine::Engine>(config);
    auto& host = engine::SceneObject::Create("daemon");
    engine::SceneObject::DontDestroyOnLoad(host);
    host.AddComponent<ZarnDaemon::DoOnMainThread>();
    manager_ = host.AddComponent<UpdateManager>();
    // Must come before the first frame, so that no frame runs with the manager's default settings.
    manager_->SetSettings(std::move(settings));
    Frames(1);
  }
  void StartEngine() { StartEngine(Settings()); }
  void StopEngine() {
    // The component belongs to an object in the engine, so the pointer is dropped before the
    // engine is destroyed and would leave it dangling.
    manager_ = nullptr;
    engine_.reset();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      // Each frame advances the engine by 0.02 s however long it really took; frames_ adds up all
      // of them, the one in StartEngine included.
      engine_->Frame(0.02);
      ++frames_;
    }
  }
  // Frames until done() holds or the (generous) time is up; true when done.
  bool FramesUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // The condition is tested before a frame is run, so one that already holds costs no frame.
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Frames(1);
      // Gives worker threads and the peer real time to get on; without it the loop would only spin
      // through frames.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  [[nodiscard]] fs::path Persistent() const { return folder_ / "persistent"; }
  // Lower-case android here, but Android in the streaming folder: on a case-sensitive file system
  // the two spellings are different folders.
  [[nodiscard]] fs::path Workspace() const { return Persistent() / "AssetBundles/android"; }
  [[nodiscard]] fs::path Streaming() const { return folder_ / "streaming/AssetBundles/Android"; }
  [[nodiscard]] std::string PatchUrl() const { return peer_->Url("/" + prefix_ + "/"); }
  [[nodiscard]] fs::path Served(const std::string& kind, const std::string& name) const {
    return served_->Path() / prefix_ / kind / name;
  }

  // An archive served under kind ("addon" or "patch"), listed in the digests.
  void Serve(const std::string& kind, const std::string& name, const std::vector<RawEntry>& entries) {
    const auto path = Served(kind, name);
    fs::create_directories(path.parent_path());
    MakeArchive(path, entries);
    List(kind, name);
  }
  // Lists the served file's present size and SHA-256.
  void List(const std::string& kind, const std::string& name) {
    auto sha = io::Sha256OfFile(Served(kind, name));
    ASSERT_TRUE(sha);
    // The digest describes the file as it is now. A test that changes a served file without
    // listing it again gets a mismatch, which is how a damaged download can be staged.
    digests_[kind][name] = {{"size", sha->size}, {"sha256", io::HexLower(sha->digest)}};
  }
  void ShipManifest(const std::string& json) { WriteText(Streaming() / "PackageManifest.json", json); }

  static std::string Table(const std::vector<std::pair<std::string, int>>& bundles) {
    Json out = Json::array();
    // Versions are written as text: {"ui/a", 2} becomes {"BundleName":"ui/a","Version":"2"}.
    for (const auto& [name, version] : bundles) out.push_back({{"BundleName", name}, {"Version", std::to_string(version)}});
    return out.dump();
  }

  static inline TempFolder* served_ = nullptr;
  static inline UpdatePeer* peer_ = nullptr;
  std::shared_ptr<RecordingServices> services_ = std::make_shared<RecordingServices>();
  std::string prefix_;
  Json digests_ = Json::object();
  // Declared before engine_, so it is destroyed after it and the engine never outlives its
  // folders.
  TempFolder folder_;
  std::unique_ptr<engine::Engine> engine_;
  UpdateManager* manager_ = nullptr;
  int frames_ = 0;
};

}  // namespace zarn::update::testing
