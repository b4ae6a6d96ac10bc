/*
 * Reads scene and template texts from JSON files below one folder. Both lookups go through Read,
 * which checks the name, then the file type, and opens the file last. A missing file gives no text
 * and no log entry, while a refused name or a file that cannot be opened is logged.
 */
#include "platform/engine/FolderSceneSource.h"

#include "platform/engine/Log.h"
#include "platform/engine/detail/PlainName.h"

#include <fstream>
#include <sstream>

namespace zarn::engine {

std::optional<std::string> FolderSceneSource::SceneText(std::string_view name) const { return Read("scenes", name); }

std::optional<std::string> FolderSceneSource::TemplateText(std::string_view name) const {
  return Read("templates", name);
}

// Only builds the path; the disk is not consulted, so the file need not exist.
std::string FolderSceneSource::SceneFile(std::string_view name) const {
  return (folder_ / "scenes" / (std::string(name) + ".json")).string();
}

std::optional<std::string> FolderSceneSource::Read(std::string_view kind, std::string_view name) const {
  if (!detail::IsPlainRelativeName(name)) {
    Log::Error("refused {} name '{}': not a plain relative name", kind, name);
    return std::nullopt;
  }
  std::filesystem::path path = folder_ / kind / (std::string(name) + ".json");
  std::error_code ec;
  // With an error_code a failed query does not throw; a type of none is handled like a missing
  // file.
  const auto type = std::filesystem::status(path, ec).type();
  if (type == std::filesystem::file_type::not_found || type == std::filesystem::file_type::none) return std::nullopt;
  if (type != std::filesystem::file_type::regular) {
    // A FIFO or a device would block or never end: named, never opened.
    Log::Error("cannot read '{}': it is not a regular file", path.string());
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) {
    Log::Error("cannot read '{}'", path.string());
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

}  // namespace zarn::engine
