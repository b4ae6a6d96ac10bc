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
  // "&" is ASCII and never part of a longer UTF-8 sequence, so bytes can be
  // searched. A pair that ends the path is not a separator.
  for (std::size_t at = path.find("&&"); at != std::string_view::npos && at + 2 < path.size(); at = path.find("&&", pos)) {
    if (count == kMaxParts) throw KeyPathError(fmt::format("key path '{}' has more than {} parts", path, kMaxParts));
    parts_[count - 1].append(path.substr(pos, at - pos));
    parts_[count++].clear();
    pos = at + 2;
  }
  // What is left, except a closing "&&".
  std::string_view rest = path.substr(pos);
  if (rest.size() >= 2 && rest.substr(rest.size() - 2) == "&&") rest.remove_suffix(2);
  parts_[count - 1].append(rest);
  return {parts_.data(), count};
}

}  // namespace ZarnGamePlay
