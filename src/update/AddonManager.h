#pragma once
// A one-time add-on archive: downloaded from a configured address into the
// persistent folder as "addon.jpg", checked against the start-up reply's
// digests (kind "addon", by the name the address ends in), unpacked into the
// persistent folder, and then marked done with the temporary-data key
// "addon_flag" and deleted. The mark is set only after a checked archive has
// been unpacked whole: a failed download, a refused or damaged archive or a
// failed unpack leaves it unset (the archive deleted), so the next check
// tries again, and is reported. No step of the start-up takes this route: the
// scripts start it (ZarnDaemon.AddonManager.GetInstance():CheckAddonInfo()),
// and its address is the client's setting "addonArchiveUrl". One instance,
// created on first use. Main thread.
#include "update/HttpDownloadTypes.h"

#include <functional>
#include <memory>
#include <string>

namespace HttpDownloadManagement {
class HttpDownload;
}

namespace ZarnDaemon {

class AddonManager {
public:
  static constexpr const char* Addon_Flag = "addon_flag";
  // ok, and why not.
  using Report = std::function<void(bool ok, const std::string& why)>;

  static AddonManager& GetInstance();
  ~AddonManager();
  AddonManager(const AddonManager&) = delete;
  AddonManager& operator=(const AddonManager&) = delete;

  // Where the archive is downloaded from (a setting without a default), the
  // download's settings, and who hears how a check ended (logged either way).
  void SetArchiveUrl(std::string url) { archiveUrl_ = std::move(url); }
  [[nodiscard]] const std::string& ArchiveUrl() const noexcept { return archiveUrl_; }
  void SetDownloadSettings(HttpDownloadManagement::HttpDownloadSettings settings) { settings_ = std::move(settings); }
  void SetReport(Report report) { report_ = std::move(report); }

  [[nodiscard]] static std::string AddonFile_Path();
  void CheckAddonInfo();
  [[nodiscard]] bool Downloading() const noexcept { return download_ != nullptr; }

private:
  AddonManager();
  void Unpack();
  void End(bool ok, const std::string& why);

  std::string archiveUrl_;
  HttpDownloadManagement::HttpDownloadSettings settings_;
  Report report_;
  std::unique_ptr<HttpDownloadManagement::HttpDownload> download_;
};

}  // namespace ZarnDaemon
