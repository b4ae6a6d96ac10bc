/*
 * Unpacks an archive in two passes over a ZipReader. Plan goes through the entries' metadata,
 * turns names into relative paths with ZipEntryRelativePath, applies the limits of
 * ZipExtractOptions and returns a list; one refusal ends the call before the target folder is
 * created. ExtractZip then walks that list and streams each file from ZipReader::Read into an
 * AtomicFileWriter. The sizes declared in the first pass are what the second pass measures the
 * unpacked bytes against.
 */
#include "platform/io/ZipExtraction.h"

#include "platform/io/ZipReader.h"

#include <fmt/core.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <vector>

namespace zarn::io {
namespace fs = std::filesystem;
namespace {

Error Refused(std::string_view name, std::string_view why) {
  return Error{fmt::format("archive entry \"{}\" refused: {}", name, why), std::make_error_code(std::errc::permission_denied)};
}

// True when path lies in folder or below it (both canonical).
bool IsInside(const Path& path, const Path& folder) {
  // Path iterators step over whole components, so "/srv/out2" does not count as lying in
  // "/srv/out", which a comparison of string prefixes would accept. Equal paths count as inside.
  auto [f, p] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return f == folder.end();
}

struct PlannedEntry {
  std::uint64_t index;
  std::string relative;
  bool isDirectory;
  std::uint64_t size;
};

struct Planned {
  std::vector<PlannedEntry> entries;
  std::uint64_t bytes = 0;  // the declared sizes of all files
};

// Refuses a name that two entries share (which one would win is anybody's
// guess) or that names a file and a folder at once: a file "a" beside "a/" or
// "a/b".
Status CheckUnique(const std::vector<PlannedEntry>& entries) {
  // The views point into the entries' own strings, so entries must stay unchanged while the sets
  // live. Folder entries may repeat; only files are tested for duplicates.
  std::set<std::string_view> files, folders;
  for (const auto& entry : entries) {
    std::string_view path = entry.relative;
    if (!entry.isDirectory && !files.insert(path).second) return Refused(path, "two entries have this name");
    for (auto slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/', slash + 1))
      folders.insert(path.substr(0, slash));
    if (entry.isDirectory) folders.insert(path);
  }
  // Compared once all names are collected, so the clash is found whichever of the two entries
  // comes first.
  for (std::string_view file : files) {
    if (folders.contains(file)) return Refused(file, "it is both a file and a folder");
  }
  return {};
}

Result<Planned> Plan(const ZipReader& archive, const ZipExtractOptions& options) {
  std::uint64_t count = archive.EntryCount();
  if (count > options.maxEntries)
    return Error{fmt::format("archive refused: {} entries, at most {} allowed", count, options.maxEntries), std::make_error_code(std::errc::file_too_large)};
  std::vector<PlannedEntry> plan;
  plan.reserve(count);
  std::uint64_t total = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    auto info = archive.Entry(i);
    if (!info) return info.error();
    // The flag is needed because info->name shows such a byte as a space, which
    // ZipEntryRelativePath would accept.
    if (info->nameHasNul) return Refused(info->name, "NUL in the name");
    if (info->isSymlink) return Refused(info->name, "symbolic link");
    if (info->isSpecial) return Refused(info->name, "not a regular file");
    auto relative = ZipEntryRelativePath(info->name, options.backslashIsSeparator);
    if (!relative) return relative.error();
    bool isDirectory = info->isDirectory || (options.backslashIsSeparator && info->name.back() == '\\');
    if (!isDirectory) {
      // Compares with the room left instead of adding first, as a declared size near 2^64 would
      // wrap the sum. With a limit of 100 and a total of 90, a size of 20 is refused because 20 >
      // 10.
      if (info->size > options.maxTotalBytes - std::min(total, options.maxTotalBytes))
        return Refused(info->name, fmt::format("the archive unpacks to more than {} bytes", options.maxTotalBytes));
      total += info->size;
      // The zero test keeps the division defined. The quotient is rounded down: with the default
      // limit of 500, 2,000,000 bytes from 3,900 give 512 and are refused, while from 4,000 they
      // give 500 and pass.
      if (info->size > options.ratioFloorBytes &&
          (info->compressedSize == 0 || info->size / info->compressedSize > options.maxRatio))
        return Refused(info->name, fmt::format("compressed {} to {} bytes", info->size, info->compressedSize));
    }
    plan.push_back({i, std::move(*relative), isDirectory, info->size});
  }
  if (auto unique = CheckUnique(plan); !unique) return unique.error();
  return Planned{std::move(plan), total};
}

Error Stopped() { return Error{"extraction stopped", std::make_error_code(std::errc::operation_canceled)}; }

}  // namespace

// Splits the name at slashes and joins the parts that remain, so "a//./b/" becomes "a/b". A ".."
// is refused even where it would stay below the target, as in "a/../b".
Result<std::string> ZipEntryRelativePath(std::string_view name, bool backslashIsSeparator) {
  if (name.empty()) return Refused(name, "empty name");
  std::string path(name);
  if (path.find('\\') != std::string::npos) {
    if (!backslashIsSeparator) return Refused(name, "backslash in the name");
    std::replace(path.begin(), path.end(), '\\', '/');
  }
  if (path.front() == '/') return Refused(name, "absolute path");
  if (path.find('\0') != std::string::npos) return Refused(name, "NUL in the name");
  std::string out;
  std::size_t start = 0;
  // With no slash left, end is set to size(), so start becomes size() + 1 and the loop ends; npos
  // + 1 would wrap to 0 and start over.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string_view part(path.data() + start, end - start);
    if (part == "..") return Refused(name, "\"..\" in the path");
    if (!part.empty() && part != ".") {
      if (!out.empty()) out += '/';
      out += part;
    }
    start = end + 1;
  }
  if (out.empty()) return Refused(name, "no file name");
  // Checked on the result, so that "./C:x" cannot hide one.
  if (out.size() >= 2 && out[1] == ':' && std::isalpha(static_cast<unsigned char>(out[0])))
    return Refused(name, "drive prefix");
  return out;
}

