/*
 * Does file, folder, download and zip work on top of the platform io layer, whose calls report
 * failure as values. Small helpers turn those values into exceptions, which a public method either
 * lets through or catches, logs and answers with false, so a caller must know which of the two
 * applies. The recursive file listing feeds both archive builders, and single-file writes and
 * downloads create the parent folder first. Results of asynchronous downloads travel through the
 * main-thread queue before they reach the caller's callback.
 */
#include "shell/IOUtility.h"

#include "platform/engine/Log.h"
#include "platform/io/Crypto.h"
#include "platform/io/Files.h"
#include "platform/io/HttpClient.h"
#include "platform/io/ZipExtraction.h"
#include "platform/io/ZipReader.h"
#include "platform/io/ZipWriter.h"
#include "shell/DoOnMainThread.h"

#include <fmt/core.h>

#include <stdexcept>

namespace AssetBundleManagement {
namespace {

namespace io = zarn::io;
namespace fs = std::filesystem;
using zarn::engine::Log;

[[noreturn]] void Fail(const std::string& message) { throw std::runtime_error(message); }

// Carries a failed status out of nested steps as an exception with the same message, so the
// methods that catch need a single place to log and return false.
void Check(const io::Status& status) {
  if (!status) Fail(status.error().message);
}

// A listing that fails throws, so an empty vector means that the folder was listed and holds no
// files.
std::vector<io::Path> FilesOf(const io::Path& folder) {
  auto files = io::Files::ListFiles(folder);
  if (!files) Fail(files.error().message);
  return std::move(*files);
}

std::vector<io::Path> FoldersOf(const io::Path& folder) {
  auto folders = io::Files::ListFolders(folder);
  if (!folders) Fail(folders.error().message);
  return std::move(*folders);
}

// Asynchronous downloads share one client whose results go to the main thread.
io::HttpClient& AsyncClient() {
  // The queue is made first, so that it outlives the client's worker at exit.
  (void)ZarnDaemon::DoOnMainThread::PendingCount();
  // The client hands each completion to this function as an action, so the completion runs when
  // the main thread next takes over its queue, not on the client's worker.
  static io::HttpClient client([](std::function<void()> action) {
    ZarnDaemon::DoOnMainThread::EnqueueToMainThread(std::move(action));
  });
  return client;
}

io::HttpRequest Get(const std::string& address) {
  io::HttpRequest request;
  request.url = address;
  return request;
}

// A bare name such as a.txt has an empty parent path; nothing is created for it, and the file
// lands in the current folder.
void CreateParent(const std::string& path) {
  auto parent = io::Path(path).parent_path();
  if (!parent.empty()) Check(io::Files::CreateFolders(parent));
}

// The comparison is case-sensitive and adds to an existing extension instead of replacing it:
// a.jpg stays, a.zip becomes a.zip.jpg and a.JPG becomes a.JPG.jpg.
std::string ZipName(const std::string& path) {
  return io::Path(path).extension() == ".jpg" ? path : path + ".jpg";
}

// A folder's path without a trailing separator.
io::Path FolderPath(const std::string& folder) {
  // A path such as a/b/ has an empty filename, and its parent path is a/b. CompressZip needs this
  // form, because it takes the folder's own name from filename().
  io::Path path(folder);
  return path.has_filename() ? path : path.parent_path();
}

// Entry name of a file below a folder: its relative path with "/".
std::string EntryName(const std::string& file, const io::Path& folder) {
  // Works on the text of the paths without touching the disk: /x/pics/a/b.txt against /x/pics
  // gives a/b.txt. Both paths must be absolute or both relative, otherwise the result is empty.
  return io::Path(file).lexically_relative(folder).generic_string();
}

}  // namespace

std::string IOUtility::GetFileMD5(const std::string& path) {
  auto digest = io::Md5HexOfFile(path);
  if (digest) return *digest;
  // A missing file is an ordinary answer and stays out of the log; other failures are logged,
  // though the caller gets the same empty text.
  if (!digest.error().NotFound()) Log::Error("{}", digest.error().message);
  return {};
}

std::string IOUtility::GetFormattedText(ByteView bytes) { return io::HexLower(bytes); }

bool IOUtility::IsSameFile(const std::string& a, const std::string& b) { return GetFileMD5(a) == GetFileMD5(b); }

IOUtility::Bytes IOUtility::GetFileData(const std::string& path) {
  auto bytes = io::Files::ReadBytes(path);
  if (bytes) return std::move(*bytes);
  // Absence gives an empty result, which looks the same as an existing file of length 0; callers
  // that must tell them apart have to check for the file themselves.
  if (bytes.error().NotFound()) return {};
  Fail(bytes.error().message);
}

bool IOUtility::WriteTextFile(const std::string& path, std::string_view text) {
  return WriteBytesToFile(io::AsBytes(text), path, true);
}

bool IOUtility::WriteBytesToFile(ByteView data, const std::string& path, bool rewrite) {
  // symlink_status looks at the link itself, so a link whose target is gone still counts as an
  // existing file and is not overwritten.
  if (!rewrite && fs::exists(fs::symlink_status(path))) {
    Log::Error("file {} has exsited!!!", path);
    return false;
  }
  try {
    CreateParent(path);
    Check(io::Files::ReplaceAtomically(path, data));
    return true;
  } catch (const std::exception& e) {
    Log::Error("{}", e.what());
    return false;
  }
}

bool IOUtility::ReplaceFile(const std::string& source, const std::string& target) {
  // Checked before the try block, so a missing source throws before the target's folder is
  // created, while later copy failures are logged and give false.
  if (!io::Files::IsFile(source)) Fail(fmt::format("replace file exception : source file \"{}\" is not exsit", source));
  try {
    CreateParent(target);
    Check(io::Files::Copy(source, target, true));
    return true;
  } catch (const std::exception& e) {
    Log::Error("{}", e.what());
    return false;
  }
}

bool IOUtility::CheckDirectory(const std::string& path) {
  if (io::Files::IsFolder(path)) return true;
  Check(io::Files::CreateFolders(path));
  return false;
}

bool IOUtility::DeleteAllFiles(const std::string& path) {
  if (!io::Files::IsFolder(path)) return false;
  std::error_code ec;
  // The error_code form keeps the iterator from throwing its own exception, so that the message
  // can name the folder.
  fs::directory_iterator entries(path, ec);
  if (ec) Fail(fmt::format("cannot list folder \"{}\": {}", path, ec.message()));
  // A link is removed itself, never what it points at.
  for (const auto& entry : entries) Check(io::Files::RemoveTree(entry.path()));
  return true;
}

bool IOUtility::DeleteDiretory(const std::string& path) {
  try {
    DeleteAllFiles(path);
  } catch (const std::exception& e) {
    Fail(e.what());
  }
  return true;
}

std::vector<std::string> IOUtility::GetAllDirectoryPaths(const std::string& path) {
  std::vector<std::string> out;
  auto direct = FoldersOf(path);
  for (const auto& folder : direct) out.push_back(folder.string());
  // The direct folders are already listed, so each recursion adds just what lies deeper, one whole
  // subtree after another. With a/x/y and b/z below the path the order is a, b, a/x, a/x/y, b/z.
  for (const auto& folder : direct) {
    auto below = GetAllDirectoryPaths(folder.string());
    out.insert(out.end(), below.begin(), below.end());
  }
  return out;
}

// The exclusion is passed down to every level and compares the exact extension: .txt leaves out
// a.txt but keeps a.TXT. A subfolder that vanishes during the walk makes the whole call throw.
std::vector<std::string> IOUtility::GetAllFilesInDirectory(const std::string& path, const std::string& excluded) {
  if (!io::Files::IsFolder(path)) Fail(fmt::format("Directory \"{}\" is not exist", path));
  std::vector<std::string> out;
  for (const auto& file : FilesOf(path))
    if (excluded.empty() || file.extension() != excluded) out.push_back(file.string());
  for (const auto& folder : FoldersOf(path)) {
    auto below = GetAllFilesInDirectory(folder.string(), excluded);
    out.insert(out.end(), below.begin(), below.end());
  }
  return out;
}

// Cuts by length alone and does not check that the file lies below the folder. /data/a/b.txt with
// /data loses 5 characters and gives /a/b.txt, leading separator included; a folder text as long
// as the file's or longer gives empty text.
std::string IOUtility::GetRelativePath(const std::string& file, const std::string& folder) {
  return folder.size() < file.size() ? file.substr(folder.size()) : std::string();
}

void IOUtility::CopyDirectory(const std::string& source, const std::string& target) {
  if (!io::Files::IsFolder(source)) Fail(fmt::format("CopyDirectory exception : \"{}\" is not exsit", source));
  Check(io::Files::CreateFolders(target));
  // A copy failure that ReplaceFile logs and answers with false does not stop the loop; the
  // remaining files are still copied.
  for (const auto& file : FilesOf(source)) ReplaceFile(file.string(), (io::Path(target) / file.filename()).string());
}

// The target must lie outside the source: it is created before the subfolders are listed, so a
// target inside would be found and copied into itself again. The first failure throws and leaves
// what was copied so far in place.
void IOUtility::DirectoryCopy(const std::string& source, const std::string& target, bool overwrite) {
  Check(io::Files::CreateFolders(target));
  for (const auto& file : FilesOf(source)) Check(io::Files::Copy(file, io::Path(target) / file.filename(), overwrite));
  for (const auto& folder : FoldersOf(source))
    DirectoryCopy(folder.string(), (io::Path(target) / folder.filename()).string(), true);
}

void IOUtility::DirectoryMove(const std::string& source, const std::string& target) {
  Check(io::Files::CreateFolders(target));
  // Files move one at a time, so a failure throws with the earlier ones already in the target and
  // the rest still in the source.
  for (const auto& file : FilesOf(source)) Check(io::Files::Move(file, io::Path(target) / file.filename()));
  for (const auto& folder : FoldersOf(source))
    DirectoryCopy(folder.string(), (io::Path(target) / folder.filename()).string(), true);
}

IOUtility::Bytes IOUtility::DownloadData(const std::string& address) {
  auto result = io::HttpClient::Fetch(Get(address));
  if (!result.ok) Fail(result.error);
  return std::move(result.body);
}

bool IOUtility::DownloadFile(const std::string& address, const std::string& path) {
  // The folder is prepared before the request, so a path that cannot be created costs no network
  // traffic.
  try {
    CreateParent(path);
  } catch (const std::exception& e) {
    Log::Error("{}", e.what());
    return false;
  }
  auto result = io::HttpClient::FetchToFile(Get(address), path);
  if (!result.ok) {
    Log::Error("{}", result.error);
    return false;
  }
  Log::Message("file : {} has been download to {}", address, path);
  return true;
}

bool IOUtility::DownloadFileAsync(const std::string& address, const std::string& path) {
  return DownloadFileAsync(address, path, [address, path](bool ok, const std::string& error) {
    if (!ok) Log::Error("{}", error);
    Log::Message("\"{}\" download to \"{}\"", address, path);
  });
}

bool IOUtility::DownloadFileAsync(const std::string& address, const std::string& path, DownloadCompleted completed) {
  try {
    CreateParent(path);
  } catch (const std::exception& e) {
    // The folder's failure becomes the download's, reported the same way.
    if (completed)
      ZarnDaemon::DoOnMainThread::EnqueueToMainThread([completed, error = std::string(e.what())] { completed(false, error); });
    // True as for a started download: the failure reaches the caller through completed, run from
    // the queue and not inside this call. An empty callback gets no report.
    return true;
  }
  AsyncClient().Download(Get(address), path, [completed = std::move(completed)](io::HttpResult result) {
    if (completed) completed(result.ok, result.error);
  });
  return true;
}

bool IOUtility::ExtractZipFile(ByteView bytes, const std::string& target) {
  if (bytes.empty()) return false;
  // The view does not own its bytes, so the reader is given a vector copied from it.
  auto archive = io::ZipReader::OpenBytes(io::Bytes(bytes.begin(), bytes.end()));
  if (!archive) Fail(archive.error().message);
  Check(io::ExtractZip(*archive, target));
  return true;
}

bool IOUtility::ExtractZipFile(const std::string& archivePath, const std::string& target, bool replace,
                               const std::string& password) {
  if (!io::Files::IsFile(archivePath)) Fail(fmt::format("zip file : {} is not exsit!!!", archivePath));
  auto archive = io::ZipReader::OpenFile(archivePath, password);
  io::ZipExtractOptions options;
  options.replaceExisting = replace;
  options.backslashIsSeparator = true;
  // A failed open is turned into a failed status, so opening and extracting share one branch for
  // the log and the false result.
  auto extracted = archive ? io::ExtractZip(*archive, target, options) : io::Status(archive.error());
  if (!extracted) {
    Log::Error("{}", extracted.error().message);
    return false;
  }
  Log::Message("file \"{}\" extract to \"{}\" complete", archivePath, target);
  return true;
}

bool IOUtility::CompressZip(const std::string& path, const std::vector<std::string>& paths) {
  try {
    auto writer = io::ZipWriter::Create(ZipName(path));
    if (!writer) Fail(writer.error().message);
    // A path that is neither a folder nor a file adds no entry and does not fail the archive.
    for (const auto& entry : paths) {
      if (io::Files::IsFolder(entry)) {
        // Entries of a folder keep its name in front: /x/pics/ holding a/b.txt gives pics/a/b.txt,
        // while a single file /x/c.txt becomes c.txt.
        io::Path folder = FolderPath(entry);
        for (const auto& file : GetAllFilesInDirectory(entry))
          Check(writer->AddFile(folder.filename().string() + "/" + EntryName(file, folder), file));
      } else if (io::Files::IsFile(entry)) {
        Check(writer->AddFile(io::Path(entry).filename().string(), entry));
      }
    }
    // Closing can fail too, so its status decides the result like that of each added file.
    Check(writer->Close());
    return true;
  } catch (const std::exception& e) {
    Log::Error("{}", e.what());
    return false;
  }
}

bool IOUtility::CompressDiretoryIntoZip(const std::string& path, const std::string& source, int level,
                                        const std::string& password) {
  std::string archivePath = ZipName(path);
  // The old archive is replaced only once the new one is complete.
  if (io::Files::IsFile(archivePath)) Log::Warning("Zip Exeption : file \"{}\" has been delete !!!", archivePath);
  if (!io::Files::IsFolder(source)) Fail(fmt::format("Zip Exeption : source directory \"{}\" is not exist !!!", source));
  try {
    io::ZipEntryOptions options;
    options.level = level;
    // With an empty password the encryption option keeps its default.
    if (!password.empty()) {
      options.encryption = io::ZipEncryption::Aes256;
      options.password = password;
    }
    auto writer = io::ZipWriter::Create(archivePath);
    if (!writer) Fail(writer.error().message);
    for (const auto& file : GetAllFilesInDirectory(source))
      Check(writer->AddFile(EntryName(file, FolderPath(source)), file, options));
    Check(writer->Close());
    return true;
  } catch (const std::exception& e) {
    Log::Error("{}", e.what());
    return false;
  }
}

}  // namespace AssetBundleManagement
