/*
 * Keeps the texts of one language in memory and answers lookups by key. LoadFile reads the bytes
 * and hands them to LoadBytes, which fills the key map and the decoded text together;
 * GetDescripton then cuts a key's range out of that text. The map and the text must come from the
 * same file, since the ranges mean nothing in another text.
 */
#include "config/RegionTextLoader.h"

#include "config/RegionTextFile.h"
#include "config/Utf16Text.h"
#include "platform/engine/Log.h"
#include "platform/io/Files.h"
#include "platform/io/Json.h"
#include "shell/DiskManager.h"

using zarn::engine::Log;

RegionTextLoader& RegionTextLoader::Instance() {
  // Built on the first call and then shared by all callers.
  static RegionTextLoader instance([](bool downloaded) {
    DiskManager::WriteTempDataToDisk("isLanguageDownLoaded", zarn::io::Json(downloaded));
  });
  return instance;
}

RegionTextLoader::RegionTextLoader(DownloadedFlagWriter writeDownloadedFlag)
    : writeDownloadedFlag_(std::move(writeDownloadedFlag)) {}

bool RegionTextLoader::LoadFile(const std::string& filePath) {
  auto bytes = zarn::io::Files::ReadBytes(filePath);
  if (!bytes) {
    Log::Error("locale file {} cannot be read: {}", filePath, bytes.error().message);
    return false;
  }
  return LoadBytes(zarn::io::AsText(*bytes), filePath);
}

bool RegionTextLoader::LoadBytes(std::string_view bytes, std::string_view name) {
  std::string error;
  auto file = ParseRegionTextFile(bytes, error);
  if (!file) {
    Log::Error("locale file {} is damaged ({}); the texts loaded before stay in use", name, error);
    return false;
  }
  decltype(_itemCollection) items;
  items.reserve(file->entries.size());
  for (RegionTextEntry& entry : file->entries)
    items.try_emplace(std::move(entry.key), Range{entry.start, entry.length});  // the first entry of a key wins
  _itemCollection = std::move(items);
  // Decoded once per load, so that a lookup can index by code unit directly and only has to encode
  // its own piece.
  text = DecodeUtf8ToUtf16(file->text);
  outdatedReported_ = false;
  return true;
}

std::string RegionTextLoader::GetDescripton(std::string_view id) {
  const auto it = _itemCollection.find(id);
  if (it == _itemCollection.end()) return {};
  // With index 5 and length 3, a text of 8 units still holds the range, while one of 7 does not.
  const Range range = it->second;
  // Both are non-negative int32 (the parser checks), so the sum cannot overflow 64 bits.
  if (static_cast<std::int64_t>(range.index) + range.length <= static_cast<std::int64_t>(text.size()))
    return EncodeUtf16ToUtf8(std::u16string_view(text).substr(static_cast<std::size_t>(range.index),
                                                                static_cast<std::size_t>(range.length)));
  if (!outdatedReported_) {
    // Set before the writer is called; later bad ranges return the empty string without another
    // warning until a load succeeds.
    outdatedReported_ = true;
    Log::Warning("locale text of \"{}\" lies outside the loaded text; the locale file will be downloaded again", id);
    if (writeDownloadedFlag_) writeDownloadedFlag_(false);
  }
  return {};
}
