/*
 * Keeps three text settings in one process-wide record and lets a value in only when its form is
 * right. Each setter goes through Set, which checks and then stores, and LoadFromFile feeds the
 * same setters from a JSON object, so both ways in obey the same rules. The record has no lock, so
 * calls belong on one thread. A getter returns the empty text until its setter succeeds, and again
 * after Reset.
 */
#include "net/gateway/GatewaySettings.h"

#include "platform/engine/Log.h"
#include "platform/engine/LogRedaction.h"
#include "platform/io/Files.h"
#include "platform/io/Json.h"

#include <algorithm>
#include <system_error>

namespace {

using zarn::engine::Log;

struct Values {
  std::string gatewayKey;
  std::string developerToken;
  std::string appId;
};

Values& TheValues() {
  static Values values;
  return values;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsAlnum(char c) { return IsDigit(c) || IsLower(c) || (c >= 'A' && c <= 'Z'); }

// The check comes before the assignment, so a refused value leaves the slot as it was. The empty
// text fails all three checks, so a setter cannot clear a value.
bool Set(std::string& slot, std::string_view value, bool (*check)(std::string_view) noexcept, const char* name) {
  if (!check(value)) {
    Log::Error("gateway settings: the {} has the wrong form; the earlier value stays", name);
    return false;
  }
  slot = value;
  return true;
}

}  // namespace

// The getters hand out references to the live record: a kept reference shows later changes, a copy
// does not.
const std::string& GatewaySettings::GatewayKey() noexcept { return TheValues().gatewayKey; }
const std::string& GatewaySettings::DeveloperToken() noexcept { return TheValues().developerToken; }
const std::string& GatewaySettings::AppId() noexcept { return TheValues().appId; }

bool GatewaySettings::IsGatewayKey(std::string_view text) noexcept {
  // Space to tilde pass. A byte of 0x80 or above fails whether char is signed or not: it is either
  // negative or not below 0x7f.
  return text.size() == 16 && std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c < 0x7f; });
}

bool GatewaySettings::IsDeveloperToken(std::string_view text) noexcept {
  return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) { return IsLower(c) || IsDigit(c); });
}

bool GatewaySettings::IsAppId(std::string_view text) noexcept { return text.size() == 1 && IsAlnum(text[0]); }

// The two secrets are masked in every log line from the moment they are known.
bool GatewaySettings::SetGatewayKey(std::string_view key) {
  const bool set = Set(TheValues().gatewayKey, key, &IsGatewayKey, "gateway key");
  if (set) zarn::engine::LogRedaction::AddSecret(key);
  return set;
}
bool GatewaySettings::SetDeveloperToken(std::string_view token) {
  const bool set = Set(TheValues().developerToken, token, &IsDeveloperToken, "developer token");
  if (set) zarn::engine::LogRedaction::AddSecret(token);
  return set;
}
bool GatewaySettings::SetAppId(std::string_view id) { return Set(TheValues().appId, id, &IsAppId, "application id"); }

bool GatewaySettings::LoadFromFile(const std::string& path) {
  // With an error code given, a path that cannot be examined counts as missing instead of
  // throwing.
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return false;
  auto text = zarn::io::Files::ReadText(path);
  if (!text) {
    Log::Error("gateway settings: {}", text.error().message);
    return false;
  }
  auto doc = zarn::io::ParseJson(*text);
  if (!doc || !doc->is_object()) {
    Log::Error("gateway settings: \"{}\" is not a JSON object; nothing taken from it", path);
    return false;
  }
  struct Entry {
    const char* key;
    bool (*set)(std::string_view);
  };
  static constexpr Entry kEntries[] = {{"gatewayKey", &SetGatewayKey},
                                       {"developerToken", &SetDeveloperToken},
                                       {"appId", &SetAppId}};
  bool allGood = true;
  for (const auto& entry : kEntries) {
    const auto* member = zarn::io::JsonMember(*doc, entry.key);
    if (!member) continue;
    auto value = zarn::io::JsonAs<std::string>(*member);
    if (!value) {
      Log::Error("gateway settings: \"{}\" of \"{}\" is not a text; the earlier value stays", entry.key, path);
      allGood = false;
      continue;
    }
    // The setter stands left of && so that it runs even after an earlier failure. With a bad
    // gatewayKey and a good appId, the id is stored and the result is still false.
    allGood = entry.set(*value) && allGood;
  }
  return allGood;
}

void GatewaySettings::Reset() { TheValues() = {}; }
