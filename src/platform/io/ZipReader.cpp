#include "platform/io/ZipReader.h"

#include <fmt/core.h>
#include <sys/stat.h>
#include <zip.h>

#include <vector>

namespace zarn::io {

struct ZipReader::Impl {
  zip_t* archive = nullptr;
  Bytes bytes;  // the archive's bytes when opened from memory; libzip reads them in place
  ~Impl() {
    if (archive) zip_discard(archive);
  }
};

namespace {

Error ZipError(std::string_view what, zip_error_t* error) {
  return Error{fmt::format("{}: {}", what, zip_error_strerror(error)), {}};
}

Error ArchiveError(std::string_view what, zip_t* archive) { return ZipError(what, zip_get_error(archive)); }

}  // namespace

ZipReader::ZipReader(std::unique_ptr<Impl> impl) noexcept : impl_(std::move(impl)) {}
ZipReader::ZipReader(ZipReader&&) noexcept = default;
ZipReader& ZipReader::operator=(ZipReader&&) noexcept = default;
ZipReader::~ZipReader() = default;

Result<ZipReader> ZipReader::OpenFile(const Path& path, std::string_view password) {
  // Only a regular file: libzip's open of a FIFO would wait for a writer.
  std::error_code typeError;
  const auto status = std::filesystem::status(path, typeError);
  if (!typeError && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
    return Error{fmt::format("archive \"{}\" is not a regular file", path.string()),
                 std::make_error_code(std::errc::invalid_argument)};
  // libzip takes an empty file for an empty archive; for us it is a download
  // that never arrived.
  std::error_code sizeError;
  if (std::filesystem::file_size(path, sizeError) == 0 && !sizeError)
    return Error{fmt::format("archive \"{}\" is empty", path.string()), {}};
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    auto failure = ZipError(fmt::format("cannot open archive \"{}\"", path.string()), &error);
    zip_error_fini(&error);
    if (code == ZIP_ER_NOENT) failure.code = std::make_error_code(std::errc::no_such_file_or_directory);
    return failure;
  }
  auto impl = std::make_unique<Impl>();
  impl->archive = archive;
  if (!password.empty() && zip_set_default_password(archive, std::string(password).c_str()) != 0)
    return ArchiveError("cannot set the archive password", archive);
  return ZipReader(std::move(impl));
}

Result<ZipReader> ZipReader::OpenBytes(Bytes bytes, std::string_view password) {
  if (bytes.empty()) return Error{"archive bytes are empty", {}};
  auto impl = std::make_unique<Impl>();
  impl->bytes = std::move(bytes);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(impl->bytes.data(), impl->bytes.size(), 0, &error);
  if (source) {
    impl->archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!impl->archive) zip_source_free(source);
  }
  if (!impl->archive) {
    auto failure = ZipError("cannot open archive from memory", &error);
    zip_error_fini(&error);
    return failure;
  }
  zip_error_fini(&error);
  if (!password.empty() && zip_set_default_password(impl->archive, std::string(password).c_str()) != 0)
    return ArchiveError("cannot set the archive password", impl->archive);
  return ZipReader(std::move(impl));
}

std::uint64_t ZipReader::EntryCount() const noexcept {
  zip_int64_t n = zip_get_num_entries(impl_->archive, 0);
  return n < 0 ? 0 : static_cast<std::uint64_t>(n);
}

Result<ZipEntryInfo> ZipReader::Entry(std::uint64_t index) const {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(impl_->archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
    return ArchiveError(fmt::format("cannot read entry {}", index), impl_->archive);
  ZipEntryInfo info;
  info.name = stat.name;
  info.isDirectory = !info.name.empty() && info.name.back() == '/';
  if (stat.valid & ZIP_STAT_SIZE) info.size = stat.size;
  if (stat.valid & ZIP_STAT_COMP_SIZE) info.compressedSize = stat.comp_size;
  if (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) info.isEncrypted = stat.encryption_method != ZIP_EM_NONE;
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(impl_->archive, index, 0, &system, &attributes) == 0 &&
      system == ZIP_OPSYS_UNIX) {
    auto type = (attributes >> 16) & S_IFMT;
    info.isSymlink = type == S_IFLNK;
    info.isSpecial = type != 0 && type != S_IFREG && type != S_IFDIR && type != S_IFLNK;
  }
  return info;
}

Status ZipReader::Read(std::uint64_t index, const std::function<bool(ByteView)>& chunk,
                       std::size_t chunkSize) const {
  zip_file_t* file = zip_fopen_index(impl_->archive, index, 0);
  if (!file) return ArchiveError(fmt::format("cannot open entry {}", index), impl_->archive);
  std::vector<std::uint8_t> buffer(chunkSize == 0 ? 1 : chunkSize);
  Status status;
  for (;;) {
    zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
    if (n < 0) {
      status = ZipError(fmt::format("cannot read entry {}", index), zip_file_get_error(file));
      break;
    }
    if (n == 0) break;  // the end: libzip has checked the checksum
    if (!chunk({buffer.data(), static_cast<std::size_t>(n)})) {
      status = Error{fmt::format("reading entry {} was stopped", index), std::make_error_code(std::errc::operation_canceled)};
      break;
    }
  }
  zip_fclose(file);
  return status;
}

Result<Bytes> ZipReader::ReadAll(std::uint64_t index) const {
  Bytes out;
  auto status = Read(index, [&](ByteView chunk) {
    out.insert(out.end(), chunk.begin(), chunk.end());
    return true;
  });
  if (!status) return status.error();
  return out;
}

}  // namespace zarn::io
