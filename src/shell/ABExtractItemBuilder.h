#pragma once
// The asset-to-bundle mapper file (little-endian):
//   int32 N                      length in bytes of the text block
//   N bytes                      UTF-8 text: every key and value, concatenated
//   16-byte records to the end   {key start, key length, value start, value
//                                 length}, int32 each, counted in UTF-16 code
//                                 units of the decoded text
// The writer puts each key and then its value into the text, in the table's
// order (ordinal key order).
//
// The reader takes outside files: a negative N or one longer than the file
// gives an empty table (error logged); a record whose ranges do not lie inside
// the text, or whose key or value is empty, is skipped; a trailing part
// shorter than a record is ignored; a later record replaces an earlier one of
// the same key. A bundle name that is absolute or holds ".." parts or
// backslashes is refused (logged, skipped). Any thread.
#include <map>
#include <string>
#include <string_view>

namespace AssetBundleManagement {

// Asset key -> bundle name.
using AssetMapper = std::map<std::string, std::string, std::less<>>;

// A range of the mapper file's text.
struct ABString {
  int start = 0;
  int length = 0;
};

class ABExtractItemBuilder {
public:
  // Never fails: a missing or bad file gives an empty table (logged).
  [[nodiscard]] static AssetMapper BuildAssetMapper(const std::string& path);
  // The same, from the file's bytes; `origin` names them in the log.
  [[nodiscard]] static AssetMapper ReadAssetMapper(std::string_view bytes, std::string_view origin);
  // Writes through a temporary file renamed over the target, so a failure
  // leaves the old file whole. False (logged) when it cannot be written.
  static bool BuildMapperFile(const AssetMapper& table, const std::string& outputPath);
  // The file's bytes.
  [[nodiscard]] static std::string WriteAssetMapper(const AssetMapper& table);
  // A bundle name that stays inside the bundle folders.
  [[nodiscard]] static bool IsSafeBundleName(std::string_view name) noexcept;
};

}  // namespace AssetBundleManagement
