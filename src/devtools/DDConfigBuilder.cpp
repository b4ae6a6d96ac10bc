/*
 * Reads, builds and writes the debug window's pass configuration without keeping any state between
 * calls. A document from ReadConfig can go to CurrentPassNames, which treats missing or wrongly
 * typed members as absent, and WriteJson sends its text through WriteBytesToFile.
 */
#include "devtools/DDConfigBuilder.h"

#include "platform/engine/Log.h"
#include "platform/io/Files.h"

namespace DeviceRuntimeDebug {

using zarn::engine::Log;
using zarn::io::Files;
using zarn::io::Json;

std::optional<Json> DDConfigBuilder::ReadConfig(const std::string& path) {
  // A missing file is a normal case and is not logged, unlike a file that cannot be read or
  // parsed.
  if (!Files::IsFile(path)) return std::nullopt;
  auto text = Files::ReadText(path);
  if (!text) {
    Log::Error("debug window: cannot read its configuration \"{}\": {}", path, text.error().message);
    return std::nullopt;
  }
  std::string why;
  auto document = zarn::io::ParseJson(*text, &why);
  if (!document) Log::Error("debug window: its configuration \"{}\" is not JSON: {}", path, why);
  return document;
}

Json DDConfigBuilder::BuildSection(const std::string& name, const std::vector<std::string>& passNames, int activePassCount) {
  Json passes = Json::array();
  // The shorter limit wins: a count of 5 with 2 names gives 2 passes, and a count of 0 or less
  // gives an empty array.
  for (int i = 0; i < activePassCount && i < static_cast<int>(passNames.size()); ++i) passes.push_back(passNames[i]);
  Json section = Json::object();
  section["Name"] = name;
  section["Pass"] = std::move(passes);
  return section;
}

bool DDConfigBuilder::WriteJson(const Json& document, const std::string& path) {
  return WriteBytesToFile(zarn::io::DumpJson(document), path);
}

bool DDConfigBuilder::WriteBytesToFile(std::string_view bytes, const std::string& path) {
  const zarn::io::Path target(path);
  // A bare file name has no parent folder, so there is nothing to create.
  if (target.has_parent_path()) {
    if (auto made = Files::CreateFolders(target.parent_path()); !made.ok()) {
      Log::Error("debug window: cannot make the folder of \"{}\": {}", path, made.error().message);
      return false;
    }
  }
  if (auto written = Files::ReplaceAtomically(target, zarn::io::AsBytes(bytes)); !written.ok()) {
    Log::Error("debug window: cannot write \"{}\": {}", path, written.error().message);
    return false;
  }
  return true;
}

std::vector<std::string> DDConfigBuilder::CurrentPassNames(const Json& config, std::string& sectionName) {
  std::vector<std::string> names;
  sectionName.clear();
  const auto current = config.find("CurrentSection");
  if (current == config.end() || !current->is_string()) return names;
  // The caller gets this name even when no section matches, so an empty result can still be
  // reported with its section.
  sectionName = current->get<std::string>();
  const auto sections = config.find("Sections");
  if (sectionName.empty() || sections == config.end() || !sections->is_array()) return names;
  for (const Json& section : *sections) {
    if (!section.is_object()) continue;
    const auto name = section.find("Name");
    // The first section with the name decides, even when it has no pass array; later duplicates
    // are not looked at.
    if (name == section.end() || !name->is_string() || name->get<std::string>() != sectionName) continue;
    if (const auto pass = section.find("Pass"); pass != section.end() && pass->is_array()) {
      for (const Json& p : *pass) {
        if (p.is_string()) names.push_back(p.get<std::string>());
      }
    }
    break;
  }
  return names;
}

}  // namespace DeviceRuntimeDebug
