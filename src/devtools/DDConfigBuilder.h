#pragma once
// The debug window's control-tab configuration: a UTF-8 JSON file naming the
// current section and, per section, the passes that get a button each:
//   {"CurrentSection": "Post", "Sections": [{"Name": "Post", "Pass": ["Blur", "Bloom"]}]}
#include "platform/io/Json.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DeviceRuntimeDebug {

class DDConfigBuilder {
public:
  // Relative to the working directory.
  static constexpr std::string_view kConfigPath = "Assets/Debugger/Resources/Json/config.json";

  // The parsed file; none when it does not exist or is not JSON (logged).
  [[nodiscard]] static std::optional<zarn::io::Json> ReadConfig(const std::string& path = std::string(kConfigPath));
  // {"Name": name, "Pass": the first activePassCount names}.
  [[nodiscard]] static zarn::io::Json BuildSection(const std::string& name, const std::vector<std::string>& passNames,
                                                   int activePassCount);
  // Writes the document's text to the path; false (logged) when it cannot.
  static bool WriteJson(const zarn::io::Json& document, const std::string& path = std::string(kConfigPath));
  // Replaces the file with the bytes; false (logged) when it cannot.
  static bool WriteBytesToFile(std::string_view bytes, const std::string& path);
  // The pass names of the current section: empty without a file, with an
  // empty "CurrentSection" or when no section has that name.
  [[nodiscard]] static std::vector<std::string> CurrentPassNames(const zarn::io::Json& config, std::string& sectionName);
};

}  // namespace DeviceRuntimeDebug
