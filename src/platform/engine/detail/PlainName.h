#pragma once
// A name that stays inside its folder: relative, forward slashes only, no
// empty, "." or ".." parts, no NUL or drive colon.
#include <string_view>

namespace zarn::engine::detail {

[[nodiscard]] inline bool IsPlainRelativeName(std::string_view name) noexcept {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos || name.find(':') != std::string_view::npos) {
    return false;
  }
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace zarn::engine::detail
