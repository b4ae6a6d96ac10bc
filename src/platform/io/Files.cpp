/*
 * Reads, lists, copies, moves and removes files through POSIX calls and std::filesystem, and
 * reports failures with the path and the system's error. New content goes through
 * AtomicFileWriter: Create opens a temporary beside the target, Write appends to it, and a commit
 * closes it and puts it in the target's place. Readers of the target thus see the old content or
 * the new, and a writer dropped before its commit removes its temporary. ReplaceAtomically and
 * Copy build on that writer, and Move falls back to Copy between file systems.
 */
#include "platform/io/Files.h"

#include <fmt/core.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarn::io {
namespace fs = std::filesystem;
namespace {

// One per thread, so a hook affects only the commits made on the thread that set it.
thread_local Files::BeforeRenameHook beforeRenameHook;

Error SystemError(std::string_view what, const Path& path, std::error_code code) {
  return Error{fmt::format("{} \"{}\": {}", what, path.string(), code.message()), code};
}
// Reads errno itself, so call it straight after the failed call, before anything else can change
// errno.
Error ErrnoError(std::string_view what, const Path& path) {
  return SystemError(what, path, std::error_code(errno, std::generic_category()));
}

// Closes a descriptor when it goes out of scope.
struct Descriptor {
  // Negative after a failed open. The destructor then does nothing, so callers can build the guard
  // first and test it afterwards.
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// A write may take only part of the bytes: if 4 of 10 are accepted, the loop goes on with the
// other 6. On false, errno still holds the reason for the caller to report.
bool WriteAll(int fd, ByteView bytes) {
  const auto* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// Makes a rename in folder durable.
void SyncFolder(const Path& folder) {
  // A bare file name has an empty parent path, which stands for the current folder. Failures are
  // ignored here, because the rename has already happened.
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

Result<std::vector<Path>> List(const Path& folder, bool folders) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return SystemError("cannot list folder", folder, ec);
  std::vector<Path> out;
  for (const auto& entry : it) {
    std::error_code typeError;
    // The type is that of a link's target. An entry whose type cannot be read matches neither kind
    // and is skipped without failing the listing.
    bool match = folders ? entry.is_directory(typeError) : entry.is_regular_file(typeError);
    if (match) out.push_back(entry.path());
  }
  // The system gives entries in no fixed order; sorting by the names' bytes makes the result
  // repeatable and independent of the locale.
  std::sort(out.begin(), out.end(),
            [](const Path& a, const Path& b) { return a.filename().native() < b.filename().native(); });
  return out;
}

}  // namespace

Result<Bytes> Files::ReadBytes(const Path& path) {
  Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) return ErrnoError("cannot open", path);
  Bytes out;
  struct stat info {};
  // The size is only a hint for the reservation. Reading goes on until read returns 0, so a file
  // that grows or reports size 0 is still read to its end.
  if (::fstat(file.fd, &info) == 0 && info.st_size > 0) out.reserve(static_cast<std::size_t>(info.st_size));
  std::uint8_t chunk[64 * 1024];
  for (;;) {
    ssize_t n = ::read(file.fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      // The error is built before the descriptor's destructor runs, so its close cannot disturb
      // errno.
      return ErrnoError("cannot read", path);
    }
    if (n == 0) break;
    out.insert(out.end(), chunk, chunk + n);
  }
  return out;
}

Result<std::string> Files::ReadText(const Path& path) {
  auto bytes = ReadBytes(path);
  if (!bytes) return bytes.error();
  return std::string(AsText(*bytes));
}

Status Files::ReplaceAtomically(const Path& path, ByteView bytes) {
  auto writer = AtomicFileWriter::Create(path);
  if (!writer) return writer.error();
  // Leaving early destroys the writer, which removes the temporary; the target keeps its old
  // content.
  if (auto written = writer->Write(bytes); !written) return written;
  return writer->Commit();
}

bool Files::IsFile(const Path& path) noexcept {
  std::error_code ec;
  // The overload with an error code does not throw for a failed query; a missing or unreachable
  // path just counts as false.
  return fs::is_regular_file(path, ec);
}

bool Files::IsFolder(const Path& path) noexcept {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

Result<std::vector<Path>> Files::ListFiles(const Path& folder) { return List(folder, false); }
Result<std::vector<Path>> Files::ListFolders(const Path& folder) { return List(folder, true); }

Status Files::CreateFolders(const Path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return SystemError("cannot create folder", folder, ec);
  // Catches a path that exists as something other than a folder, in case create_directories
  // reported no error for it.
  if (!IsFolder(folder)) return SystemError("cannot create folder", folder, std::make_error_code(std::errc::not_a_directory));
  return {};
}

Status Files::RemoveTree(const Path& path) {
  std::error_code ec;
  // A path that does not exist is no error for remove_all, so removing it again succeeds.
  fs::remove_all(path, ec);
  if (ec) return SystemError("cannot remove", path, ec);
  return {};
}

Status Files::RemoveFile(const Path& path) {
  // A file that is already gone counts as removed, so the call can be repeated.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return ErrnoError("cannot remove", path);
  return {};
}

Status Files::Copy(const Path& from, const Path& to, bool overwrite) {
  Descriptor source{::open(from.c_str(), O_RDONLY | O_CLOEXEC)};
  if (source.fd < 0) return ErrnoError("cannot open", from);
  // symlink_status looks at the link itself, so even a dangling link counts as existing. This
  // check only spares a useless copy: the target may still appear meanwhile, so the commit below
  // checks again.
  if (!overwrite && fs::exists(fs::symlink_status(to)))
    return SystemError("cannot copy to", to, std::make_error_code(std::errc::file_exists));
  auto writer = AtomicFileWriter::Create(to);
  if (!writer) return writer.error();
  std::uint8_t chunk[64 * 1024];
  for (;;) {
    ssize_t n = ::read(source.fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return ErrnoError("cannot read", from);
    }
    if (n == 0) break;
    if (auto written = writer->Write({chunk, static_cast<std::size_t>(n)}); !written) return written;
  }
  return writer->Commit(!overwrite);
}

Status Files::Move(const Path& from, const Path& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) {
    SyncFolder(to.parent_path());
    return {};
  }
  // EXDEV means the two paths lie on different file systems, where rename cannot work; any other
  // error is final.
  if (errno != EXDEV) return ErrnoError(fmt::format("cannot move \"{}\" to", from.string()), to);
  if (auto copied = Copy(from, to, true); !copied) return copied;
  // The source goes only once the copy is committed. If this removal fails, both files exist and
  // the error is returned.
  return RemoveFile(from);
}

Status Files::FlushFileSystem(const Path& path) {
  Descriptor any{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (any.fd < 0) return ErrnoError("cannot open", path);
  // syncfs flushes the whole file system holding the descriptor, so one call covers any number of
  // files written there with CommitUnflushed.
  if (::syncfs(any.fd) != 0) return ErrnoError("cannot flush the file system of", path);
  return {};
}

void Files::SetBeforeRenameHookForTesting(BeforeRenameHook hook) { beforeRenameHook = std::move(hook); }

Result<AtomicFileWriter> AtomicFileWriter::Create(const Path& target) {
  static std::atomic<unsigned> counter{0};
  // A dot-name beside the target: same folder, so the rename never crosses a
  // file system; unique per process and call, so writers never share one.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The name is shortened so that the temporary's stays within NAME_MAX.
    Path temporary = target.parent_path() / fmt::format(".{}.{}-{}.tmp", target.filename().string().substr(0, 200),
                                                        ::getpid(), counter.fetch_add(1));
    // O_EXCL refuses a name that exists, such as one left by an earlier process with the same id.
    // The next attempt then takes a new counter value.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) return AtomicFileWriter(target, std::move(temporary), fd);
    if (errno != EEXIST) return ErrnoError("cannot create a temporary file for", target);
  }
  return SystemError("cannot create a temporary file for", target, std::make_error_code(std::errc::file_exists));
}

AtomicFileWriter::AtomicFileWriter(Path target, Path temporary, int fd) noexcept
    : target_(std::move(target)), temporary_(std::move(temporary)), fd_(fd) {}

AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&& other) noexcept
    : target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      fd_(std::exchange(other.fd_, -1)),
      written_(other.written_) {
  // A moved-from path has an unspecified value. Clearing it, with the descriptor at -1, leaves the
  // other writer's destructor nothing to close or unlink.
  other.temporary_.clear();
}

