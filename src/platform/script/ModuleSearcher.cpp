/*
 * Checks the name first, then tries the resulting relative path under the folders in list order
 * and hands the first regular file to the loader. A refused name therefore never reaches the disk.
 * A folder without the file only adds a line to the error text, while a file the loader cannot
 * read ends the search.
 */
#include "platform/script/ModuleSearcher.h"

#include <fmt/core.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

namespace zarn::script {
namespace {

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

ModuleSearcher::ModuleSearcher() : loader_(&ReadFile) {}

void ModuleSearcher::AddFolder(const std::filesystem::path& folder) {
  std::erase(folders_, folder);
  folders_.push_back(folder);
}

// An empty function puts ReadFile back, so Find can call loader_ without a check.
void ModuleSearcher::SetFileLoader(FileLoader loader) { loader_ = loader ? std::move(loader) : FileLoader(&ReadFile); }

std::optional<std::filesystem::path> ModuleSearcher::RelativePath(std::string_view name) {
  if (name.ends_with(".lua")) name.remove_suffix(4);
  // The explicit length 3 keeps the NUL in the set; a plain literal would end before it.
  if (name.empty() || name.find_first_of(std::string_view("\\:\0", 3)) != std::string_view::npos) return std::nullopt;
  std::filesystem::path path;
  std::size_t start = 0;
  // The <= gives a trailing separator one more round: for "a." start reaches 2, the size, and the
  // empty part is refused. For "a" start also becomes 2, past size 1, and the loop ends.
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find_first_of("./", start), name.size());
    const std::string_view part = name.substr(start, end - start);
    if (part.empty()) return std::nullopt;  // leading or doubled separator: absolute, or ".." once dots are parts
    path /= std::string(part);
    start = end + 1;
  }
  path += ".lua";
  return path;
}

std::optional<ModuleSearcher::Module> ModuleSearcher::Find(std::string_view name, std::string& error) const {
  const auto relative = RelativePath(name);
  if (!relative) {
    error = fmt::format("\n\tmodule name '{}' is not allowed", name);
    return std::nullopt;
  }
  // Lines from earlier folders stay in error even when a later one succeeds, so callers must go by
  // the result.
  error.clear();
  for (const auto& folder : folders_) {
    std::filesystem::path path = folder / *relative;
    std::error_code ec;
    const auto type = std::filesystem::status(path, ec).type();
    if (type != std::filesystem::file_type::regular) {
      // Something that is there but no file (a folder, a FIFO, a device) is
      // named as such, not passed over as missing, and never opened.
      const bool missing = type == std::filesystem::file_type::not_found || type == std::filesystem::file_type::none;
      error += missing ? fmt::format("\n\tno file '{}'", path.string())
                       : fmt::format("\n\t'{}' is not a regular file", path.string());
      continue;
    }
    auto bytes = loader_(path);
    if (!bytes) {
      error += fmt::format("\n\tcannot read '{}'", path.string());
      // Going on would let a later folder supply a different file under the same name.
      return std::nullopt;
    }
    return Module{std::move(path), std::move(*bytes)};
  }
  if (folders_.empty()) error = "\n\tno script folders";
  return std::nullopt;
}

}  // namespace zarn::script
