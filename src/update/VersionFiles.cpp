/*
 * Reads and writes the small version records of the update, works out which tables need
 * downloading, and takes archive names apart or joins them into addresses. Readers turn absent or
 * malformed content into an empty optional or the caller's fallback, so a damaged record does not
 * stop the caller. The writers go through Record, which fixes the order of flush and replace. The
 * functions share no state; the caller supplies the paths and the JSON.
 */
#include "update/VersionFiles.h"

#include "platform/engine/Log.h"
#include "platform/io/JsonLoose.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <set>

namespace ZarnAux {

using zarn::engine::Log;
using zarn::io::Json;
namespace io = zarn::io;

namespace {

std::string_view Trimmed(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The cast matters because tolower is undefined for negative values, which a plain char
           // can hold for bytes above 127.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The file's JSON, nothing when it is missing or empty; a file that cannot be
// read or parsed is logged and gives nothing as well.
std::optional<Json> ReadJsonFile(const io::Path& file) {
  auto text = io::Files::ReadText(file);
  if (!text) {
    // A missing file is an ordinary case and stays silent; other read errors are logged, and both
    // give nothing.
    if (!text.error().NotFound()) Log::Error("{}", text.error().message);
    return std::nullopt;
  }
  if (Trimmed(*text).empty()) return std::nullopt;
  std::string error;
  auto json = io::ParseJson(*text, &error);
  if (!json) Log::Error("\"{}\" is not JSON: {}", file.string(), error);
  return json;
}

std::optional<int> AsInt(std::optional<std::int64_t> value) {
  // Checked before narrowing: 2147483648 gives nothing instead of wrapping to a negative version.
  if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(*value);
}

}  // namespace

std::optional<bool> LooseBoolean(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (auto flag = io::JsonLooseAs<bool>(value)) return flag;
  if (!value.is_string()) return std::nullopt;
  // Reached when the loose reader finds no flag; surrounding blanks and letter case are ignored,
  // so " TRUE " counts as true.
  const auto text = Trimmed(value.get_ref<const std::string&>());
  if (EqualsNoCase(text, "true")) return true;
  if (EqualsNoCase(text, "false")) return false;
  return std::nullopt;
}

io::Status VersionFiles::Record(const io::Path& file, std::string_view text) {
  // A bare file name has an empty parent path; "." then stands for the current folder.
  const io::Path folder = file.has_parent_path() ? file.parent_path() : io::Path(".");
  // The flush comes first so the record cannot reach the disk ahead of the files it vouches for.
  // If it fails, the old record is left as it was.
  if (auto flushed = io::Files::FlushFileSystem(folder); !flushed) return flushed;
  return io::Files::ReplaceAtomically(file, io::AsBytes(text));
}

std::optional<std::string> VersionFiles::ReadLocaleVersion(const io::Path& file) {
  const auto json = ReadJsonFile(file);
  if (!json) return std::nullopt;
  if (auto version = io::JsonMemberAs<std::string>(*json, "locale_ver")) return version;
  Log::Error("\"{}\" holds no text \"locale_ver\"", file.string());
  return std::nullopt;
}

io::Status VersionFiles::WriteLocaleVersion(const io::Path& file, std::string_view version) {
  Json json = Json::object();
  json["locale_ver"] = std::string(version);
  return Record(file, io::DumpJson(json));
}

std::optional<Json> VersionFiles::ReadTableVersions(const io::Path& file) {
  auto json = ReadJsonFile(file);
  // Valid JSON such as an array is refused here, so callers that get a value can look up keys in
  // it.
  if (json && !json->is_object()) {
    Log::Error("\"{}\" is not a JSON object", file.string());
    return std::nullopt;
  }
  return json;
}

io::Status VersionFiles::WriteTableVersions(const io::Path& file, const Json& server) {
  return Record(file, io::DumpJson(server));
}

VersionFiles::TableDownloads VersionFiles::ChangedTables(const Json& server, const Json* installed, const Json& sizes) {
  TableDownloads out;
  if (!server.is_object()) return out;
  std::set<std::string, std::less<>> taken;
  for (const auto& [key, value] : server.items()) {
    // A malformed entry costs only its own table; the rest are still compared.
    if (!value.is_array() || value.size() < 2 || !value[1].is_string()) {
      Log::Error("table \"{}\" of the server's versions is not [version, file name]: skipped", key);
      continue;
    }
    const Json* mine = installed ? io::JsonMember(*installed, key) : nullptr;
    // Installed [3, "item"] against the server's [4, "item"] is chosen. Only element 0 is
    // compared, so a new file name under an unchanged version is not. With no installed object
    // mine is null and every well-formed entry counts as changed.
    const bool changed = !mine || !mine->is_array() || mine->empty() || (*mine)[0] != value[0];
    if (!changed) continue;
    const auto& file = value[1].get_ref<const std::string&>();
    // When two changed keys name one file, the second is dropped before its size is added, so
    // bytes does not count the file twice.
    if (!taken.insert(file).second) continue;
    out.files.push_back(file);
    const Json* size = io::JsonMember(sizes, key);
    // A key without a readable size still gets its file downloaded but adds nothing, so bytes can
    // fall short of the real total.
    if (auto bytes = size ? io::JsonLooseAs<std::int64_t>(*size) : std::nullopt) out.bytes += *bytes;
  }
  return out;
}

int VersionFiles::ReadResourceVersion(const io::Path& file, int fallback) {
  auto text = io::Files::ReadText(file);
  if (!text) {
    if (!text.error().NotFound()) Log::Error("{}", text.error().message);
    return fallback;
  }
  // The file holds bare digits; wrapped as a JSON string they go through the same loose number
  // reader, so "1002" with a line end gives 1002. A number beyond int falls back too.
  if (auto version = AsInt(io::JsonLooseAs<std::int64_t>(Json(std::string(Trimmed(*text)))))) return *version;
  Log::Error("\"{}\" holds no resource version; the build's {} is used", file.string(), fallback);
  return fallback;
}

io::Status VersionFiles::WriteResourceVersion(const io::Path& file, int version) {
  return Record(file, std::to_string(version));
}

std::optional<int> VersionFiles::ReadExtraInfoVersion(const io::Path& file) {
  const auto json = ReadJsonFile(file);
  if (!json) return std::nullopt;
  const Json* member = io::JsonMember(*json, "res_version");
  if (auto version = member ? AsInt(io::JsonLooseAs<std::int64_t>(*member)) : std::nullopt) return version;
  Log::Error("\"{}\" holds no integer \"res_version\"", file.string());
  return std::nullopt;
}

// "dl/patch_android_1002.jpg" loses its folder and extension, then two parts, which leaves "1002"
// and returns 1002.
int VersionFiles::PatchVersionOf(std::string_view archivePath) {
  const auto slash = archivePath.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? archivePath : archivePath.substr(slash + 1);
  // A dot at the very start is part of the name and does not begin an extension.
  if (const auto dot = name.rfind('.'); dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  // The third "_"-separated part.
  std::string_view third = name;
  for (int part = 0; part < 2; ++part) {
    const auto cut = third.find('_');
    if (cut == std::string_view::npos) return -1;
    third.remove_prefix(cut + 1);
  }
  // Anything after a further "_" is dropped: "1002_b" is read as "1002".
  third = third.substr(0, third.find('_'));
  auto text = Trimmed(third);
  // from_chars does not accept a leading plus sign, so it is removed first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int version = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), version);
  // Requiring the parse to reach the end rejects "1002a", and a number too large for int is
  // reported through ec; both give -1.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
    Log::Error("download patch error : maybe download file version string error , version string = {}", third);
    return -1;
  }
  return version;
}

std::string VersionFiles::ArchiveAddress(std::string_view base, std::string_view kind, std::string_view name) {
  std::string out(base);
  while (!out.empty() && out.back() == '/') out.pop_back();
  // "base//" with "patch" and "a.jpg" gives "base/patch/a.jpg"; an empty base gets no leading
  // slash.
  if (!out.empty()) out += '/';
  out += kind;
  out += '/';
  out += name;
  return out;
}

}  // namespace ZarnAux