AtomicFileWriter& AtomicFileWriter::operator=(AtomicFileWriter&& other) noexcept {
  if (this != &other) {
    // An uncommitted temporary of this writer is closed and removed before the other's is taken
    // over.
    Discard();
    target_ = std::move(other.target_);
    temporary_ = std::move(other.temporary_);
    other.temporary_.clear();
    fd_ = std::exchange(other.fd_, -1);
    written_ = other.written_;
  }
  return *this;
}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

// Harmless to repeat: the descriptor becomes -1 and the name empty. After a successful commit both
// are so already, and the target is not touched.
void AtomicFileWriter::Discard() noexcept {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

Status AtomicFileWriter::Write(ByteView bytes) {
  if (fd_ < 0) return SystemError("cannot write", target_, std::make_error_code(std::errc::bad_file_descriptor));
  if (!WriteAll(fd_, bytes)) return ErrnoError("cannot write", temporary_);
  // Counts only calls that wrote all their bytes; a failed call may have left some in the
  // temporary.
  written_ += bytes.size();
  return {};
}

Status AtomicFileWriter::Commit(bool noReplace) { return Finish(noReplace, true); }

// Still swaps the file in one step for readers, but a power loss may lose the content until the
// file system is flushed.
Status AtomicFileWriter::CommitUnflushed() { return Finish(false, false); }

Status AtomicFileWriter::Finish(bool noReplace, bool flush) {
  if (fd_ < 0) return SystemError("cannot write", target_, std::make_error_code(std::errc::bad_file_descriptor));
  // Must come before the rename; otherwise a crash could leave the target's name on content that
  // never reached the disk.
  if (flush && ::fsync(fd_) != 0) return ErrnoError("cannot flush", temporary_);
  // Given up before close, so a failed close is not repeated by Discard. It also makes a commit
  // one-time: a later Write or commit finds -1 and fails.
  int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) return ErrnoError("cannot close", temporary_);
  if (beforeRenameHook && !beforeRenameHook(temporary_, target_)) {
    temporary_.clear();  // left behind, as a crash would leave it
    return SystemError("write interrupted before the rename of", target_,
                       std::make_error_code(std::errc::interrupted));
  }
  if (noReplace) {
    // link() fails when the target exists, so an existing file is never
    // replaced; where the file system has no hard links, check and rename.
    if (::link(temporary_.c_str(), target_.c_str()) == 0) {
      ::unlink(temporary_.c_str());
    } else if (errno == EEXIST || fs::exists(fs::symlink_status(target_))) {
      // The temporary's name is still set on this and the other failures below, so the destructor
      // removes the file.
      return SystemError("cannot write", target_, std::make_error_code(std::errc::file_exists));
    } else if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
      return ErrnoError("cannot write", target_);
    }
  } else if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    return ErrnoError("cannot write", target_);
  }
  // The temporary's name is no longer this writer's to remove, so Discard must not unlink it.
  temporary_.clear();
  if (flush) SyncFolder(target_.parent_path());
  return {};
}

}  // namespace zarn::io
