#pragma once
// Whole-file reads and writes, folder listings in a fixed order, folder trees,
// copies and moves, and the atomic replace that every writer of a file that
// must survive a crash uses.
//
// Listings are sorted by ordinal (byte-wise) name, so whatever walks a folder
// sees the same order on every device. Failures come back as errors with the
// system's code; Error::NotFound() tells a missing path from other failures.
#include "platform/io/Bytes.h"
#include "platform/io/Result.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zarn::io {

using Path = std::filesystem::path;

class Files {
public:
  [[nodiscard]] static Result<Bytes> ReadBytes(const Path& path);
  [[nodiscard]] static Result<std::string> ReadText(const Path& path);

  // Writes through a temporary file in the same folder, flushed to the disk and
  // renamed over path: a crash at any moment leaves the old content or the new,
  // never a mix. The folder must exist.
  static Status ReplaceAtomically(const Path& path, ByteView bytes);

  [[nodiscard]] static bool IsFile(const Path& path) noexcept;
  [[nodiscard]] static bool IsFolder(const Path& path) noexcept;

  // Direct files (or subfolders) of a folder, as full paths, sorted by name.
  [[nodiscard]] static Result<std::vector<Path>> ListFiles(const Path& folder);
  [[nodiscard]] static Result<std::vector<Path>> ListFolders(const Path& folder);

  static Status CreateFolders(const Path& folder);
  // Removes a file or a folder with everything in it; a missing path is fine.
  static Status RemoveTree(const Path& path);
  // Removes one file; a missing file is fine.
  static Status RemoveFile(const Path& path);

  // Copies a file through a temporary file and a rename, so a failed copy never
  // damages an existing target. Without overwrite an existing target is an
  // error (file exists).
  static Status Copy(const Path& from, const Path& to, bool overwrite);
  // Renames a file, replacing the target in one step; across file systems it
  // copies (atomically) and then removes the source.
  static Status Move(const Path& from, const Path& to);
  // Flushes everything written to the file system that holds path (a batch of
  // files renamed into place unflushed, see AtomicFileWriter).
  static Status FlushFileSystem(const Path& path);

  // Test seam: called on this thread after a temporary file is complete and
  // before it is renamed over its target. Returning false stops there, as a
  // crash would: the temporary file stays, the target is untouched and the
  // write reports an error. An empty function removes the hook.
  using BeforeRenameHook = std::function<bool(const Path& temporary, const Path& target)>;
  static void SetBeforeRenameHookForTesting(BeforeRenameHook hook);
};

// Writes one file through a temporary file beside it: nothing at the target
// changes until Commit, which flushes the data to the disk and renames it over
// the target. Destroyed without a successful Commit, it removes the temporary.
class AtomicFileWriter {
public:
  [[nodiscard]] static Result<AtomicFileWriter> Create(const Path& target);
  AtomicFileWriter(AtomicFileWriter&& other) noexcept;
  AtomicFileWriter& operator=(AtomicFileWriter&& other) noexcept;
  ~AtomicFileWriter();

  Status Write(ByteView bytes);
  // noReplace: fail (file exists) instead of replacing an existing target.
  Status Commit(bool noReplace = false);
  // Renames over the target without flushing first, for a batch of files that
  // the caller flushes at once afterwards (Files::FlushFileSystem); until then
  // a crash may leave the target empty.
  Status CommitUnflushed();
  [[nodiscard]] std::uint64_t BytesWritten() const noexcept { return written_; }

private:
  AtomicFileWriter(Path target, Path temporary, int fd) noexcept;
  void Discard() noexcept;
  Status Finish(bool noReplace, bool flush);
  Path target_;
  Path temporary_;
  int fd_ = -1;
  std::uint64_t written_ = 0;
};

}  // namespace zarn::io
