/*
 * Checks and converts start-up data whose numbers and texts may arrive in either form.
 * StartupReplyProblem belongs first: it applies the same "_id" and "region" conversions that
 * ArrangementZonesInfo repeats, so a zone list it accepts is grouped without dropping a zone.
 * CheckCanUpdateResources compares two versions through ParseClientVersion, and IsBareHost judges
 * a host text by its characters alone. The functions share no state; results go back by return
 * value or into the caller's maps.
 */
#include "net/connection/StartupReply.h"

#include "platform/engine/Log.h"
#include "platform/io/JsonLoose.h"

#include <charconv>

namespace ZarnGamePlay {

using zarn::engine::Log;
using zarn::io::Json;

std::optional<std::int32_t> GmtOffsetOf(const Json& value) { return zarn::io::JsonLooseAs<std::int32_t>(value); }

std::optional<std::string> VersionTextOf(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number()) return zarn::io::DumpJson(value);
  return std::nullopt;
}

std::vector<std::int64_t> ParseClientVersion(std::string_view version) {
  std::vector<std::int64_t> pieces;
  std::size_t start = 0;
  for (;;) {
    const auto dot = version.find('.', start);
    const auto piece = version.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // The number must fill the whole piece. from_chars accepts a leading '-', hence the test for
    // negatives, and reports a number too large for 64 bits through ec.
    if (piece.empty() || ec != std::errc() || end != piece.data() + piece.size() || value < 0) {
      Log::Warning("version \"{}\": piece \"{}\" is not a number and counts as 0", version, piece);
      // A half-read piece leaves its leading digits in value ("2b" leaves 2), so it is reset.
      value = 0;
    }
    pieces.push_back(value);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return pieces;
}

bool CheckCanUpdateResources(std::string_view appVersion, std::string_view minVersion) {
  const auto app = ParseClientVersion(appVersion);
  const auto min = ParseClientVersion(minVersion);
  for (std::size_t i = 0; i < min.size(); ++i) {
    const std::int64_t mine = i < app.size() ? app[i] : 0;
    // Pieces compare as numbers: "1.10" passes a minimum of "1.9" because 10 > 9, while "1.2"
    // fails "1.2.1" because 0 < 1.
    if (mine != min[i]) return mine > min[i];
  }
  return true;
}

bool IsBareHost(std::string_view host) noexcept {
  if (host.empty() || host.size() > 253 || host.front() == '.' || host.back() == '.') return false;
  std::size_t label = 0;
  for (std::size_t i = 0; i < host.size(); ++i) {
    const char c = host[i];
    if (c == '.') {
      // label counts the characters since the last dot, so 0 here means two dots in a row. A
      // hyphen may not end a label; the last label has no dot after it and is tested at the
      // return.
      if (label == 0 || host[i - 1] == '-') return false;
      label = 0;
      continue;
    }
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum && !(c == '-' && label > 0)) return false;
    if (++label > 63) return false;
  }
  return host.back() != '-';
}

std::string StartupReplyProblem(const Json& data) {
  if (!data.is_object()) return "the reply's data is not an object";
  if (const Json* redirect = zarn::io::JsonMember(data, "redirect_url")) {
    return redirect->is_string() ? "" : "\"redirect_url\" is not a text";
  }
  const Json* zones = zarn::io::JsonMember(data, "zones");
  if (!zones || !zones->is_array()) return "\"zones\" is missing or not an array";
  for (const Json& zone : *zones) {
    if (!zone.is_object() || !zarn::io::JsonMemberLooseAs<std::int32_t>(zone, "_id") ||
        !zarn::io::JsonMemberLooseAs<std::int32_t>(zone, "region"))
      return "a zone lacks an integer \"_id\" or \"region\"";
  }
  const Json* timeZone = zarn::io::JsonMember(data, "time_zone");
  const Json* offset = timeZone ? zarn::io::JsonMember(*timeZone, "gmtOffset") : nullptr;
  if (!offset || !GmtOffsetOf(*offset)) return "\"time_zone\" \"gmtOffset\" is missing or not a whole number of seconds";
  if (const Json* sdkTest = zarn::io::JsonMember(data, "isSDKTest"); sdkTest && !zarn::io::JsonLooseAs<bool>(*sdkTest))
    return "\"isSDKTest\" is not a bool";
  for (const char* key : {"client_version", "locale_ver", "configure_version"}) {
    const Json* text = zarn::io::JsonMember(data, key);
    if (!text || !VersionTextOf(*text)) return fmt::format("\"{}\" is missing or not a text", key);
  }
  return "";
}

void ArrangementZonesInfo(const Json& zones, int recommendCount, ZoneMap& byRegion, RecommendZoneMap& recommend) {
  byRegion.clear();
  recommend.clear();
  if (!zones.is_array()) return;
  const auto n = static_cast<std::int64_t>(zones.size());
  for (std::int64_t i = 0; i < n; ++i) {
    Json zone = zones[static_cast<std::size_t>(i)];
    // With 10 zones and a count of 3, indexes 7, 8 and 9 are marked. A count above the list's size
    // makes the bound negative, which marks every zone, so the arithmetic has to stay signed.
    const bool isRecommend = i >= n - recommendCount;
    zone["isRecommend"] = isRecommend ? 1 : 0;
    const auto id = zarn::io::JsonMemberLooseAs<std::int32_t>(zone, "_id");
    const auto region = zarn::io::JsonMemberLooseAs<std::int32_t>(zone, "region");
    if (!id || !region) continue;  // StartupReplyProblem refuses such lists
    // Copied before the move below empties zone. A repeated "_id" keeps the later zone.
    if (isRecommend) recommend[*id] = zone;
    byRegion[*region].push_back(std::move(zone));
  }
}

}  // namespace ZarnGamePlay
