/*
 * Wraps libzip behind ZipReader, with the archive handle held in Impl. OpenFile and OpenBytes open
 * the archive, set the password and then run EntriesWithNulNames, a separate walk over the raw
 * directory whose ascending result Entry searches to fill nameHasNul. Entry reports metadata, Read
 * streams the unpacked bytes and ReadAll gathers them through Read. Failures from libzip become
 * Error values through ZipError and ArchiveError.
 */
#include "platform/io/ZipReader.h"

#include <fmt/core.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace zarn::io {

// The destructor body runs before the members are destroyed, so zip_discard still finds bytes
// alive. Impl lives on the heap, so moving a reader leaves the addresses that libzip holds
// unchanged.
struct ZipReader::Impl {
  zip_t* archive = nullptr;
  Bytes bytes;  // the archive's bytes when opened from memory; libzip reads them in place
  std::vector<std::uint64_t> nulNames;  // indexes of the entries whose stored name holds a NUL, sorted
  ~Impl() {
    if (archive) zip_discard(archive);
  }
};

namespace {

// Builds the number from the last byte down: {0x34, 0x12} gives 0x1234. The caller makes sure that
// p has that many bytes.
std::uint64_t Little(const std::uint8_t* p, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

// The indexes of the central directory's entries whose name holds a NUL byte,
// which libzip's names do not show. read(offset, size) gives the archive's
// bytes there (fewer at its end). An archive this walk cannot follow gives
// none: libzip has read it, and its names are checked as they are.
std::vector<std::uint64_t> EntriesWithNulNames(std::uint64_t archiveSize,
                                               const std::function<Bytes(std::uint64_t, std::size_t)>& read) {
  constexpr std::size_t kEndRecord = 22, kMaxComment = 65535, kEntryHeader = 46;
  // A comment of up to 65,535 bytes may follow the end record, so the record starts within the
  // last 65,557 bytes; a smaller archive is read whole.
  const std::uint64_t tailStart = archiveSize > kEndRecord + kMaxComment ? archiveSize - kEndRecord - kMaxComment : 0;
  Bytes tail = read(tailStart, static_cast<std::size_t>(archiveSize - tailStart));
  if (tail.size() < kEndRecord) return {};
  // Searches backwards. end starts one too high because the loop decrements first: in a tail of
  // 1,000 bytes the first place tested is 978. The loop can also stop at 0 without a match, hence
  // the test after it.
  std::size_t end = tail.size() - kEndRecord + 1;
  do {
    --end;
  } while (end > 0 && Little(&tail[end], 4) != 0x06054b50);
  if (Little(&tail[end], 4) != 0x06054b50) return {};
  std::uint64_t count = Little(&tail[end + 10], 2), size = Little(&tail[end + 12], 4), offset = Little(&tail[end + 16], 4);
  // All ones in a field can mean that the value did not fit and stands in the 64-bit record,
  // reached through the 20-byte locator just before the end record. Without that locator the small
  // fields are taken as they are.
  if ((count == 0xFFFF || size == 0xFFFFFFFF || offset == 0xFFFFFFFF) && end >= 20 &&
      Little(&tail[end - 20], 4) == 0x07064b50) {
    Bytes record = read(Little(&tail[end - 12], 8), 56);
    if (record.size() < 56 || Little(record.data(), 4) != 0x06064b50) return {};
    count = Little(&record[32], 8), size = Little(&record[40], 8), offset = Little(&record[48], 8);
  }
  // Bounds the buffer allocated for a size that comes from the archive itself.
  if (size > archiveSize) return {};
  Bytes directory = read(offset, static_cast<std::size_t>(size));
  std::vector<std::uint64_t> found;
  std::size_t at = 0;
  for (std::uint64_t index = 0; index < count && at + kEntryHeader <= directory.size(); ++index) {
    const std::uint8_t* entry = &directory[at];
    if (Little(entry, 4) != 0x02014b50) break;
    std::size_t nameLength = Little(entry + 28, 2);
    // Name, extra field and comment follow the fixed header: with lengths of 5, 0 and 0 the next
    // entry starts 51 bytes on. The test below has to come before the search, as it keeps the name
    // within directory.
    std::size_t next = at + kEntryHeader + nameLength + Little(entry + 30, 2) + Little(entry + 32, 2);
    if (next > directory.size()) break;
    if (std::find(entry + kEntryHeader, entry + kEntryHeader + nameLength, 0) != entry + kEntryHeader + nameLength)
      found.push_back(index);
    at = next;
  }
  return found;
}

// Returns fewer bytes at the end of the file or on a read error, and none when the file cannot be
// opened, so callers check the size they get.
Bytes ReadFileAt(const Path& path, std::uint64_t offset, std::size_t size) {
  Bytes out(size);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::size_t got = 0;
  while (got < size) {
    ssize_t n = ::pread(fd, out.data() + got, size - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  out.resize(got);
  return out;
}

Error ZipError(std::string_view what, zip_error_t* error) {
  return Error{fmt::format("{}: {}", what, zip_error_strerror(error)), {}};
}

Error ArchiveError(std::string_view what, zip_t* archive) { return ZipError(what, zip_get_error(archive)); }

}  // namespace

ZipReader::ZipReader(std::unique_ptr<Impl> impl) noexcept : impl_(std::move(impl)) {}
// Defaulted here, where Impl is complete, since unique_ptr needs that to delete it. A moved-from
// reader has a null impl_, which the reading methods dereference.
ZipReader::ZipReader(ZipReader&&) noexcept = default;
ZipReader& ZipReader::operator=(ZipReader&&) noexcept = default;
ZipReader::~ZipReader() = default;

Result<ZipReader> ZipReader::OpenFile(const Path& path, std::string_view password) {
  // libzip takes an empty file for an empty archive; for us it is a download
  // that never arrived.
  std::error_code sizeError;
  // For a missing file file_size sets sizeError, so the path goes on to zip_open and gets its
  // no_such_file_or_directory code there.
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
  // From here on Impl owns the archive, and an early return discards it.
  impl->archive = archive;
  if (!password.empty() && zip_set_default_password(archive, std::string(password).c_str()) != 0)
    return ArchiveError("cannot set the archive password", archive);
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec) {
    impl->nulNames = EntriesWithNulNames(size, [&](std::uint64_t offset, std::size_t count) {
      return ReadFileAt(path, offset, count);
    });
  }
  return ZipReader(std::move(impl));
}

Result<ZipReader> ZipReader::OpenBytes(Bytes bytes, std::string_view password) {
  if (bytes.empty()) return Error{"archive bytes are empty", {}};
  auto impl = std::make_unique<Impl>();
  // Moved into place first, because libzip keeps a pointer into impl->bytes; the 0 passed below
  // tells it not to free them.
  impl->bytes = std::move(bytes);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(impl->bytes.data(), impl->bytes.size(), 0, &error);
  if (source) {
    impl->archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    // zip_open_from_source takes the source over only when it succeeds.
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
  const Bytes& all = impl->bytes;
  impl->nulNames = EntriesWithNulNames(all.size(), [&](std::uint64_t offset, std::size_t count) {
    if (offset >= all.size()) return Bytes{};
    auto from = all.begin() + static_cast<std::ptrdiff_t>(offset);
    return Bytes(from, from + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(count, all.size() - offset)));
  });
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
  info.nameHasNul = std::binary_search(impl_->nulNames.begin(), impl_->nulNames.end(), index);
  info.isDirectory = !info.name.empty() && info.name.back() == '/';
  if (stat.valid & ZIP_STAT_SIZE) info.size = stat.size;
  if (stat.valid & ZIP_STAT_COMP_SIZE) info.compressedSize = stat.comp_size;
  if (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) info.isEncrypted = stat.encryption_method != ZIP_EM_NONE;
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(impl_->archive, index, 0, &system, &attributes) == 0 &&
      system == ZIP_OPSYS_UNIX) {
    // The Unix mode sits in the upper 16 bits: 0xA1FF0000 gives 0xA1FF, whose type bits are
    // 0xA000, S_IFLNK. A type of 0 records no kind and is not treated as special.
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
  // With a zero-length buffer, zip_fread would return 0 and look like the end of the entry.
  std::vector<std::uint8_t> buffer(chunkSize == 0 ? 1 : chunkSize);
  Status status;
  for (;;) {
    // The loop is left by break so that zip_fclose runs. The buffer is reused, so a chunk's view
    // holds only until the callback returns.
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

// Bytes gathered before a failure are dropped, also when only the final checksum fails.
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