Status ExtractZip(const ZipReader& archive, const Path& target, const ZipExtractOptions& options,
                  const ZipExtractObserver& observer) {
  auto plan = Plan(archive, options);
  if (!plan) return plan.error();
  if (auto created = Files::CreateFolders(target); !created) return created;
  std::error_code ec;
  const Path root = fs::canonical(target, ec);
  if (ec) return Error{fmt::format("cannot resolve \"{}\": {}", target.string(), ec.message()), ec};

  // The folder must resolve inside the target: a symbolic link there could
  // point anywhere.
  auto checkedFolder = [&](const Path& folder, std::string_view entry) -> Status {
    if (auto created = Files::CreateFolders(folder); !created) return created;
    Path resolved = fs::canonical(folder, ec);
    if (ec || !IsInside(resolved, root)) return Refused(entry, "its folder resolves outside the target");
    return {};
  };

  // Files are renamed into place unflushed and flushed together at the end,
  // also after a failure, for the files that made it.
  bool renamed = false;
  // The status passed in wins; a flush error is returned only when the extraction itself
  // succeeded.
  auto flushed = [&](Status status) -> Status {
    if (!renamed) return status;
    auto flush = Files::FlushFileSystem(root);
    return status && !flush ? flush : status;
  };
  // A pieceSize of 0 would keep the progress loop below from advancing.
  const std::size_t piece = std::max<std::size_t>(observer.pieceSize, 1);

  std::uint64_t total = 0;
  for (const auto& entry : plan->entries) {
    if (observer.beforeEntry && !observer.beforeEntry()) return flushed(Stopped());
    Path destination = root / entry.relative;
    if (entry.isDirectory) {
      if (auto ok = checkedFolder(destination, entry.relative); !ok) return flushed(ok);
      continue;
    }
    if (auto ok = checkedFolder(destination.parent_path(), entry.relative); !ok) return flushed(ok);
    // symlink_status does not follow a link, so a dangling symbolic link also counts as existing
    // and is kept. A kept file adds nothing to total.
    if (!options.replaceExisting && fs::exists(fs::symlink_status(destination))) continue;
    auto writer = AtomicFileWriter::Create(destination);
    if (!writer) return flushed(writer.error());
    Status written;
    std::uint64_t entryBytes = 0;
    auto read = archive.Read(entry.index, [&](ByteView chunk) {
      entryBytes += chunk.size();
      // Tested before the chunk is written or added to total, so excess bytes do not reach the
      // writer.
      if (entryBytes > entry.size || total + chunk.size() > options.maxTotalBytes) {
        written = Refused(entry.relative, "unpacks to more bytes than it declares");
        return false;
      }
      // Splits the chunk for progress only; Write gets it whole afterwards. With a pieceSize of
      // 20,000, a first chunk of 65,536 bytes reports 20,000, 40,000, 60,000 and 65,536.
      for (std::size_t at = 0; at < chunk.size(); at += piece) {
        total += std::min(piece, chunk.size() - at);
        if (observer.progress && !observer.progress(total, plan->bytes)) {
          written = Stopped();
          return false;
        }
      }
      written = writer->Write(chunk);
      return written.ok();
    });
    // written is tested first: when the callback returns false, Read fails too, with a general
    // error that would hide the actual reason. Both returns leave before the commit, so the
    // destination is not replaced.
    if (!written) return flushed(written);
    if (!read) return flushed(read);
    if (entryBytes != entry.size) return flushed(Refused(entry.relative, "unpacks to fewer bytes than it declares"));
    if (auto committed = writer->CommitUnflushed(); !committed) return flushed(committed);
    renamed = true;
  }
  return flushed({});
}

}  // namespace zarn::io
