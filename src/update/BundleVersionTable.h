#pragma once
// The "bundle_version" table: one entry per asset bundle, its path relative
// to the bundle folder and its version, in file order.
//
// The file is a JSON array of {"BundleName": <text>, "Version": <version>};
// a version is read from a JSON integer or from its decimal text, and written
// as the text of its digits ("Version": "12"). A missing or empty file is an
// empty table. A name that could leave the bundle folder when a file is moved
// by it (empty, absolute, with a ".." part or a NUL) makes the whole table
// unusable, as does an entry without a name or a version. A name that comes
// twice keeps its first place and the higher version.
//
// Lookups go through a hash index, so merging a table of n bundles into one
// of m costs O(n + m), not O(n * m).
#include "platform/io/Files.h"
#include "platform/io/Result.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ZarnAux {

class BundleVersionTable {
public:
  struct Entry {
    std::string name;
    std::int64_t version = 0;
  };

  [[nodiscard]] static zarn::io::Result<BundleVersionTable> Parse(std::string_view text);
  // A missing file is an empty table.
  [[nodiscard]] static zarn::io::Result<BundleVersionTable> Load(const zarn::io::Path& file);
  // Whether a bundle name stays inside the bundle folder.
  [[nodiscard]] static bool IsSafeName(std::string_view name) noexcept;

  // Adds the bundle or changes its version.
  void Set(std::string_view name, std::int64_t version);
  // Every bundle of newer that this table lacks or holds at a lower version
  // takes newer's version, and raised is told its name (in newer's order).
  // Equal or higher versions here are left alone. Returns how many were raised.
  std::size_t MergeNewer(const BundleVersionTable& newer, const std::function<void(const std::string&)>& raised);

  // The file's text: the entries in order, versions as quoted digits.
  [[nodiscard]] std::string Dump() const;
  [[nodiscard]] const std::vector<Entry>& Entries() const noexcept { return entries_; }
  [[nodiscard]] std::size_t Size() const noexcept { return entries_.size(); }

private:
  [[nodiscard]] static std::optional<BundleVersionTable> ParseDirect(std::string_view text);

  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
  };
  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> index_;
};

}  // namespace ZarnAux
