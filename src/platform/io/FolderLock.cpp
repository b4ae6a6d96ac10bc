#include "platform/io/FolderLock.h"

#include <fmt/core.h>

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace zarn::io {
namespace {

Error ErrnoError(std::string_view what, const Path& path) {
  const std::error_code code(errno, std::generic_category());
  return Error{fmt::format("{} \"{}\": {}", what, path.string(), code.message()), code};
}

// The process id another owner wrote, or 0.
long OwnerOf(int fd) {
  char text[32] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  long pid = 0;
  if (n > 0) (void)std::from_chars(text, text + n, pid);
  return pid;
}

}  // namespace

Result<FolderLock> FolderLock::Acquire(const Path& folder) {
  const Path path = folder / kFileName;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return ErrnoError("cannot make the lock file", path);
  FolderLock lock(fd);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return ErrnoError("cannot lock", path);
    const long owner = OwnerOf(fd);
    const std::string who = owner > 0 ? fmt::format("process {}", owner) : std::string("another process");
    return Error{fmt::format("\"{}\" is in use by {} (it holds \"{}\")", folder.string(), who, path.string()),
                 std::make_error_code(std::errc::resource_unavailable_try_again)};
  }
  // The owner's id, written in place: the lock belongs to this file, so it is
  // not replaced through a rename. A full disk shows here, before the run.
  const std::string pid = std::to_string(::getpid());
  if (::ftruncate(fd, 0) != 0) return ErrnoError("cannot write the lock file", path);
  if (const ssize_t n = ::pwrite(fd, pid.data(), pid.size(), 0); n != static_cast<ssize_t>(pid.size())) {
    if (n >= 0) errno = ENOSPC;  // a short write: the disk took only part
    return ErrnoError("cannot write the lock file", path);
  }
  return lock;
}

FolderLock::FolderLock(FolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace zarn::io
