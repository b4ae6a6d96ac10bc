#pragma once
// Writes zip archives with libzip. Nothing is written until Close, which
// writes a temporary archive beside the target and renames it over the target,
// so a failed write leaves an existing archive as it was. An archive without
// entries is not written at all (libzip removes it).
#include "platform/io/Bytes.h"
#include "platform/io/Files.h"
#include "platform/io/Result.h"

#include <memory>
#include <string>
#include <string_view>

namespace zarn::io {

enum class ZipEncryption { None, Traditional, Aes256 };

struct ZipEntryOptions {
  int level = 9;                 // 0 stores the entry uncompressed; 1 to 9 deflate
  ZipEncryption encryption = ZipEncryption::None;
  std::string password;          // used when encryption is not None
};

class ZipWriter {
public:
  // An existing archive at path is replaced by Close.
  [[nodiscard]] static Result<ZipWriter> Create(const Path& path);
  ZipWriter(ZipWriter&&) noexcept;
  ZipWriter& operator=(ZipWriter&&) noexcept;
  ~ZipWriter();  // without Close, nothing is written

  Status AddBytes(std::string_view name, ByteView bytes, const ZipEntryOptions& options = {});
  // The file is read when the archive is closed.
  Status AddFile(std::string_view name, const Path& file, const ZipEntryOptions& options = {});
  Status AddFolder(std::string_view name);
  Status Close();

private:
  struct Impl;
  explicit ZipWriter(std::unique_ptr<Impl> impl) noexcept;
  Status Configure(std::int64_t index, const ZipEntryOptions& options);
  std::unique_ptr<Impl> impl_;
};

}  // namespace zarn::io
