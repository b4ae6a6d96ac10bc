/*
 * Builds the game's paths under the persistent and streaming folders, reads and writes whole files
 * there, and keeps small key/value stores as JSON files. Store access goes through ReadMember and
 * WriteMember, which both start with LoadStore, so a damaged file is dealt with in one place
 * whichever call meets it first. The one state kept in memory is the connection object, whose
 * callbacks supply the locale for file names and receive the chosen route. File failures are
 * logged here and reach callers only as false, an absent value, an empty list or a default.
 */
#include "shell/DiskManager.h"

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/io/Files.h"
#include "platform/io/Json.h"
#include "platform/io/ZipExtraction.h"
#include "platform/io/ZipReader.h"

namespace {

namespace io = zarn::io;
namespace fs = std::filesystem;
using zarn::engine::Log;
using Json = DiskManager::Json;

// Built on first use, so it can be reached during static initialisation. Both callbacks start
// empty and must be tested before each call.
DiskManagerConnection& Connection() {
  static DiskManagerConnection connection;
  return connection;
}

std::string Persistent(std::string_view name) {
  return (fs::path(zarn::engine::Application::PersistentDataPath()) / name).string();
}

std::string Streaming(std::string_view name) {
  return (fs::path(zarn::engine::Application::StreamingAssetsPath()) / name).string();
}

// The path is returned even when the folder could not be created; that failure is only logged, and
// the caller meets it on its next file access.
std::string Folder(std::string_view name) {
  std::string path = Persistent(name);
  DiskManager::CheckAndCreateFolder(path);
  return path;
}

// Without a locale callback the name part is empty, so LocalFilePathInPersistent then ends in
// "Locales/.bbb".
std::string Locale() { return Connection().locale ? Connection().locale() : std::string(); }

// The JSON object of a store file. Missing or empty text is an empty store; a
// file that does not hold an object is moved aside and the store starts again;
// a file that cannot be read gives nothing, so that no write follows.
std::optional<Json> LoadStore(const fs::path& file) {
  auto text = io::Files::ReadText(file);
  if (!text) {
    if (text.error().NotFound()) return Json::object();
    Log::Error("{}", text.error().message);
    return std::nullopt;
  }
  // Blank text is caught before parsing so that it counts as an empty store and is not moved aside
  // as damaged.
  if (text->find_first_not_of(" \t\r\n") == std::string::npos) return Json::object();
  // Preset for text that parses but holds something else, such as an array.
  std::string error = "not a JSON object";
  auto value = io::ParseJson(*text, &error);
  if (value && value->is_object()) return std::move(*value);
  // The suffix is added to the full name, giving for example "TemporaryData.json.corrupt".
  fs::path aside = file.string() + ".corrupt";
  // If the damaged file cannot be moved, giving nothing stops WriteMember from replacing it, so
  // its content stays on disk.
  if (auto moved = io::Files::Move(file, aside); !moved) {
    Log::Error("{} is damaged ({}) and cannot be moved aside: {}", file.string(), error, moved.error().message);
    return std::nullopt;
  }
  Log::Warning("{} is damaged ({}); moved to {} and started again empty", file.string(), error, aside.string());
  return Json::object();
}

// An absent result means either that the key is missing or that the store could not be loaded.
// Even this read can move a damaged file aside.
std::optional<Json> ReadMember(const fs::path& file, const std::string& key) {
  auto store = LoadStore(file);
  if (!store) return std::nullopt;
  auto it = store->find(key);
  if (it == store->end()) return std::nullopt;
  return std::move(*it);
}

// Loads the whole store, sets one member and writes everything back: {"a":1} with key "b" and
// value 2 becomes {"a":1,"b":2}. Nothing locks the file between load and write, so overlapping
// writers could lose each other's keys.
bool WriteMember(const fs::path& file, const std::string& key, const Json& value) {
  if (auto created = io::Files::CreateFolders(file.parent_path()); !created) {
    Log::Error("{}", created.error().message);
    return false;
  }
  auto store = LoadStore(file);
  if (!store) return false;
  (*store)[key] = value;
  if (auto written = io::Files::ReplaceAtomically(file, io::AsBytes(io::DumpJson(*store))); !written) {
    Log::Error("{}", written.error().message);
    return false;
  }
  return true;
}

fs::path TempStoreFile() { return fs::path(DiskManager::TemporaryData_Path()) / DiskManager::TemporaryDataFile_Name; }
fs::path NetworkFile() { return fs::path(DiskManager::TemporaryData_Path()) / DiskManager::NetWorkConfigFlie_Name; }
fs::path AvatarFile() { return fs::path(DiskManager::UserAvatarData_Path()) / DiskManager::UserAvatarDataFile_Name; }

}  // namespace

