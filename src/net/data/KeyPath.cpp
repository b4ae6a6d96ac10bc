#include "net/data/KeyPath.h"

#include "config/Utf16Text.h"

#include <fmt/core.h>

namespace ZarnGamePlay {

KeyPathSplitter::KeyPathSplitter() {
  for (std::string& part : parts_) part.reserve(kMaxUnits * 3);
}

std::span<const std::string> KeyPathSplitter::Split(std::string_view path) {
  if (Utf16Length(path) > kMaxUnits)
    throw KeyPathError(fmt::format("key path of {} characters is longer than {}", Utf16Length(path), kMaxUnits));
  std::size_t count = 1;
  parts_[0].clear();
  std::size_t pos = 0;
  // "&" is ASCII and never part of a longer UTF-8 sequence, so bytes can be walked.
  while (pos + 2 < path.size()) {
    if (path[pos] == '&' && path[pos + 1] == '&') {
      if (count == kMaxParts) throw KeyPathError(fmt::format("key path '{}' has more than {} parts", path, kMaxParts));
      parts_[count++].clear();
      pos += 2;
    } else {
      parts_[count - 1].push_back(path[pos++]);
    }
  }
  // What is left (one or two characters, or none), except a closing "&&".
  const std::string_view rest = path.substr(pos);
  if (rest != "&&") parts_[count - 1].append(rest);
  return {parts_.data(), count};
}

}  // namespace ZarnGamePlay
