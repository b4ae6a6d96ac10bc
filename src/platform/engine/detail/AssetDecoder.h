#pragma once
// Turns the bytes of a bundle entry or resource file into an engine asset, by
// the kind its name's extension gives (Asset.h). Bad bytes give null with the
// reason in `error`.
#include "platform/engine/Asset.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace zarn::engine::detail {

[[nodiscard]] AssetKind KindOfName(std::string_view name) noexcept;
[[nodiscard]] std::shared_ptr<Asset> DecodeAsset(std::string name, std::span<const std::uint8_t> bytes,
                                                 std::string& error);
// Lower-case ASCII copy.
[[nodiscard]] std::string LowerAscii(std::string_view text);

}  // namespace zarn::engine::detail
