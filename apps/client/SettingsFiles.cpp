#include "apps/client/SettingsFiles.h"

#include "config/ClientBuildingConfigs.h"
#include "net/gateway/GatewaySettings.h"
#include "platform/engine/Log.h"
#include "platform/io/Files.h"
#include "platform/io/Json.h"
#include "startup/ClientComposition.h"
#include "ui/HostBindLua.h"
#include "update/AddonManager.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace zarn::client {
namespace {

constexpr std::string_view kGatewayKeys[] = {"gatewayKey", "developerToken", "appId"};
constexpr std::string_view kLocalKeys[] = {"crashReportAppId", "crashReportAppKey", "gatewayKey", "developerToken",
                                           "appId", "scriptPassPhrase", "scriptSalt", "scriptVector", "addonArchiveUrl"};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y)); });
}

// Edits (insert, delete, replace) between two short texts.
std::size_t Distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// Reads and checks a settings file, warning about unknown keys.
bool CheckFile(const std::string& path, std::span<const std::string_view> known, std::string& error) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = "settings file \"" + path + "\" is a folder, not a file";
    return false;
  }
  // Bounded and regular files only, checked before a byte is read: /dev/zero
  // or a FIFO named as a settings file is refused, not read for ever.
  auto text = zarn::io::Files::ReadText(path, ZarnDaemon::kMaxSettingsFileBytes);
  if (!text) {
    error = "settings file: " + text.error().message;
    return false;
  }
  auto doc = zarn::io::ParseJson(*text);
  if (!doc || !doc->is_object()) {
    error = "settings file \"" + path + "\" is not a JSON object";
    return false;
  }
  for (const auto& [key, value] : doc->items()) {
    if (std::find(known.begin(), known.end(), key) != known.end()) continue;
    const auto close = std::find_if(known.begin(), known.end(), [&](std::string_view k) {
      return SameIgnoringCase(k, key) || Distance(k, key) <= 2;
    });
    std::string knownList;
    for (auto k : known) knownList += (knownList.empty() ? "\"" : ", \"") + std::string(k) + "\"";
    if (close != known.end())
      zarn::engine::Log::Warning("settings file \"{}\": unknown key \"{}\" is ignored; did you mean \"{}\"?", path, key, *close);
    else
      zarn::engine::Log::Warning("settings file \"{}\": unknown key \"{}\" is ignored (the keys are {})", path, key, knownList);
  }
  return true;
}

// Whether path names something; a path that cannot be looked up (a loop of
// links, a folder on the way that cannot be searched) is an error, not a
// missing file, so that a settings file put there is not passed over unsaid.
bool Present(const std::string& path, std::string& error) {
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) return true;
  if (ec) error = "settings file: cannot read \"" + path + "\": " + ec.message();
  return false;
}

}  // namespace

bool LoadLocalSettings(const std::string& path, std::string& error) {
  if (!Present(path, error)) return error.empty();
  if (!CheckFile(path, kLocalKeys, error)) return false;
  ClientBuildingConfigs::LoadLocalOverrides(path);
  GatewaySettings::LoadFromFile(path);
  auto& host = ZarnGameUI::HostBindLua::GetInstance();
  ZarnGameUI::ScriptCipherSettings cipher = host.CipherSettings();
  if (ZarnGameUI::LoadScriptCipherSettings(path, cipher)) host.SetCipherSettings(cipher);
  // The one-time add-on archive's address (the add-on manager checks it when it downloads).
  if (const auto text = zarn::io::Files::ReadText(path, ZarnDaemon::kMaxSettingsFileBytes)) {
    if (const auto doc = zarn::io::ParseJson(*text); doc && doc->contains("addonArchiveUrl")) {
      const auto& url = (*doc)["addonArchiveUrl"];
      if (!url.is_string()) {
        error = "settings file \"" + path + "\": \"addonArchiveUrl\" is not a text";
        return false;
      }
      ZarnDaemon::AddonManager::GetInstance().SetArchiveUrl(url.get<std::string>());
    }
  }
  return true;
}

bool LoadGatewaySettings(const std::string& path, std::string& error) {
  if (!Present(path, error)) {
    if (error.empty()) error = "--gateway-settings: \"" + path + "\" does not exist";
    return false;
  }
  if (!CheckFile(path, kGatewayKeys, error)) return false;
  if (!GatewaySettings::LoadFromFile(path)) {
    error = "--gateway-settings: \"" + path + "\" holds a value of the wrong form (named in the log above)";
    return false;
  }
  return true;
}

}  // namespace zarn::client
