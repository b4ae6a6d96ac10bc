#pragma once
// Unpacks an archive into one target folder, and never anywhere else.
//
// The whole archive is checked before anything is written: an entry whose name
// is empty, absolute, has a drive prefix, a ".." part, a NUL byte or (unless
// backslashes are taken as separators) a backslash, an entry marked as a
// symbolic link or another special file, a name that two entries share or that
// is both a file and a folder, too many entries, too many bytes in all, or an
// entry compressed beyond a plausible ratio (a "zip bomb") refuses the whole
// archive and nothing is written. While writing, the bytes actually unpacked are
// counted against the declared sizes and the limits, and every file's folder is
// checked to resolve inside the target (a symbolic link already in the target
// cannot lead out). Each file is written to a temporary file and renamed into
// place, so a failure never leaves a half-written file, and an existing file is
// either kept or replaced whole. Files unpacked before a failure stay. The
// files are flushed to the disk together when the extraction ends (one file
// system flush instead of one per file), before it reports success.
#include "platform/io/Files.h"
#include "platform/io/Result.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zarn::io {

class ZipReader;

struct ZipExtractOptions {
  bool replaceExisting = true;          // false keeps a file that exists already
  bool backslashIsSeparator = false;    // archives made on Windows: "a\b" is "a/b"
  std::uint64_t maxEntries = 100'000;
  std::uint64_t maxTotalBytes = std::uint64_t{4} << 30;
  // Refused when an entry larger than ratioFloorBytes unpacks to more than
  // maxRatio times its compressed size.
  std::uint64_t maxRatio = 500;
  std::uint64_t ratioFloorBytes = 1 << 20;
};

// The entry name as a relative path below the target ("a/b/c.txt"; "." parts
// and repeated slashes dropped), or why the name is refused.
[[nodiscard]] Result<std::string> ZipEntryRelativePath(std::string_view name, bool backslashIsSeparator);

// What a caller may watch and steer while an extraction runs (on the thread
// that runs it); every member may be left empty.
struct ZipExtractObserver {
  // Before each entry: false stops the extraction there.
  std::function<bool()> beforeEntry;
  // After each piece of at most pieceSize bytes unpacked, with the bytes of
  // the files unpacked so far and the sizes of all of them: false stops the
  // extraction, and the file being unpacked is not written.
  std::function<bool(std::uint64_t done, std::uint64_t total)> progress;
  std::size_t pieceSize = 64 * 1024;
};

// Unpacks every entry (folder entries create folders). The target folder is
// created when missing, once the archive has passed its checks. An extraction
// the observer stopped fails with the code operation_canceled.
Status ExtractZip(const ZipReader& archive, const Path& target, const ZipExtractOptions& options = {},
                  const ZipExtractObserver& observer = {});

}  // namespace zarn::io
