#pragma once
// "PackageManifest.json": the add-on packages the application knows, in
// file order. A JSON array of objects with, in this order, "name_" (the
// archive's file name; unique), "flag_" (DownloadFlag), "hasDownloaded_"
// (whether it was extracted into the workspace) and "location_"
// (StoreLocation). Numbers and flags are read from JSON values or from their
// text ("1", "True"); they are written as JSON values.
//
// A package name is an archive's file name, so one that is not a bare file
// name (empty, ".", "..", a "/" or "\", a NUL) makes the file unusable, as
// does an element that lacks a field or holds one of the wrong kind; a name
// that comes twice keeps its first entry.
#include "shell/ABUtility.h"

#include "platform/io/Result.h"

#include <string>
#include <string_view>
#include <vector>

namespace ZarnAux {

struct AddonInfo {
  std::string name;
  bool isDownloaded = false;
  AssetBundleManagement::DownloadFlag flag = AssetBundleManagement::DownloadFlag::Immediately;
  AssetBundleManagement::StoreLocation location = AssetBundleManagement::StoreLocation::Server;

  // "[AddonInfo] name = {0}, isDownload = {1}, flag = {2}, localtion = {3}".
  [[nodiscard]] std::string ToString() const;
};

// Whether text is a bare file name: no folder part, nothing that leaves a folder.
[[nodiscard]] bool IsBareFileName(std::string_view text) noexcept;

class PackageManifest {
public:
  // Empty text is an empty manifest.
  [[nodiscard]] static zarn::io::Result<PackageManifest> Parse(std::string_view text);
  // The file's text. extractObb: "hasDownloaded_" true for Server packages
  // and left out for built-in ones.
  [[nodiscard]] std::string Dump(bool extractObb = false) const;

  [[nodiscard]] const std::vector<AddonInfo>& Packages() const noexcept { return packages_; }
  [[nodiscard]] AddonInfo* Find(std::string_view name) noexcept;
  // Names, in order, of the packages not downloaded, flagged Immediately and
  // kept at the location.
  [[nodiscard]] std::vector<std::string> MissingImmediately(AssetBundleManagement::StoreLocation location) const;
  // Whether some package is not downloaded and flagged Immediately.
  [[nodiscard]] bool AnyMissingImmediately() const noexcept;
  void Add(AddonInfo info);

private:
  std::vector<AddonInfo> packages_;
};

}  // namespace ZarnAux