std::string DiskManager::TemporaryData_Path() { return Persistent("TemporaryData"); }
std::string DiskManager::UserAvatarData_Path() { return Persistent("UserAvatar") + "/"; }

void DiskManager::SetConnection(DiskManagerConnection connection) { Connection() = std::move(connection); }

bool DiskManager::IsFileExists(const std::string& path) { return io::Files::IsFile(path); }

void DiskManager::DeleteFile(const std::string& fullName) {
  if (auto removed = io::Files::RemoveFile(fullName); !removed) Log::Error("{}", removed.error().message);
}

std::vector<std::string> DiskManager::GetFiles(const std::string& path) {
  std::vector<std::string> out;
  auto files = io::Files::ListFiles(path);
  if (!files) {
    Log::Error("{}", files.error().message);
    return out;
  }
  for (const auto& file : *files) out.push_back(file.string());
  return out;
}

// The result tells whether the folder was already there, not whether it is usable now: false
// follows both a successful creation and a failed one.
bool DiskManager::CheckAndCreateFolder(const std::string& path) {
  if (io::Files::IsFolder(path)) return true;
  if (auto created = io::Files::CreateFolders(path); !created) Log::Error("{}", created.error().message);
  return false;
}

// A missing file is an ordinary case and is not logged; other read errors are.
std::optional<std::string> DiskManager::ReadFile(const std::string& path) {
  auto text = io::Files::ReadText(path);
  if (!text) {
    if (!text.error().NotFound()) Log::Error("{}", text.error().message);
    return std::nullopt;
  }
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (text->starts_with(kBom)) text->erase(0, kBom.size());
  return std::move(*text);
}

bool DiskManager::WriteFile(const std::string& path, std::string_view text) {
  if (auto written = io::Files::ReplaceAtomically(path, io::AsBytes(text)); !written) {
    Log::Error("{}", written.error().message);
    return false;
  }
  return true;
}

std::string DiskManager::GetConfigPath() { return Folder("Configures"); }
std::string DiskManager::GetBinaryPath() { return Folder("Binaries"); }
std::string DiskManager::GetAnnouncementPicturePath() { return Folder("AnnouncementPicture"); }
std::string DiskManager::GetTempImagePath() { return Folder("TempImage"); }
std::string DiskManager::GetPermanentImagePath() { return Folder("PermanentImage"); }
std::string DiskManager::GetLocalePath() { return Folder("Locales"); }
std::string DiskManager::GetDebugTempDataPath() { return Folder("DebugTempData"); }
std::string DiskManager::GetConfigVersionPath() { return GetConfigPath() + "/version.json"; }
std::string DiskManager::GetLocaleVersionPath() { return GetConfigPath() + "/locale.json"; }
std::string DiskManager::LocalFilePathInPersistent() { return GetLocalePath() + "/" + Locale() + ".bbb"; }
std::string DiskManager::LocalVersionPathInStreaming() { return Streaming("Configs/locale.json"); }
std::string DiskManager::LocalFilePathInStreaming() { return Streaming("Configs/" + Locale() + ".bbb"); }
std::string DiskManager::StaticConfigZipPathInStreaming() { return Streaming("Configs/StaticConfigs.zip"); }
// Unlike the Folder-based getters, this does not create "tempExtract".
std::string DiskManager::StaticConfigZipPathInPersistent() { return Persistent("tempExtract/StaticConfigs.zip"); }

