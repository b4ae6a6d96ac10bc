/*
 * Keeps one process-wide pair of crash-report credentials, which starts at built-in defaults and
 * can be replaced from a local JSON file. The file's values are checked for form first, and id and
 * key change together or not at all. The getters return references to the live pair, so a later
 * override or reset shows through them.
 */
#include "config/ClientBuildingConfigs.h"

#include "platform/engine/Log.h"
#include "platform/io/Files.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

// Placeholders of the right forms; a real build supplies its own account's
// values through the local configuration file.
constexpr const char* kDefaultAppId = "0000000000";
constexpr const char* kDefaultAppKey = "00000000-0000-0000-0000-000000000000";

struct Credentials {
  std::string id = kDefaultAppId;
  std::string key = kDefaultAppKey;
};

Credentials& TheCredentials() {
  static Credentials credentials;
  return credentials;
}

// The cast is needed because isdigit is undefined for negative char values. Uppercase hex digits
// are refused.
bool IsLowerHex(char c) { return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f'); }

bool IsAppId(const std::string& s) { return s.size() == 10 && std::all_of(s.begin(), s.end(), IsLowerHex); }

// Expects groups of 8, 4, 4, 4 and 12 hex digits, which puts the dashes at 8, 13, 18 and 23.
bool IsAppKey(const std::string& s) {
  if (s.size() != 36) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? s[i] != '-' : !IsLowerHex(s[i])) return false;
  }
  return true;
}

}  // namespace

const std::string& ClientBuildingConfigs::CrashReportAppId() noexcept { return TheCredentials().id; }
const std::string& ClientBuildingConfigs::CrashReportAppKey() noexcept { return TheCredentials().key; }

bool ClientBuildingConfigs::LoadLocalOverrides(const std::string& path) {
  std::error_code ec;
  // A missing file is a normal case, so it is not logged.
  if (!std::filesystem::exists(path, ec)) return false;
  // Read whole first: a folder or an unreadable file is refused by name.
  const auto file = zarn::io::Files::ReadText(path);
  if (!file) {
    zarn::engine::Log::Warning("local configuration: {}; built-in credentials kept", file.error().message);
    return false;
  }
  // With exceptions off, malformed text yields a discarded value, which is_object() rejects along
  // with arrays and plain values.
  const auto doc = nlohmann::json::parse(*file, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) {
    zarn::engine::Log::Warning("local configuration \"{}\" is not a JSON object; built-in credentials kept", path);
    return false;
  }
  auto text = [&doc](const char* name) {
    const auto it = doc.find(name);
    return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  const auto id = text("crashReportAppId");
  const auto key = text("crashReportAppKey");
  // With neither value present there is nothing to override. If only one is given, the empty other
  // fails the form check below and a warning is logged.
  if (id.empty() && key.empty()) return false;
  if (!IsAppId(id) || !IsAppKey(key)) {
    zarn::engine::Log::Warning("local configuration \"{}\": crash-report credentials have the wrong form; built-in credentials kept", path);
    return false;
  }
  TheCredentials() = {id, key};
  return true;
}

void ClientBuildingConfigs::ResetToDefaults() { TheCredentials() = {}; }
