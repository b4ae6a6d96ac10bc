#pragma once
// The persistent folders and built-in file paths of the game, whole-file text
// reads and writes, the three small JSON files ("TemporaryData.json" with local
// settings and flags, "Network.json" with the chosen server route,
// "UserAvatarData.json" with the avatar cache counters), the wipe of
// downloaded data and the unpacking of the add-on archive. Static functions,
// main thread only.
//
// The JSON files are read and rewritten whole on every access; nothing is
// cached. A caller changes one member of an object value ("Settings") by
// reading the object, changing the member and writing it back. Writes go
// through a temporary file and a rename, so a write cut off by a crash leaves
// the previous file. A file that does not hold a JSON object is moved aside
// (to its name + ".corrupt") with a warning and the store starts again from an
// empty object; a file that exists but cannot be read is an error, and then
// nothing is written, so no other key is lost.
//
// Values are JSON values (include "platform/io/Json.h" to use them); read them
// with the strict typed reads of platform/io/Json.h.
#include "platform/io/JsonFwd.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the settings code takes from the server connection, which installs it
// when it starts: the client's locale code and the setter of the chosen route.
// Until then the locale is empty and a route id is only stored.
struct DiskManagerConnection {
  std::function<std::string()> locale;
  std::function<void(int)> setSwitchedNetworkId;
};

class DiskManager {
public:
  using Json = zarn::io::Json;

  static constexpr const char* TemporaryDataFile_Name = "TemporaryData.json";
  static constexpr const char* NetWorkConfigFlie_Name = "Network.json";
  static constexpr const char* UserAvatarDataFile_Name = "UserAvatarData.json";
  // P/"TemporaryData" and P/"UserAvatar/", P being the persistent-data folder.
  [[nodiscard]] static std::string TemporaryData_Path();
  [[nodiscard]] static std::string UserAvatarData_Path();

  static void SetConnection(DiskManagerConnection connection);

  // Files.
  [[nodiscard]] static bool IsFileExists(const std::string& path);
  static void DeleteFile(const std::string& fullName);
  // Full paths of the files directly in the folder, in ordinal name order.
  [[nodiscard]] static std::vector<std::string> GetFiles(const std::string& path);
  // True when the folder existed; otherwise creates it and gives false.
  static bool CheckAndCreateFolder(const std::string& path);
  // The whole text, line breaks kept (a UTF-8 byte-order mark is dropped);
  // absent when the file cannot be read.
  [[nodiscard]] static std::optional<std::string> ReadFile(const std::string& path);
  // Replaces the file's text whole; the folder must exist. False (logged) on failure.
  static bool WriteFile(const std::string& path, std::string_view text);

  // Folders of P, created when missing, without a trailing separator; and
  // file paths in them (their folder created) or in the streaming assets S.
  [[nodiscard]] static std::string GetConfigPath();
  [[nodiscard]] static std::string GetBinaryPath();
  [[nodiscard]] static std::string GetAnnouncementPicturePath();
  [[nodiscard]] static std::string GetTempImagePath();
  [[nodiscard]] static std::string GetPermanentImagePath();
  [[nodiscard]] static std::string GetLocalePath();
  [[nodiscard]] static std::string GetDebugTempDataPath();
  [[nodiscard]] static std::string GetConfigVersionPath();
  [[nodiscard]] static std::string GetLocaleVersionPath();
  [[nodiscard]] static std::string LocalFilePathInPersistent();
  [[nodiscard]] static std::string LocalVersionPathInStreaming();
  [[nodiscard]] static std::string LocalFilePathInStreaming();
  [[nodiscard]] static std::string StaticConfigZipPathInStreaming();
  [[nodiscard]] static std::string StaticConfigZipPathInPersistent();

  // The settings store. Write gives false (logged) when nothing was written.
  static bool WriteTempDataToDisk(const std::string& key, const Json& value);
  [[nodiscard]] static std::optional<Json> ReadTempDataFromDisk(const std::string& key);

  // The avatar cache data.
  static bool WriteAvatarDataToDisk(const std::string& key, const Json& value);
  [[nodiscard]] static std::optional<Json> ReadAvatarDataFromDisk(const std::string& key);
  // Empties P/UserAvatar/ and starts its data again with "bufferCount" 0 and
  // the former "todayDownloadCount".
  static void ClearAvatarBuffer();

  // The chosen server route, 0 when none is stored.
  static void SetSwitchedNetworkId(int id);
  [[nodiscard]] static int GetSwitchedNetworkId();

  // Deletes the downloaded data folders and marks the locale text as missing.
  static void ClearPersistentData();
  // Unpacks an add-on archive into P, with every entry checked first; false
  // (logged) when the archive is missing, damaged or refused.
  static bool DeCompressFile(const std::string& filePath);
};
