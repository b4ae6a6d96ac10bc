#include "config/ConfigTextAssetSource.h"

#include "platform/io/Files.h"

std::optional<std::string> ConfigFolderTextAssets::LoadTextAsset(std::string_view path) {
  constexpr std::string_view kPrefix = "Config/";
  if (!path.starts_with(kPrefix)) return std::nullopt;
  const std::string_view name = path.substr(kPrefix.size());
  // Only a plain file name of the folder: nothing outside it can be reached.
  if (name.empty() || name.find_first_of("/\\") != std::string_view::npos || name.starts_with(".")) return std::nullopt;
  auto text = zarn::io::Files::ReadText(zarn::io::Path(folder_()) / (std::string(name) + ".json"));
  if (!text) return std::nullopt;
  return std::move(*text);
}
