#pragma once
// The small files in which the hot update keeps what is installed, and the
// names and addresses of the archives it installs (the names themselves,
// "addon_<platform>.jpg" and "patch_<platform>_<version>.jpg", are made by
// AssetBundleManagement::ABUtility::GetZipFileName).
//
//   "locale.json"        {"locale_ver": <text>}: the locale text file's version
//   "version.json"       the start-up reply's "configures" object as it came:
//                        key -> [version, table file name without ".bbb"]
//   "clientAssetVersion" the resource version as decimal digits, nothing else
//   "extra_info"         an object whose "res_version" is the resource version
//                        an add-on package brings
//
// JSON is written compact (no indentation) as UTF-8. Readers take numbers and
// flags either as JSON values or as their text ("1002", "True"), as other
// writers of these files store them; writers store them as JSON values.
//
// A version file records that the files it stands for are in place, so
// Record flushes the file system before it writes one (downloads and moves
// are renamed into place unflushed), and then writes it through a temporary
// file that is flushed and renamed: a crash at any moment leaves either the
// old record or the new one, and never a record without its files.
#include "platform/io/Files.h"
#include "platform/io/Json.h"
#include "platform/io/Result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZarnAux {

// Numbers are read with zarn::io::JsonLooseAs (a JSON number or its text);
// a flag is a JSON boolean, the number 0 or 1, or the text "true" or "false"
// in any case.
[[nodiscard]] std::optional<bool> LooseBoolean(const zarn::io::Json& value);

class VersionFiles {
public:
  static constexpr std::string_view kLocaleVersion = "locale.json";
  static constexpr std::string_view kTableVersions = "version.json";
  static constexpr std::string_view kResourceVersion = "clientAssetVersion";
  static constexpr std::string_view kExtraInfo = "extra_info";
  static constexpr std::string_view kBundleVersions = "bundle_version";
  static constexpr std::string_view kPackageManifest = "PackageManifest.json";

  // Flushes the file system that holds the file's folder, then replaces the
  // file with text through a flushed temporary file. The folder must exist.
  static zarn::io::Status Record(const zarn::io::Path& file, std::string_view text);

  // "locale.json": the version; nothing when the file is missing or holds no
  // text "locale_ver" (a damaged file is logged).
  [[nodiscard]] static std::optional<std::string> ReadLocaleVersion(const zarn::io::Path& file);
  static zarn::io::Status WriteLocaleVersion(const zarn::io::Path& file, std::string_view version);

  // "version.json": the installed object; nothing when the file is missing
  // or is not a JSON object (logged).
  [[nodiscard]] static std::optional<zarn::io::Json> ReadTableVersions(const zarn::io::Path& file);
  static zarn::io::Status WriteTableVersions(const zarn::io::Path& file, const zarn::io::Json& server);
  // The table files the server's object asks for: a key is chosen when there
  // is no installed object, when the installed one lacks the key, or when the
  // two versions (element 0) differ as JSON values (3 and "3" differ). Each
  // file name is taken once, in the server object's order, and its size (the
  // key's entry in sizes) counted once.
  struct TableDownloads {
    std::vector<std::string> files;  // without ".bbb"
    std::int64_t bytes = 0;
  };
  [[nodiscard]] static TableDownloads ChangedTables(const zarn::io::Json& server, const zarn::io::Json* installed,
                                                    const zarn::io::Json& sizes);

  // "clientAssetVersion": the version, or fallback when the file is missing
  // or does not hold a version (logged).
  [[nodiscard]] static int ReadResourceVersion(const zarn::io::Path& file, int fallback);
  static zarn::io::Status WriteResourceVersion(const zarn::io::Path& file, int version);

  // "extra_info": "res_version"; nothing when the file is missing, empty or
  // holds no version (a damaged file is logged).
  [[nodiscard]] static std::optional<int> ReadExtraInfoVersion(const zarn::io::Path& file);

  // The version of a patch archive's name: the file name without folder and
  // extension split at "_", its third part as a decimal integer; -1 when
  // there are fewer than three parts or the third is not a decimal integer.
  [[nodiscard]] static int PatchVersionOf(std::string_view archivePath);
  // base joined with kind ("addon" or "patch") and the name, one "/" between parts.
  [[nodiscard]] static std::string ArchiveAddress(std::string_view base, std::string_view kind, std::string_view name);
};

}  // namespace ZarnAux