bool DiskManager::WriteTempDataToDisk(const std::string& key, const Json& value) {
  return WriteMember(TempStoreFile(), key, value);
}

std::optional<Json> DiskManager::ReadTempDataFromDisk(const std::string& key) { return ReadMember(TempStoreFile(), key); }

bool DiskManager::WriteAvatarDataToDisk(const std::string& key, const Json& value) {
  return WriteMember(AvatarFile(), key, value);
}

std::optional<Json> DiskManager::ReadAvatarDataFromDisk(const std::string& key) { return ReadMember(AvatarFile(), key); }

void DiskManager::ClearAvatarBuffer() {
  // Must be read before the loop, because the store file lies in the folder being emptied. With
  // "bufferCount" 12 and "todayDownloadCount" 3 stored, the new file holds 0 and 3; a missing or
  // non-integer count becomes 0.
  auto count = ReadAvatarDataFromDisk("todayDownloadCount");
  int todayDownloadCount = count ? io::JsonAs<int>(*count).value_or(0) : 0;
  std::error_code ec;
  // With the error code, a folder that cannot be opened gives an empty range instead of an
  // exception; WriteMember then creates the folder if it is missing.
  for (const auto& entry : fs::directory_iterator(UserAvatarData_Path(), ec)) {
    if (auto removed = io::Files::RemoveTree(entry.path()); !removed) Log::Error("{}", removed.error().message);
  }
  WriteAvatarDataToDisk("bufferCount", 0);
  WriteAvatarDataToDisk("todayDownloadCount", todayDownloadCount);
}

// The live route changes first and does not depend on the store: a failed write is logged, but the
// new id stays in use until it is set again.
void DiskManager::SetSwitchedNetworkId(int id) {
  if (Connection().setSwitchedNetworkId) Connection().setSwitchedNetworkId(id);
  WriteMember(NetworkFile(), "NetworkId", id);
}

// A stored 0, a missing id and an unusable one all give 0; only a value of the wrong type adds a
// warning here.
int DiskManager::GetSwitchedNetworkId() {
  auto stored = ReadMember(NetworkFile(), "NetworkId");
  if (!stored) return 0;
  auto id = io::JsonAs<int>(*stored);
  if (!id) Log::Warning("{}: \"NetworkId\" is not an integer ({})", NetworkFile().string(), io::DumpJson(*stored));
  return id.value_or(0);
}

// Folders outside this list, such as "TemporaryData", "UserAvatar" and "PermanentImage", are kept,
// so settings and the chosen route survive. A folder that cannot be removed is logged and the loop
// goes on.
void DiskManager::ClearPersistentData() {
  for (const char* name : {"Configures", "Binaries", "Locales", "DebugTempData", "AssetBundles", "Lua", "TempImage"}) {
    const auto path = Persistent(name);
    // The name is the folder's; a file standing there would only make later
    // writes into the folder fail, so it goes too, but not unnoticed.
    if (io::Files::IsFile(path)) Log::Warning("\"{}\" is a file where a data folder belongs; removing it", path);
    if (auto removed = io::Files::RemoveTree(path); !removed) Log::Error("{}", removed.error().message);
  }
  WriteTempDataToDisk("isLanguageDownLoaded", false);
}

bool DiskManager::DeCompressFile(const std::string& filePath) {
  if (filePath.empty() || !io::Files::IsFile(filePath)) {
    Log::Warning("add-on archive \"{}\" not found; nothing unpacked", filePath);
    return false;
  }
  auto archive = io::ZipReader::OpenFile(filePath);
  // An archive that fails to open has its error turned into a Status, so the check below handles
  // opening and extraction failures alike.
  auto extracted = archive ? io::ExtractZip(*archive, zarn::engine::Application::PersistentDataPath())
                           : io::Status(archive.error());
  if (!extracted) {
    Log::Error("cannot unpack \"{}\": {}", filePath, extracted.error().message);
    return false;
  }
  return true;
}
