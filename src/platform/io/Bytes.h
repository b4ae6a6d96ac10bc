#pragma once
// The byte types every adaptor takes and gives: owned bytes and a read-only view.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::io {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

[[nodiscard]] inline ByteView AsBytes(std::string_view text) noexcept {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
[[nodiscard]] inline std::string_view AsText(ByteView bytes) noexcept {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}
[[nodiscard]] inline Bytes ToBytes(std::string_view text) {
  auto view = AsBytes(text);
  return {view.begin(), view.end()};
}

}  // namespace zarn::io
