#pragma once
// File-system utilities of the asset-bundle code and the hot update: whole-file
// reads and writes, digests, folder walks, copies, moves and deletions,
// downloads to files, and zip archives. Static functions only; main thread or
// any background thread (nothing here is shared).
//
// Every write of a file goes through a temporary file and a rename, so a
// failure or a crash never replaces good data with a partial file. Reading a
// missing file never creates it. Extraction checks every entry first and
// refuses archives that would write outside their target (see
// platform/io/ZipExtraction.h).
//
// Failures are reported as each operation states: a false result with an
// error in the log, or a std::runtime_error with the message given.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace AssetBundleManagement {

class IOUtility {
public:
  using Bytes = std::vector<std::uint8_t>;
  using ByteView = std::span<const std::uint8_t>;
  // Called on the main thread when an asynchronous download ends.
  using DownloadCompleted = std::function<void(bool ok, const std::string& error)>;

  static constexpr char HEX_DIGITS[17] = "0123456789abcdef";

  // Files.
  // 32 lower-case hexadecimal digits; empty text for a missing file.
  [[nodiscard]] static std::string GetFileMD5(const std::string& path);
  [[nodiscard]] static std::string GetFormattedText(ByteView bytes);
  // Two missing files count as the same.
  [[nodiscard]] static bool IsSameFile(const std::string& a, const std::string& b);
  // No bytes for a missing file; throws when an existing file cannot be read.
  [[nodiscard]] static Bytes GetFileData(const std::string& path);
  static bool WriteTextFile(const std::string& path, std::string_view text);
  // Creates the parent folder. Without rewrite an existing file is an error.
  static bool WriteBytesToFile(ByteView data, const std::string& path, bool rewrite = true);
  // Throws when the source is missing.
  static bool ReplaceFile(const std::string& source, const std::string& target);

  // Folders. Listings are in ordinal name order.
  // True when the folder exists; otherwise creates it and gives false.
  static bool CheckDirectory(const std::string& path);
  // Empties the folder (it stays); false when it does not exist. Throws when
  // something cannot be deleted.
  static bool DeleteAllFiles(const std::string& path);
  static bool DeleteDiretory(const std::string& path);
  // The direct subfolders, then the subfolders of each of them, in turn.
  [[nodiscard]] static std::vector<std::string> GetAllDirectoryPaths(const std::string& path);
  // The direct files (less those whose extension, with its dot, equals
  // excluded), then those of each subfolder. Throws for a missing folder.
  [[nodiscard]] static std::vector<std::string> GetAllFilesInDirectory(const std::string& path,
                                                                      const std::string& excluded = {});
  // The file path less as many leading characters as the folder path has.
  [[nodiscard]] static std::string GetRelativePath(const std::string& file, const std::string& folder);
  // The direct files only; throws for a missing source.
  static void CopyDirectory(const std::string& source, const std::string& target);
  // Everything; files below the first level are always replaced. Throws on failure.
  static void DirectoryCopy(const std::string& source, const std::string& target, bool overwrite = true);
  // Moves the direct files and copies the subfolders (which stay in the source).
  static void DirectoryMove(const std::string& source, const std::string& target);

  // Downloads (GET). The server certificate is verified; an error status is a failure.
  // Throws on failure.
  [[nodiscard]] static Bytes DownloadData(const std::string& address);
  static bool DownloadFile(const std::string& address, const std::string& path);
  // Start the download and give true at once; completion is logged.
  static bool DownloadFileAsync(const std::string& address, const std::string& path);
  static bool DownloadFileAsync(const std::string& address, const std::string& path, DownloadCompleted completed);

  // Zip archives.
  // False for no bytes; throws when the archive is damaged or refused.
  static bool ExtractZipFile(ByteView bytes, const std::string& target);
  // Backslashes in entry names are taken as separators. Throws when the archive
  // is missing; false (logged) for any other failure.
  static bool ExtractZipFile(const std::string& archive, const std::string& target, bool replace = true,
                             const std::string& password = {});
  // Appends ".jpg" to the archive name unless it ends so; level 9.
  static bool CompressZip(const std::string& path, const std::vector<std::string>& paths);
  // Level 0 stores; a password encrypts every entry with AES-256. Throws for a
  // missing source folder.
  static bool CompressDiretoryIntoZip(const std::string& path, const std::string& source, int level = 0,
                                      const std::string& password = {});
};

}  // namespace AssetBundleManagement
