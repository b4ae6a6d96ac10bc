/*
 * Resolves paths of a table name and keys against JSON tables that are loaded on first use and
 * cached. GetConfigByName checks the table name, gets the table from LoadTable and steps through
 * the keys. LoadTable takes either a bundle asset, cached as parsed, or a folder file, whose rows
 * go through ConvertRows first. ConvertJson applies that conversion to a caller's value, while
 * ConvertNode repeats its rules over JsonNode handles, so a change to the handling of headers, ids
 * or skipped rows belongs in both.
 */
#include "config/JsonLoader.h"

#include "config/ConfigTextAssetSource.h"
#include "platform/engine/Log.h"
#include "platform/io/Files.h"
#include "platform/io/Json.h"
#include "platform/io/JsonNode.h"
#include "shell/DiskManager.h"

#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <vector>

using zarn::engine::Log;
using zarn::io::Json;
using zarn::io::JsonNode;

namespace {

// Explicit ASCII ranges keep the locale out of it and refuse the bytes of multi-byte characters.
// The empty name is refused too, which is where a path starting with '&' ends.
[[nodiscard]] bool IsPlainName(std::string_view name) noexcept {
  if (name.empty()) return false;
  for (const char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// The tables that ship inside the asset bundles instead of the configuration folder.
[[nodiscard]] bool IsBundleTable(std::string_view name) noexcept {
  return name == "audio" || name == "skill_resource_table";
}

// The row-array conversion. Fails (with a log line naming `what`) only when the
// header is missing or holds a name that is not a string; bad records are
// skipped.
std::optional<Json> ConvertRows(const Json& rows, std::string_view what) {
  // Each test guards the next: rows[0] may be read only once rows is known to be a non-empty
  // array.
  if (!rows.is_array() || rows.empty() || !rows[0].is_array() || rows[0].empty()) {
    Log::Error("JSON table {}: no header row of column names", what);
    return std::nullopt;
  }
  const Json& header = rows[0];
  std::vector<std::string> columns;
  columns.reserve(header.size());
  for (const Json& name : header) {
    if (!name.is_string()) {
      Log::Error("JSON table {}: column name {} is not a string", what, name.dump());
      return std::nullopt;
    }
    columns.push_back(name.get<std::string>());
  }
  Json result = Json::object();
  // Records are appended straight to the object's storage, so placeOf has to catch repeated ids.
  auto& records = result.get_ref<Json::object_t&>();
  records.reserve(rows.size() - 1);
  // Where each id's record is: the object's own search is linear, which a
  // table of thousands of rows cannot afford once per row.
  std::unordered_map<std::string, std::size_t> placeOf;
  placeOf.reserve(rows.size());
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const Json& row = rows[r];
    if (!row.is_array() || row.size() < columns.size()) {
      Log::Warning("JSON table {}: row {} skipped: not an array of {} cells", what, r, columns.size());
      continue;
    }
    // This cell exists: the header has at least one name, and the row is at least as long as the
    // header.
    const Json& id = row[0];
    if (!id.is_string() && !id.is_number()) {
      Log::Warning("JSON table {}: row {} skipped: id {} is neither a string nor a number", what, r, id.dump());
      continue;
    }
    Json record = Json::object();
    // Assigning by name makes the last cell win when a column name repeats: columns id, a, a with
    // the row 7, 1, 2 give a = 2. Cells beyond the header are ignored.
    for (std::size_t c = 0; c < columns.size(); ++c) record[columns[c]] = row[c];
    // A later record of the same id replaces the earlier one, in its place.
    std::string key = id.is_string() ? id.get<std::string>() : id.dump();
    // records.size() is the index the new record is about to get. The key is copied into the map
    // here, so it can still be moved into records below. The number 7 and the string "7" share one
    // key.
    const auto [place, fresh] = placeOf.try_emplace(key, records.size());
    if (fresh) records.emplace_back(std::move(key), std::move(record));
    else (records.begin() + static_cast<std::ptrdiff_t>(place->second))->second = std::move(record);
  }
  return result;
}

}  // namespace

JsonLoader& JsonLoader::GetInstance() {
  // The path is asked for on each call and not captured once, so a table loaded later uses the
  // folder reported at that time.
  const auto folder = [] { return DiskManager::GetConfigPath(); };
  static JsonLoader instance(folder, std::make_shared<ConfigFolderTextAssets>(folder));
  return instance;
}

JsonLoader::JsonLoader(std::function<std::string()> configFolder, std::shared_ptr<ConfigTextAssetSource> assets)
    : configFolder_(std::move(configFolder)), assets_(std::move(assets)) {}

// Defined here, where the full Json type is included, because destroying the cached values needs
// it.
JsonLoader::~JsonLoader() = default;

// Affects later loads only: bundle tables already cached stay as they are.
void JsonLoader::SetTextAssetSource(std::shared_ptr<ConfigTextAssetSource> assets) { assets_ = std::move(assets); }

const Json* JsonLoader::GetConfigByName(std::string_view name) {
  // Without '&' this is npos: substr then takes the whole name and the key loop below does not
  // run.
  const std::size_t end = name.find('&');
  const std::string_view table = name.substr(0, end);
  if (!IsPlainName(table)) {
    Log::Error("JSON table name \"{}\" refused: only letters, digits and '_' are allowed", table);
    return nullptr;
  }
  const Json* value = LoadTable(std::string(table));
  // Walk the keys; empty keys are kept (and are never members).
  for (std::size_t pos = end; value && pos != std::string_view::npos;) {
    const std::size_t next = name.find('&', pos + 1);
    // For "audio&3&name", pos 5 and next 7 give the key "3" (length 7 - 5 - 1); then pos 7 and no
    // further '&' give "name".
    const std::string_view key = name.substr(pos + 1, next == std::string_view::npos ? next : next - pos - 1);
    if (!value->is_object())
      throw std::invalid_argument(fmt::format("JSON table path \"{}\": key \"{}\" applied to a {}", name, key,
                                              value->type_name()));
    const auto it = value->find(key);
    // A missing key ends the loop through the null value, so keys after it are not looked at and
    // cannot throw.
    value = it == value->end() ? nullptr : &*it;
    pos = next;
  }
  return value;
}

const Json* JsonLoader::LoadTable(const std::string& table) {
  if (const auto it = _loadedConfig.find(table); it != _loadedConfig.end()) return it->second.get();

  std::optional<Json> value;
  if (IsBundleTable(table)) {
    const std::string path = "Config/" + table;
    // An unset source is treated like a missing asset.
    auto text = assets_ ? assets_->LoadTextAsset(path) : std::nullopt;
    if (!text) {
      Log::Warning("JSON table {}: no text asset {}", table, path);
      return nullptr;
    }
    std::string error;
    value = zarn::io::ParseJson(*text, &error);
    if (!value) {
      Log::Error("JSON table {}: text asset {} is not JSON: {}", table, path, error);
      return nullptr;
    }
  } else {
    const zarn::io::Path path = zarn::io::Path(configFolder_()) / (table + ".json");
    auto text = zarn::io::Files::ReadText(path);
    if (!text) {
      Log::Error("JSON table {} cannot be read from {}: {}", table, path.string(), text.error().message);
      return nullptr;
    }
    std::string error;
    const auto file = zarn::io::ParseJson(*text, &error);
    if (!file) {
      Log::Error("JSON table {}: {} is not JSON: {}", table, path.string(), error);
      return nullptr;
    }
    const Json* content = zarn::io::JsonMember(*file, "content");
    if (!content) {
      Log::Error("JSON table {}: {} has no member \"content\"", table, path.string());
      return nullptr;
    }
    value = ConvertRows(*content, table);
    if (!value) return nullptr;
  }
  // Reached only with a usable value, so a failed load leaves no null entry for the lookup at the
  // top to return.
  auto& slot = _loadedConfig[table];
  slot = std::make_unique<const Json>(std::move(*value));
  return slot.get();
}

Json JsonLoader::ConvertJson(Json& jsonData) {
  // Handled before ConvertRows, which would report an empty array as a missing header.
  if (jsonData.is_array() && jsonData.empty()) {
    jsonData = Json::object();
    return jsonData;
  }
  auto converted = ConvertRows(jsonData, "passed to ConvertJson");
  return converted ? std::move(*converted) : Json::object();
}

JsonNode JsonLoader::ConvertNode(const JsonNode& rows) {
  constexpr std::string_view what = "passed to ConvertJson";
  if (rows.IsArray() && rows.Size() == 0) return JsonNode::Object();
  const JsonNode header = rows.At(0);
  if (!header.IsArray() || header.Size() == 0) {
    Log::Error("JSON table {}: no header row of column names", what);
    return JsonNode::Object();
  }
  std::vector<std::string> columns;
  columns.reserve(header.Size());
  for (std::size_t c = 0; c < header.Size(); ++c) {
    auto name = header.At(c).AsString();
    if (!name) {
      Log::Error("JSON table {}: column name {} is not a string", what, zarn::io::DumpJson(header.At(c).ToJson()));
      return JsonNode::Object();
    }
    columns.push_back(std::move(*name));
  }
  // Worked out once, as all records share the header: id, a, a gives a set of 2 against 3 columns.
  // Only then does each record need the merge below.
  const bool repeatedColumn = std::unordered_set<std::string_view>(columns.begin(), columns.end()).size() != columns.size();
  JsonNode result = JsonNode::Object();
  result.ReserveParsed(rows.Size() - 1);
  // Each id's record, by id: the handles stay put, as no more records are
  // added than room was made for.
  std::unordered_map<std::string, JsonNode*> recordOf;
  recordOf.reserve(rows.Size());
  for (std::size_t r = 1; r < rows.Size(); ++r) {
    const JsonNode row = rows.At(r);
    if (!row.IsArray() || row.Size() < columns.size()) {
      Log::Warning("JSON table {}: row {} skipped: not an array of {} cells", what, r, columns.size());
      continue;
    }
    const JsonNode idCell = row.At(0);
    const Json& id = idCell.ScalarValue();  // null for an object or array
    if (!id.is_string() && !id.is_number()) {
      Log::Warning("JSON table {}: row {} skipped: id {} is neither a string nor a number", what, r,
                   zarn::io::DumpJson(idCell.ToJson()));
      continue;
    }
    JsonNode record = JsonNode::Object();
    record.ReserveParsed(columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c) record.AddParsedMember(columns[c], row.At(c));
    if (repeatedColumn) record.MergeRepeatedMembers();
    // A later record of the same id replaces the earlier one, in its place.
    std::string key = id.is_string() ? id.get<std::string>() : id.dump();
    // The null pointer is a placeholder, filled at once when the id is new. The key has been moved
    // into the map, so the member is named from place->first. For a repeated id the record is
    // assigned through the stored pointer.
    const auto [place, fresh] = recordOf.try_emplace(std::move(key), nullptr);
    if (fresh) place->second = &result.AddParsedMember(place->first, std::move(record));
    else *place->second = std::move(record);
  }
  return result;
}
