/*
 * Builds a zip archive through libzip. Create opens the handle, AddBytes, AddFile and AddFolder
 * register entries on it, Configure sets a file entry's compression and encryption, and Close
 * makes libzip write everything out. A writer destroyed without Close discards its entries
 * unwritten. After Close, successful or not, archive is null, and later adds or a second Close
 * return an error.
 */
#include "platform/io/ZipWriter.h"

#include <fmt/core.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>

namespace zarn::io {

struct ZipWriter::Impl {
  zip_t* archive = nullptr;
  Path path;
  ~Impl() {
    if (archive) zip_discard(archive);
  }
};

namespace {

Error ArchiveError(std::string_view what, zip_t* archive) {
  return Error{fmt::format("{}: {}", what, zip_error_strerror(zip_get_error(archive))), {}};
}

}  // namespace

ZipWriter::ZipWriter(std::unique_ptr<Impl> impl) noexcept : impl_(std::move(impl)) {}
ZipWriter::ZipWriter(ZipWriter&&) noexcept = default;
ZipWriter& ZipWriter::operator=(ZipWriter&&) noexcept = default;
ZipWriter::~ZipWriter() = default;

Result<ZipWriter> ZipWriter::Create(const Path& path) {
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    Error failure{fmt::format("cannot create archive \"{}\": {}", path.string(), zip_error_strerror(&error)), {}};
    zip_error_fini(&error);
    return failure;
  }
  auto impl = std::make_unique<Impl>();
  impl->archive = archive;
  impl->path = path;
  return ZipWriter(std::move(impl));
}

Status ZipWriter::Configure(std::int64_t index, const ZipEntryOptions& options) {
  if (options.level < 0 || options.level > 9) return Error{fmt::format("compression level {} is not 0 to 9", options.level), {}};
  // libzip's level 0 means "the default level", so stored entries are asked
  // for by method.
  int rc = options.level == 0
               ? zip_set_file_compression(impl_->archive, index, ZIP_CM_STORE, 0)
               : zip_set_file_compression(impl_->archive, index, ZIP_CM_DEFLATE, static_cast<zip_uint32_t>(options.level));
  if (rc != 0) return ArchiveError("cannot set the compression", impl_->archive);
  if (options.encryption != ZipEncryption::None) {
    if (options.password.empty()) return Error{"an encrypted entry needs a password", {}};
    // A kind other than None and Aes256 gets the traditional method.
    zip_uint16_t method = options.encryption == ZipEncryption::Aes256 ? ZIP_EM_AES_256 : ZIP_EM_TRAD_PKWARE;
    if (zip_file_set_encryption(impl_->archive, index, method, options.password.c_str()) != 0)
      return ArchiveError("cannot set the encryption", impl_->archive);
  }
  return {};
}

Status ZipWriter::AddBytes(std::string_view name, ByteView bytes, const ZipEntryOptions& options) {
  if (!impl_->archive) return Error{"the archive is closed", {}};
  // libzip keeps the data until Close, so it gets its own copy to free.
  void* copy = std::malloc(bytes.empty() ? 1 : bytes.size());
  // One byte is requested for empty input because malloc(0) may return null, which this test would
  // take for a lack of memory.
  if (!copy) return Error{"out of memory", std::make_error_code(std::errc::not_enough_memory)};
  if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
  // The final 1 makes libzip release copy with free, hence malloc above. Ownership moves in steps:
  // copy is ours until the source exists, the source is ours until zip_file_add succeeds, and then
  // the archive holds both.
  zip_source_t* source = zip_source_buffer(impl_->archive, copy, bytes.size(), 1);
  if (!source) {
    std::free(copy);
    return ArchiveError("cannot add an entry", impl_->archive);
  }
  // ZIP_FL_OVERWRITE lets a later entry replace an earlier one of the same name. The temporary
  // string supplies the terminating NUL that a string_view may lack.
  zip_int64_t index = zip_file_add(impl_->archive, std::string(name).c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
  if (index < 0) {
    zip_source_free(source);
    return ArchiveError(fmt::format("cannot add entry \"{}\"", name), impl_->archive);
  }
  return Configure(index, options);
}

Status ZipWriter::AddFile(std::string_view name, const Path& file, const ZipEntryOptions& options) {
  if (!impl_->archive) return Error{"the archive is closed", {}};
  // 0 and -1 select the whole file. libzip reads it when Close writes the archive, so it must stay
  // in place until then.
  zip_source_t* source = zip_source_file(impl_->archive, file.c_str(), 0, -1);
  if (!source) return ArchiveError(fmt::format("cannot add file \"{}\"", file.string()), impl_->archive);
  zip_int64_t index = zip_file_add(impl_->archive, std::string(name).c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
  if (index < 0) {
    zip_source_free(source);
    return ArchiveError(fmt::format("cannot add entry \"{}\"", name), impl_->archive);
  }
  return Configure(index, options);
}

Status ZipWriter::AddFolder(std::string_view name) {
  if (!impl_->archive) return Error{"the archive is closed", {}};
  // No overwrite flag is passed here, so adding the same folder twice is an error.
  if (zip_dir_add(impl_->archive, std::string(name).c_str(), ZIP_FL_ENC_UTF_8) < 0)
    return ArchiveError(fmt::format("cannot add folder \"{}\"", name), impl_->archive);
  return {};
}

Status ZipWriter::Close() {
  if (!impl_->archive) return Error{"the archive is closed", {}};
  if (zip_close(impl_->archive) != 0) {
    // A failed zip_close leaves the archive allocated, so the message is taken from it before it
    // is discarded.
    auto failure = ArchiveError(fmt::format("cannot write archive \"{}\"", impl_->path.string()), impl_->archive);
    zip_discard(impl_->archive);
    impl_->archive = nullptr;
    return failure;
  }
  // A successful zip_close has freed the archive; without this, ~Impl would discard it again.
  impl_->archive = nullptr;
  return {};
}

}  // namespace zarn::io
