#pragma once
// An advisory lock on a folder that one process at a time may own: a lock file
// in the folder, locked with flock() for as long as the FolderLock lives. The
// lock ends with the process, however it ends, so a killed owner never leaves
// the folder locked. The file holds the owner's process id, for the message a
// second process gets.
#include "platform/io/Files.h"

#include <string>

namespace zarn::io {

class FolderLock {
public:
  static constexpr const char* kFileName = ".zarn-client.lock";

  // Takes the lock or fails at once (nothing waits): "in use by process N"
  // when another process holds it (the code is resource_unavailable_try_again),
  // or why the lock file cannot be made or written.
  [[nodiscard]] static Result<FolderLock> Acquire(const Path& folder);
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

private:
  explicit FolderLock(int fd) noexcept : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace zarn::io
