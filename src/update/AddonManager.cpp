/*
 * Brings one add-on archive from its address to unpacked content, with one download at a time.
 * CheckAddonInfo chooses where to enter: the done mark ends the check, a file already in place
 * goes straight to Unpack, and otherwise a download starts whose completion calls Unpack. A
 * non-null download_ is what counts as a transfer in progress, so it has to be emptied before
 * another one can start. Failures and success both finish in End.
 */
#include "update/AddonManager.h"

#include "update/HttpDownload.h"
#include "update/UpdateManager.h"

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/Files.h"
#include "shell/DiskManager.h"
#include "shell/DoOnMainThread.h"

#include <exception>
#include <filesystem>

namespace ZarnDaemon {

using zarn::engine::Log;

AddonManager& AddonManager::GetInstance() {
  static AddonManager instance;  // the language's thread-safe lazy initialisation is the lock
  return instance;
}

AddonManager::AddonManager() = default;
AddonManager::~AddonManager() = default;

std::string AddonManager::AddonFile_Path() {
  return (std::filesystem::path(zarn::engine::Application::PersistentDataPath()) / "addon.jpg").string();
}

void AddonManager::CheckAddonInfo() {
  // The mark counts only as a boolean true; a stored text or number does not. This return and the
  // next are silent: the report is not called.
  if (const auto flag = ::DiskManager::ReadTempDataFromDisk(Addon_Flag); flag && flag->is_boolean() && flag->get<bool>()) return;
  if (download_) return;  // a download is on its way
  // Tested before the address, so an archive kept because its mark could not be written is
  // unpacked again even when no address is set.
  if (zarn::io::Files::IsFile(AddonFile_Path())) return Unpack();
  if (archiveUrl_.empty()) return End(false, "no add-on archive address is set");
  // The address is checked as the update's are (HTTPS outside developer builds).
  ZarnAux::UpdatePolicy policy;
  if (const auto* updater = zarn::engine::SceneObject::FindObjectOfType<ZarnAux::UpdateManager>()) policy = updater->Settings().policy;
  if (auto address = ZarnAux::CheckUpdateAddress(archiveUrl_, policy); !address) return End(false, address.error().message);
  try {
    download_ = std::make_unique<HttpDownloadManagement::HttpDownload>(settings_);
    download_->DownloadComplete.Add([](HttpDownloadManagement::HttpDownload&, const HttpDownloadManagement::HttpCompleteEventArg& e) {
      // download_ is emptied before End or Unpack runs, so a report handler that calls
      // CheckAddonInfo again is not turned away by a finished download.
      auto& self = GetInstance();
      // Done with at once; destroyed once its own completion has returned.
      std::shared_ptr<HttpDownloadManagement::HttpDownload> finished(self.download_.release());
      DoOnMainThread::EnqueueToMainThread([finished] {});
      if (e.Result != HttpDownloadManagement::DownloadResult::Done) return self.End(false, "the download failed: " + e.Error);
      self.Unpack();
    });
    download_->Start(archiveUrl_, AddonFile_Path());
  } catch (const std::exception& e) {
    // Left set, download_ would make later checks return as if a transfer were running.
    download_.reset();
    End(false, std::string("the download did not start: ") + e.what());
  }
}

void AddonManager::Unpack() {
  const std::string path = AddonFile_Path();
  const std::string name = std::filesystem::path(archiveUrl_).filename().string();
  // The archive is checked as the update's downloads are; with no update
  // manager the policy of the build applies to an empty list.
  ZarnAux::UpdateDigests none;
  ZarnAux::UpdatePolicy policy;
  const ZarnAux::UpdateDigests* digests = &none;
  if (const auto* updater = zarn::engine::SceneObject::FindObjectOfType<ZarnAux::UpdateManager>()) {
    digests = &updater->Digests();
    policy = updater->Settings().policy;
  }
  // An address ending in "/pack7.zip" is looked up as "pack7.zip"; without an address the name is
  // empty and "addon.jpg" stands in.
  if (const auto checked = digests->Check(ZarnAux::DigestKind::Addon, name.empty() ? "addon.jpg" : name, path, policy); !checked) {
    ::DiskManager::DeleteFile(path);
    return End(false, "the archive is refused: " + checked.error().message);
  }
  if (!::DiskManager::DeCompressFile(path)) {
    ::DiskManager::DeleteFile(path);
    return End(false, "the archive could not be unpacked");
  }
  // Marked before the archive is deleted: if the mark cannot be written, the file stays and the
  // next check unpacks it without a download.
  if (!::DiskManager::WriteTempDataToDisk(Addon_Flag, true)) return End(false, "the add-on mark could not be written");
  ::DiskManager::DeleteFile(path);
  End(true, {});
}

void AddonManager::End(bool ok, const std::string& why) {
  if (ok) Log::Message("add-on archive unpacked");
  else Log::Error("add-on archive: {}", why);
  if (report_) report_(ok, why);
}

}  // namespace ZarnDaemon
