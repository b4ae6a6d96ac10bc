// Zip entry names and archives from outside bytes: the name check must never
// accept a path that could leave the target folder, and reading any archive
// (entry list, kinds, streamed contents) must end in a result, not a crash.
#include "platform/io/ZipExtraction.h"
#include "platform/io/ZipReader.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void CheckName(std::string_view name, bool backslashIsSeparator) {
  auto relative = zarn::io::ZipEntryRelativePath(name, backslashIsSeparator);
  if (!relative) return;
  const std::string& path = *relative;
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos || path.find('\0') != std::string::npos)
    std::abort();
  // No part may be empty, "." or "..".
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string_view part(path.data() + start, end - start);
    if (part.empty() || part == "." || part == "..") std::abort();
    start = end + 1;
  }
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) std::abort();  // a drive
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckName(text, false);
  CheckName(text, true);

  auto archive = zarn::io::ZipReader::OpenBytes(zarn::io::Bytes(data, data + size));
  if (!archive) return 0;
  std::uint64_t count = archive->EntryCount();
  for (std::uint64_t i = 0; i < count && i < 64; ++i) {
    auto entry = archive->Entry(i);
    if (!entry) continue;
    CheckName(entry->name, false);
    CheckName(entry->name, true);
    std::uint64_t read = 0;
    // Stop early on what would be a bomb: reading stops at the first refusal.
    (void)archive->Read(i, [&](zarn::io::ByteView chunk) {
      read += chunk.size();
      return read <= (1u << 20);
    });
  }
  return 0;
}
