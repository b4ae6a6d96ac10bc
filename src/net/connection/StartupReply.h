#pragma once
// Pieces of the network start-up that need no connection: the version rule,
// the check of a redirect host, the shape check of the start-up reply and the
// grouping of its server zones.
#include "platform/io/Json.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZarnGamePlay {

// The pieces of a dot-separated version. A missing or non-numeric piece
// counts as 0, with a log line.
[[nodiscard]] std::vector<std::int64_t> ParseClientVersion(std::string_view version);

// True when the application's version is new enough for the minimum: the
// pieces are compared over the minimum's length (a piece the application
// lacks counts as 0); the first difference decides, all equal is new enough.
[[nodiscard]] bool CheckCanUpdateResources(std::string_view appVersion, std::string_view minVersion);

// A bare host name (letters, digits, '-' and '.' in labels of at most 63
// characters) or a dotted IPv4 address: no scheme, port, path or user part.
[[nodiscard]] bool IsBareHost(std::string_view host) noexcept;

// The server's UTC offset in seconds from "gmtOffset": a text holding a
// decimal integer, or the integer itself.
[[nodiscard]] std::optional<std::int32_t> GmtOffsetOf(const zarn::io::Json& value);

// A version key's text: the text itself, or a number's JSON text ("2" for 2).
[[nodiscard]] std::optional<std::string> VersionTextOf(const zarn::io::Json& value);

// Why a successful start-up reply cannot be used ("" when it can): "data" must
// be an object; a reply with "redirect_url" needs only that text; otherwise
// "zones" is an array of objects with integer "_id" and "region",
// "time_zone" "gmtOffset" a whole number of seconds, "isSDKTest" (optional,
// false when missing) a bool, and the version keys texts. Numbers may come as
// text or floats, flags as 0 or 1, versions as numbers (see below).
[[nodiscard]] std::string StartupReplyProblem(const zarn::io::Json& data);

using ZoneMap = std::map<std::int32_t, std::vector<zarn::io::Json>>;
using RecommendZoneMap = std::map<std::int32_t, zarn::io::Json>;

// Marks the last recommendCount zones with "isRecommend" 1 (the others 0),
// puts those into recommend by "_id", and groups every zone by "region" in
// list order. Both maps are emptied first.
void ArrangementZonesInfo(const zarn::io::Json& zones, int recommendCount, ZoneMap& byRegion,
                          RecommendZoneMap& recommend);

}  // namespace ZarnGamePlay
