#pragma once
// The texts of the current language, by key: every text the user sees is
// looked up here (through the text formatter), never written literally.
//
// A load parses the whole file into new storage and only then replaces the
// texts in use, so a truncated or damaged download is rejected (with its name
// in the log) and the language loaded before stays readable. A key whose range
// points past the end of the text means the file is outdated: the lookup gives
// the empty string and, once per load, marks the locale file for a new
// download at the next start ("isLanguageDownLoaded" = false).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

class RegionTextLoader {
public:
  // Writes "isLanguageDownLoaded" into the settings store.
  using DownloadedFlagWriter = std::function<void(bool downloaded)>;

  // The process-wide instance writes the flag through the settings store.
  [[nodiscard]] static RegionTextLoader& Instance();

  explicit RegionTextLoader(DownloadedFlagWriter writeDownloadedFlag);
  RegionTextLoader(const RegionTextLoader&) = delete;
  RegionTextLoader& operator=(const RegionTextLoader&) = delete;

  // Replaces the texts with those of the file. A missing, unreadable,
  // truncated or inconsistent file is logged with its name and changes
  // nothing. True when the file was loaded.
  bool LoadFile(const std::string& filePath);
  // Replaces the texts with those of a file's bytes; `name` is for the log.
  bool LoadBytes(std::string_view bytes, std::string_view name);

  // The text of the key (UTF-8), or the empty string for an unknown key or a
  // range outside the text.
  [[nodiscard]] std::string GetDescripton(std::string_view id);

  [[nodiscard]] std::size_t Count() const noexcept { return _itemCollection.size(); }

private:
  struct Range {
    std::int32_t index = 0;
    std::int32_t length = 0;
  };
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
  };

  DownloadedFlagWriter writeDownloadedFlag_;
  std::unordered_map<std::string, Range, KeyHash, std::equal_to<>> _itemCollection;
  std::u16string text;
  bool outdatedReported_ = false;  // the flag was written since the last load
};
