#pragma once
// Reads zip archives with libzip: the entries' names, kinds and sizes, and each
// entry's bytes streamed in chunks. A truncated or corrupt archive is an error
// (a damaged entry fails its checksum when read to the end), never a short
// success. Encrypted entries (traditional or AES) are read with the password
// given at opening. One reader is used by one thread at a time.
#include "platform/io/Bytes.h"
#include "platform/io/Files.h"
#include "platform/io/Result.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zarn::io {

struct ZipEntryInfo {
  std::string name;              // as stored (UTF-8); libzip reads a NUL in it as a space
  bool nameHasNul = false;       // the stored name holds a NUL byte
  bool isDirectory = false;      // the name ends with a slash
  bool isSymlink = false;        // marked as a symbolic link by a Unix archiver
  bool isSpecial = false;        // another non-regular kind (device, pipe, ...)
  bool isEncrypted = false;
  std::uint64_t size = 0;        // declared uncompressed size
  std::uint64_t compressedSize = 0;
};

class ZipReader {
public:
  [[nodiscard]] static Result<ZipReader> OpenFile(const Path& path, std::string_view password = {});
  // The reader keeps the bytes.
  [[nodiscard]] static Result<ZipReader> OpenBytes(Bytes bytes, std::string_view password = {});
  ZipReader(ZipReader&&) noexcept;
  ZipReader& operator=(ZipReader&&) noexcept;
  ~ZipReader();

  [[nodiscard]] std::uint64_t EntryCount() const noexcept;
  [[nodiscard]] Result<ZipEntryInfo> Entry(std::uint64_t index) const;
  // Streams the entry's bytes to chunk (at most chunkSize bytes at a time) and
  // checks its checksum at the end. chunk returns false to stop: the read then
  // ends with an error.
  Status Read(std::uint64_t index, const std::function<bool(ByteView)>& chunk,
              std::size_t chunkSize = 64 * 1024) const;
  // The whole entry, for small entries.
  [[nodiscard]] Result<Bytes> ReadAll(std::uint64_t index) const;

private:
  struct Impl;
  explicit ZipReader(std::unique_ptr<Impl> impl) noexcept;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zarn::io
