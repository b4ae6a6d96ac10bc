#pragma once
// Finds script modules for `require`: an ordered list of folders, the first that
// holds the module's file wins. "a.b" and "a/b" are the file a/b.lua; a name given
// with the ".lua" ending is used without it. Names that would leave the folders
// (absolute, "..", empty parts) are refused. Files are read through a replaceable
// loader, so the host can plug in its own (for example one that deciphers).
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::script {

class ModuleSearcher {
public:
  // The bytes of a file, or nullopt when it cannot be read.
  using FileLoader = std::function<std::optional<std::string>(const std::filesystem::path&)>;

  struct Module {
    std::filesystem::path path;
    std::string bytes;
  };

  ModuleSearcher();

  // Appends a folder; one already listed is moved to the end.
  void AddFolder(const std::filesystem::path& folder);
  [[nodiscard]] const std::vector<std::filesystem::path>& Folders() const noexcept { return folders_; }
  void SetFileLoader(FileLoader loader);

  // The module's file and bytes; nullopt with the reason in `error` when there is none.
  [[nodiscard]] std::optional<Module> Find(std::string_view name, std::string& error) const;

  // The module's path inside a folder, or nullopt for a name that is not allowed.
  [[nodiscard]] static std::optional<std::filesystem::path> RelativePath(std::string_view name);

private:
  std::vector<std::filesystem::path> folders_;
  FileLoader loader_;
};

}  // namespace zarn::script
