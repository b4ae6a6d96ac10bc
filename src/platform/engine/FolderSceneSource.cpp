#include "platform/engine/FolderSceneSource.h"

#include "platform/engine/Log.h"

#include <fstream>
#include <sstream>

namespace zarn::engine {
namespace {

// A name stays inside its folder: relative, forward slashes only, no empty,
// "." or ".." parts, no NUL.
bool IsPlainRelativeName(std::string_view name) {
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

}  // namespace

std::optional<std::string> FolderSceneSource::SceneText(std::string_view name) const { return Read("scenes", name); }

std::optional<std::string> FolderSceneSource::TemplateText(std::string_view name) const {
  return Read("templates", name);
}

std::optional<std::string> FolderSceneSource::Read(std::string_view kind, std::string_view name) const {
  if (!IsPlainRelativeName(name)) {
    Log::Error("refused {} name '{}': not a plain relative name", kind, name);
    return std::nullopt;
  }
  std::filesystem::path path = folder_ / kind / (std::string(name) + ".json");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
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
