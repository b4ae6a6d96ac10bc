/*
 * Extracts the expansion file into the workspace's platform folder if it is there, and otherwise
 * finishes at once. A request creates the extraction, subscribes to its completion and only then
 * starts it. The completion logs a failure and queues a second step, which destroys the extraction
 * and then calls done, so done runs after success and failure alike.
 */
#include "update/OBBManager.h"

#include "update/Extraction.h"

#include "config/ClientBuildingConfigs.h"
#include "platform/device/DeviceInfo.h"
#include "platform/engine/Log.h"
#include "platform/io/Files.h"
#include "shell/ABUtility.h"
#include "shell/DoOnMainThread.h"

#include <fmt/core.h>

#include <filesystem>

namespace ZarnAux {

using zarn::engine::Log;

OBBManager& OBBManager::Instance() {
  static OBBManager instance;  // the language's thread-safe lazy initialisation is the lock
  return instance;
}

OBBManager::OBBManager() = default;
OBBManager::~OBBManager() = default;

std::string OBBManager::OBBFileName() {
  return fmt::format("main.{0}.{1}.obb", ClientBuildingConfigs::BuildVersion, zarn::device::DeviceInfo::Facts().applicationIdentifier);
}

bool OBBManager::HasOBBFile() const {
  // The empty folder is ruled out first: joined with the name it would give a relative path,
  // looked up in the current directory.
  return !OBBDIRECTORY_PATH.empty() && zarn::io::Files::IsFile(std::filesystem::path(OBBDIRECTORY_PATH) / OBBFileName());
}

void OBBManager::ExtractOBBFiles(std::function<void()> done) {
  if (!HasOBBFile()) {
    if (done) done();
    return;
  }
  const std::string file = (std::filesystem::path(OBBDIRECTORY_PATH) / OBBFileName()).string();
  // The workspace's own platform folder, in the case the bundles are read from.
  const std::string target = AssetBundleManagement::ABUtility::GetWorkspacePlatformDirectory() + "/";
  // Held by the member so that it outlives this call; Extracting is true from here until the
  // queued step resets it.
  _extraction = std::make_unique<UpdateExtraction::Extraction>();
  _extraction->ExtractComplete.Add([this, file, done = std::move(done)](UpdateExtraction::Extraction&,
                                                                          const UpdateExtraction::ExtractOutcome& outcome) {
    if (outcome.Result != UpdateExtraction::ExtractResult::Done)
      Log::Error("expansion file \"{}\" was not extracted: {}", file, outcome.Message);
    // The extractor goes once its own completion has returned.
    ZarnDaemon::DoOnMainThread::EnqueueToMainThread([this, done] {
      if (_extraction) {
        // The handlers go first, so that nothing raised while cancelling can enter this completion
        // again.
        _extraction->ExtractComplete.Clear();
        _extraction->CancelExtract();
        _extraction.reset();
      }
      if (done) done();
    });
  });
  _extraction->Start(file, target);
}

}  // namespace ZarnAux
